#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/StaticInstance.h"
#include "ui/UIAnimType.h"

#include <array>
#include <string>

namespace engine {
class Image;
class Text;
}  // namespace engine
class UIPerfectToast;

// The in-game score display. Besides showing them it owns one scoring rule:
// every change of the perfect streak adds the streak multiplier of its rank
// to the score, and the best perfect combo follows the streak it shows.
class UIScore : public engine::Component, public engine::StaticInstance<UIScore> {
public:
    engine::Handle<engine::Text> scoreTxt;
    engine::Handle<engine::GameObject> scoreTxtTransform;
    engine::Handle<engine::Text> comboTxt;
    engine::Handle<engine::GameObject> comboTxtTransform;
    engine::Handle<engine::Text> scaleScoreTxt;
    engine::Handle<engine::GameObject> scaleScoreTxtTransform;
    // Progress toward the next multiplier.
    engine::Handle<engine::Image> scaleScoreProcess;
    engine::Handle<UIPerfectToast> perfectToast;
    UIAnimType type = UIAnimType::Scale;

    // Multiplier by perfect rank; ranks past the end use the last entry.
    std::array<int, 6> scoreMultiByPerfect = {1, 2, 4, 8, 16, 32};
    // Language keys of the words a rank is greeted with; none for the first.
    std::array<std::string, 7> perfectMes = {"",          "base_Good",      "base_Great",  "base_Excellent",
                                             "base_Superb", "base_Wonderful", "base_Godlike"};
    // The "high score" word was handed out; once per scene load.
    bool isShowHighScore = false;
    // Length of the current perfect streak as counted here.
    int combo = 0;

    int Multiplier(int rank) const;
    // The multiplier of the current perfect rank; 1 without a display.
    static int CurrentScoreMulti();

    // Hands the word in capitals to the perfect toast, when there is one.
    void ShowToastPerfect(const std::string& rank, float timeAutoHide, bool waitAnimation);
    static void ShowToastText(const std::string& text, float timeAutohide);

    void Visit(engine::FieldVisitor& v) override;

protected:
    void OnCreated() override;

private:
    void OnScoreChanged(int value);
    void OnPerfectScaleChanged(int perfect, int rank, int delta, float percent);
    void OnPerfectScaleRankChanged(int rank);
    void OnPerfectChanged(int perfect);

};
