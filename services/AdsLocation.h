#pragma once
#include <cstdint>
#include <string_view>

// Where an ad was asked for; the value's name is the placement text.
enum class AdsLocation : std::int32_t {
    Default = 0,
    Home = 1,
    Revice = 2,
    Result = 3,
    Reward = 4,
    LevelMode = 5,
    Daily = 6,
};

std::string_view ToString(AdsLocation location);
