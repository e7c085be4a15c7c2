/*
 * Uses the enum value as an index into a table of names, so the table must keep the enumerators'
 * numeric order.
 */
#include "core/GameState.h"

#include <array>

std::string_view ToString(GameState state) {
    static constexpr std::array<std::string_view, 18> names = {
        "None",          "LoadData",         "Idle",         "LoadGame",  "Init",     "Ready",
        "Play",          "Pause",            "RebornContinue", "RebornCheckPoint", "WaitGameOver",
        "GameOver",      "WaitComplete",     "Complete",     "Restart",   "Next",     "Tutorial",
        "Shop",
    };
    const auto i = static_cast<std::size_t>(state);
    // A negative value wraps to a huge index in the cast, so one test covers both ends.
    return i < names.size() ? names[i] : std::string_view("Unknown");
}
