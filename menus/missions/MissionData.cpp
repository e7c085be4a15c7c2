/*
 * Computes how far a mission has come.
 */
#include "menus/missions/MissionData.h"

#include <algorithm>

float MissionData::Progress() const {
    // Integer division drops an unfinished step: with stepValue 5, a count of 4 gives 0 and 5
    // gives 1.
    const int steps = stepValue == 0 ? 0 : count / stepValue;
    return std::clamp(static_cast<float>(steps) * static_cast<float>(currentStep), 0.0f, 1.0f);
}
