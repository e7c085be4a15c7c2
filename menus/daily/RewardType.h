#pragma once
#include <cstdint>
#include <string_view>

// What a reward hands over. Only Coin, Skin and Stage are granted; the
// other kinds are carried in the data and skipped.
enum class RewardType : std::int32_t { Coin = 0, Diamond = 1, LiveInfinite = 2, Lives = 3, Skin = 4, Weapon = 5, Stage = 6 };

constexpr std::string_view ToString(RewardType type) {
    switch (type) {
        case RewardType::Coin: return "Coin";
        case RewardType::Diamond: return "Diamond";
        case RewardType::LiveInfinite: return "LiveInfinite";
        case RewardType::Lives: return "Lives";
        case RewardType::Skin: return "Skin";
        case RewardType::Weapon: return "Weapon";
        case RewardType::Stage: return "Stage";
    }
    return "";
}
