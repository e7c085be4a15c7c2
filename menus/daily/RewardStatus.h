#pragma once
#include <cstdint>

// Where one day of the daily reward stands.
enum class RewardStatus : std::int32_t { NotTime = 0, CanClaim = 1, IsClaimed = 2 };
