/*
 * Reacts to score and perfect-hit events by updating the score, the combo, the multiplier with its
 * fill bar, and the toast for rank words and the high score. It also takes part in scoring: a
 * perfect-scale event adds the current multiplier to the score, and that change comes back through
 * OnScoreChanged to refresh the readout. Rank words are held back briefly so that they follow this
 * bonus. Where no frames are shown, the bar jumps to its final fill and pulses that leave nothing
 * behind are skipped.
 */
#include "ui/UIScore.h"

#include "core/DataManager.h"
#include "core/GameStatistics.h"
#include "gameplay/QualityManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTween.h"
#include "services/LocalizedManager.h"
#include "ui/TransformExtend.h"
#include "ui/UIAnimation.h"
#include "ui/UIPerfectToast.h"

#include <algorithm>
#include <cctype>

namespace {
// Rank words run one past the multipliers: from this rank on the bar stays full.
constexpr int TopRank = 6;
constexpr float RankWordDelay = 0.05f;
constexpr float ComboDelay = 0.025f;
constexpr int HighScoreFloor = 50;

// The unsigned char parameter matters: std::toupper is undefined for negative values, which bytes
// above 127 become where char is signed.
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

engine::Transform* TransformOf(const engine::Handle<engine::GameObject>& object) {
    engine::GameObject* found = object.Get();
    return found ? &found->transform() : nullptr;
}

bool Drawn() { return engine::Application::FramesShown(); }
}  // namespace

void UIScore::OnCreated() {
    SetInstance(this);
    GameStatistics::OnScoreChanged.Add(*this, [this](int value) { OnScoreChanged(value); });
    GameStatistics::OnPerfectScaleChanged.Add(*this, [this](int perfect, int rank, int delta, float percent) {
        OnPerfectScaleChanged(perfect, rank, delta, percent);
    });
    GameStatistics::OnPerfectScaleRankChanged.Add(*this, [this](int rank) {
        // After the score bonus of the same hit.
        const engine::Handle<UIScore> self(this);
        // The handle guards against the display being destroyed during the delay.
        engine::TweenManager::DelayedCall(RankWordDelay, [self, rank] {
            if (UIScore* me = self.Get()) me->OnPerfectScaleRankChanged(rank);
        }, true).SetTarget(this);
    });
    GameStatistics::OnPerfectChanged.Add(*this, [this](int perfect) { OnPerfectChanged(perfect); });
}

// Ranks past the end keep the last multiplier: with four entries, rank 6 reads index 3, and a
// negative rank reads index 0. The list must hold at least one entry, or the clamp has no valid
// range.
int UIScore::Multiplier(int rank) const {
    const int last = static_cast<int>(scoreMultiByPerfect.size()) - 1;
    return scoreMultiByPerfect[static_cast<std::size_t>(std::clamp(rank, 0, last))];
}

// Without an instance the answer is a neutral multiplier of 1.
int UIScore::CurrentScoreMulti() {
    const UIScore* self = instance();
    return self ? self->Multiplier(GameStatistics::CurrentPerfectRank()) : 1;
}

void UIScore::ShowToastPerfect(const std::string& rank, float timeAutoHide, bool waitAnimation) {
    UIPerfectToast* toast = perfectToast.Get();
    if (toast == nullptr) return;
    toast->Show(Upper(rank), timeAutoHide, waitAnimation, toast->textColor);
}

void UIScore::ShowToastText(const std::string& text, float timeAutohide) {
    if (UIScore* self = instance()) self->ShowToastPerfect(text, timeAutohide, false);
}

void UIScore::OnScoreChanged(int value) {
    if (engine::Text* text = scoreTxt.Get()) text->text = std::to_string(value);
    if (Drawn() && QualityManager::Quality() != Quality::Low) TransformExtend::DoScale(TransformOf(scoreTxtTransform), 1.0f, 1.15f, 0.25f, 0.0f, true);
    // Announced at most once while the flag stays set, and not for scores of 50 or less. Against a
    // stage best of 120, a score of 120 stays silent and 121 triggers it; with no current stage,
    // 51 is enough.
    if (isShowHighScore || value <= HighScoreFloor) return;
    const auto stage = DataManager::CurrentStage();
    if (stage && value <= stage->score) return;
    // Waits its turn, so a rank word already on screen is not cut short.
    ShowToastPerfect(LocalizedManager::Key("base_HighScore"), UIPerfectToast::DefaultSeconds, true);
    isShowHighScore = true;
}

void UIScore::OnPerfectScaleChanged(int /*perfect*/, int rank, int /*delta*/, float percent) {
    // Setting the score raises OnScoreChanged again, so the readout shows the bonus.
    GameStatistics::SetScore(GameStatistics::Score() + Multiplier(rank));
    engine::Image* fill = scaleScoreProcess.Get();
    if (fill == nullptr) return;
    // Where nothing is drawn the bar only needs to end where a seen one settles.
    if (!Drawn()) {
        // From rank 6 on the bar is full; below that a percent of 1 ends empty, as the animated
        // version does, and 0.5 simply ends at half.
        fill->fillAmount = rank >= TopRank ? 1.0f : percent == 1.0f ? 0.0f : percent;
        return;
    }
    // Also drops a pending completion from an earlier fill, which could otherwise empty a bar that
    // has since reached the top rank.
    engine::TweenManager::Kill(fill);
    if (rank >= TopRank) {
        fill->fillAmount = 1.0f;
        return;
    }
    // Emptying takes a full second, four times as long as a fill.
    if (percent == 0.0f) {
        engine::UiTween::FillAmount(*fill, 0.0f, 1.0f).SetDelay(0.1f);
        return;
    }
    engine::TweenHandle tween = engine::UiTween::FillAmount(*fill, percent, 0.25f).SetDelay(0.1f);
    // A completed rank empties the bar again once it has filled.
    if (percent == 1.0f) {
        const engine::Handle<engine::Image> image(fill);
        tween.OnComplete([image] {
            if (engine::Image* i = image.Get()) i->fillAmount = 0.0f;
        });
    }
}

void UIScore::OnPerfectScaleRankChanged(int rank) {
    // Ranks beyond the list repeat its last word, so the list must not be empty. An entry with no
    // text skips the translation lookup and passes an empty word, which clears the toast.
    const std::size_t word = static_cast<std::size_t>(std::clamp(rank, 0, static_cast<int>(perfectMes.size()) - 1));
    ShowToastPerfect(perfectMes[word].empty() ? std::string() : LocalizedManager::Key(perfectMes[word]),
                     UIPerfectToast::DefaultSeconds, false);
    engine::Text* text = scaleScoreTxt.Get();
    if (text == nullptr) return;
    // With no rank the label reads 1 whatever the first multiplier is, and it does not animate.
    if (rank <= 0) {
        // Built, not assigned from a literal: g++ -O3 warns falsely on that here.
        text->text = std::string(1, '1');
        return;
    }
    // The label shows the same multiplier that was added to the score for this rank.
    text->text = std::to_string(Multiplier(rank));
    if (type == UIAnimType::Scale) UIAnimation::DoScale(scaleScoreTxtTransform.Get(), 1.5f, 0.25f, 0.05f, true);
    else UIAnimation::DoMoveZ(scaleScoreTxtTransform.Get(), 0.0f, -150.0f, 0.25f, 0.05f, false, nullptr);
}

void UIScore::OnPerfectChanged(int perfect) {
    engine::Text* text = comboTxt.Get();
    if (text == nullptr) return;
    if (perfect <= 0) {
        // A count of zero or less ends the run and hides the label, leaving a placeholder text in
        // it that depends on the look.
        combo = 0;
        text->gameObject().SetActive(false);
        text->text = std::string(1, type == UIAnimType::Scale ? '1' : '-');
        return;
    }
    // Counts positive events since the last reset, separately from the number shown. Events 1, 2,
    // 3, 0, 1 take it to 3, back to 0 and then to 1, while the shared maximum stays at 3 or
    // whatever higher value it already held.
    ++combo;
    GameStatistics::Combo = std::max(GameStatistics::Combo, combo);
    text->gameObject().SetActive(true);
    text->text = std::to_string(perfect);
    // The scale pulse settles back to where it started: where nothing is drawn it is left out.
    if (type != UIAnimType::Scale) UIAnimation::DoMoveZ(comboTxtTransform.Get(), -150.0f, 0.0f, 0.25f, ComboDelay, true, nullptr);
    else if (Drawn()) UIAnimation::DoScale(comboTxtTransform.Get(), 1.5f, 0.25f, ComboDelay, true);
}

// Object references are all that is visited; the multipliers, the rank words and the look are left
// out.
void UIScore::Visit(engine::FieldVisitor& v) {
    v("scoreTxt", scoreTxt), v("scoreTxtTransform", scoreTxtTransform), v("comboTxt", comboTxt);
    v("comboTxtTransform", comboTxtTransform), v("scaleScoreTxt", scaleScoreTxt);
    v("scaleScoreTxtTransform", scaleScoreTxtTransform), v("scaleScoreProcess", scaleScoreProcess);
    v("perfectToast", perfectToast);
}
