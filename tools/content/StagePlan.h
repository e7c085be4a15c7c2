#pragma once
// How each built-in song appears in the game: unlock terms of the stage and
// of each of its tracks, and the kind of note file it ships.
#include <string>
#include <vector>

namespace content {

struct TrackTerms {
    std::string mode;        // a LevelMode name
    std::string unlockType;  // an UnlockType name
    int unlockPrice = 0;
};

struct StagePlan {
    std::string id;
    std::string unlockType;  // an UnlockType name
    int unlockPrice = 0;
    bool chart = false;  // a ".bin" chart instead of a MIDI note file
    std::vector<TrackTerms> tracks;  // in mode order, Easy first

    std::vector<std::string> Modes() const {
        std::vector<std::string> modes;
        for (const TrackTerms& track : tracks) modes.push_back(track.mode);
        return modes;
    }
    // The terms of one mode; a free one for a mode the stage does not ship.
    TrackTerms Terms(const std::string& mode) const {
        for (const TrackTerms& track : tracks) {
            if (track.mode == mode) return track;
        }
        return {mode, "Default", 0};
    }
};

// The chart stage's tracks are all read at this tab (the stage's midiType).
constexpr int ChartTab = 1;
constexpr const char* ChartMidiType = "Easy";

// The one packaged level file that build_content.sh adjusts after the level
// tool wrote it; every other one is exactly what the tool makes.
constexpr const char* HandMadeLevel = "sunrise_run_Hard";

inline std::vector<StagePlan> StagePlans() {
    // Easy is free once the stage is open, as a stage-list line makes it.
    const TrackTerms easy{"Easy", "Star", 0};
    return {
        {"sunrise_run", "Default", 0, false,
         {easy, {"Medium", "Default", 0}, {"Hard", "Star", 1}, {"Expert", "Star", 3}}},
        {"neon_drift", "Star", 3, false, {easy, {"Medium", "Star", 1}, {"Hard", "Star", 2}, {"Expert", "Star", 4}}},
        {"paper_lanterns", "Coin", 150, false, {easy, {"Medium", "Coin", 50}, {"Hard", "Coin", 100}}},
        {"tidal_steps", "Ads", 2, false, {easy, {"Medium", "Ads", 1}, {"Hard", "Ads", 1}}},
        {"clockwork_garden", "Notice", 1, false, {easy, {"Medium", "Star", 1}, {"Hard", "Star", 3}}},
        {"starlight_arcade", "Star", 6, true, {easy, {"Medium", "Star", 2}, {"Hard", "Star", 4}}},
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
