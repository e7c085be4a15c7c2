/*
 * Looks up an ad type's name by its value, so table order matters.
 */
#include "services/AdType.h"

#include "services/EnumNames.h"

#include <array>

std::string_view ToString(AdType type) {
    static constexpr std::array<std::string_view, 3> names = {"Interstitial", "VideoReward", "Banner"};
    return EnumName(names, static_cast<int>(type));
}
