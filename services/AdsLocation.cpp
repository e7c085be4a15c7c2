/*
 * Gives each ad location its placement text; the names stand in numeric order, from Default at 0
 * to Daily at 6.
 */
#include "services/AdsLocation.h"

#include "services/EnumNames.h"

#include <array>

std::string_view ToString(AdsLocation location) {
    static constexpr std::array<std::string_view, 7> names = {"Default", "Home",      "Revice", "Result",
                                                              "Reward",  "LevelMode", "Daily"};
    return EnumName(names, static_cast<int>(location));
}
