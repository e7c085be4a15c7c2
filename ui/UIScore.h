#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

#include <array>
#include <string>

// The in-game score display. Besides showing them it owns one scoring rule:
// every change of the perfect streak adds the streak multiplier of its rank
// to the score, and the best perfect combo follows the streak it shows.
class UIScore : public engine::Component {
public:
    // Multiplier by perfect rank; ranks past the end use the last entry.
    std::array<int, 6> scoreMultiByPerfect = {1, 2, 4, 8, 16, 32};
    // Length of the current perfect streak as counted here.
    int combo = 0;

    // What the score, combo and multiplier readouts and the streak bar show.
    std::string scoreText;
    std::string comboText;
    std::string scaleScoreText = "1";
    float scaleScoreFill = 0.0f;

    static UIScore* instance() { return instanceHandle.Get(); }
    int Multiplier(int rank) const;
    // The multiplier of the current perfect rank; 1 without a display.
    static int CurrentScoreMulti();

    static void ResetStatics();

protected:
    void OnCreated() override;

private:
    void OnScoreChanged(int value);
    void OnPerfectScaleChanged(int perfect, int rank, int delta, float percent);
    void OnPerfectScaleRankChanged(int rank);
    void OnPerfectChanged(int perfect);

    static engine::Handle<UIScore> instanceHandle;
};
