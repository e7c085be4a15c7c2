#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"
#include "platform/engine/StaticInstance.h"

#include <array>
#include <string>

// Static hub of the running play: score, progress, stars, the perfect streak
// and its rank on the perfect ladder, with a change event for each.
class GameStatistics : public engine::Component, public engine::StaticInstance<GameStatistics> {
public:
    // Capture the screen when the perfect rank reaches 2 or higher.
    bool takeScreenShotInGame = false;

    static inline int perfectStep = 4;
    static inline std::array<int, 7> perfectRanks = {1, 3, 7, 15, 31, 63, 127};

    static inline int Combo = 0;
    static inline int Accurate = 0;
    static inline int CoinEarn = 0;

    static engine::Event<int> OnScoreChanged;
    static engine::Event<float> OnProcessChanged;
    static engine::Event<float> OnTotalProcessChanged;
    // (streak, rank, remaining to the next rank, fraction of the rank done)
    static engine::Event<int, int, int, float> OnPerfectScaleChanged;
    static engine::Event<int> OnPerfectScaleRankChanged;
    static engine::Event<int> OnPerfectChanged;
    static engine::Event<int> OnStarsChanged;

    static int Score() { return score; }
    static void SetScore(int value);
    static float Process() { return process; }
    static void SetProcess(float value);
    static float TotalProcess() { return totalProcess; }
    static void SetTotalProcess(float value);
    static int PerfectToScale() { return perfectToScale; }
    static void SetPerfectToScale(int value);
    static int Perfect() { return perfect; }
    static void SetPerfect(int value);
    // Read clamped to 0..3; the clamp is stored.
    static int Stars();
    static void SetStars(int value);
    static int CurrentPerfectRank() { return currentPerfectRank; }
    // Letter rank from the accuracy percent.
    static std::string Rank();

    static void ResetStatics();

protected:
    void OnCreated() override;

private:
    static void RaisePerfectScale(int streak, int rank);
    static void MaybeTakeScreenShot(int rank);

    static inline int score = -1;
    static inline float process = 0.0f;
    static inline float totalProcess = 0.0f;
    static inline int perfectToScale = -1;
    static inline int perfect = -1;
    static inline int stars = 0;
    static inline int currentPerfectRank = 0;
};
