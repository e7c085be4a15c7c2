#pragma once
// How each built-in song appears in the stage list: unlock terms, the kind
// of note file and the modes it ships.
#include <string>
#include <vector>

namespace content {

struct StagePlan {
    std::string id;
    std::string unlockType;  // an UnlockType name
    int unlockPrice = 0;
    std::string hardUnlockType = "Star";
    int hardUnlockPrice = 1;
    bool chart = false;  // a ".bin" chart instead of a MIDI note file
    std::vector<std::string> modes;
};

// The chart stage's tracks are all read at this tab (the stage's midiType).
constexpr int ChartTab = 1;
constexpr const char* ChartMidiType = "Easy";

// The one packaged level file that build_content.sh adjusts after the level
// tool wrote it; every other one is exactly what the tool makes.
constexpr const char* HandMadeLevel = "sunrise_run_Hard";

inline std::vector<StagePlan> StagePlans() {
    const std::vector<std::string> three = {"Easy", "Medium", "Hard"};
    const std::vector<std::string> four = {"Easy", "Medium", "Hard", "Expert"};
    return {
        {"sunrise_run", "Default", 0, "Star", 1, false, four},
        {"neon_drift", "Star", 3, "Star", 2, false, four},
        {"paper_lanterns", "Coin", 150, "Coin", 100, false, three},
        {"tidal_steps", "Ads", 2, "Ads", 1, false, three},
        {"clockwork_garden", "Notice", 1, "Star", 3, false, three},
        {"starlight_arcade", "Star", 6, "Star", 4, true, three},
    };
}

// Density step of a mode: 0 the sparsest (a chart's SupperEasy tab) to 4.
inline int DensityOfMode(const std::string& mode) {
    if (mode == "Easy") return 1;
    if (mode == "Medium") return 2;
    if (mode == "Hard") return 3;
    return 4;
}

}  // namespace content
