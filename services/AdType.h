/*
 * Declares the ad formats, whose values index their name table.
 */
#pragma once
#include <cstdint>
#include <string_view>

enum class AdType : std::int32_t { Interstitial = 0, VideoReward = 1, Banner = 2 };

std::string_view ToString(AdType type);
