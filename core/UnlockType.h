#pragma once
#include "core/EnumText.h"

#include <cstdint>

// How an item or a track is unlocked, or was unlocked.
enum class UnlockType : std::int32_t {
    Default = 0,
    Coin = 1,
    Ads = 2,
    Star = 3,
    // Opened by the number of runs played (the profile's totalPlay).
    Play = 4,
    Notice = 99,
    Local = 999,
    All = 9999,
};

template <>
struct EnumNames<UnlockType> {
    static constexpr std::array<std::pair<UnlockType, std::string_view>, 8> table = {{
        {UnlockType::Default, "Default"},
        {UnlockType::Coin, "Coin"},
        {UnlockType::Ads, "Ads"},
        {UnlockType::Star, "Star"},
        {UnlockType::Play, "Play"},
        {UnlockType::Notice, "Notice"},
        {UnlockType::Local, "Local"},
        {UnlockType::All, "All"},
    }};
};
