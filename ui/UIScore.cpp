#include "ui/UIScore.h"

#include "core/GameStatistics.h"
#include "platform/engine/StaticReset.h"

#include <algorithm>

engine::Handle<UIScore> UIScore::instanceHandle;

namespace {
// Rank words run one past the multipliers: from this rank on the bar stays full.
constexpr int TopRank = 6;

const bool registered = [] {
    engine::StaticReset::Register(&UIScore::ResetStatics);
    return true;
}();
}  // namespace

void UIScore::ResetStatics() {
    (void)registered;
    instanceHandle.Reset();
}

void UIScore::OnCreated() {
    instanceHandle = this;
    GameStatistics::OnScoreChanged.Add(*this, [this](int value) { OnScoreChanged(value); });
    GameStatistics::OnPerfectScaleChanged.Add(*this, [this](int perfect, int rank, int delta, float percent) {
        OnPerfectScaleChanged(perfect, rank, delta, percent);
    });
    GameStatistics::OnPerfectScaleRankChanged.Add(*this, [this](int rank) { OnPerfectScaleRankChanged(rank); });
    GameStatistics::OnPerfectChanged.Add(*this, [this](int perfect) { OnPerfectChanged(perfect); });
}

int UIScore::Multiplier(int rank) const {
    const int last = static_cast<int>(scoreMultiByPerfect.size()) - 1;
    return scoreMultiByPerfect[static_cast<std::size_t>(std::clamp(rank, 0, last))];
}

int UIScore::CurrentScoreMulti() {
    const UIScore* self = instance();
    return self ? self->Multiplier(GameStatistics::CurrentPerfectRank()) : 1;
}

void UIScore::OnScoreChanged(int value) { scoreText = std::to_string(value); }

void UIScore::OnPerfectScaleChanged(int /*perfect*/, int rank, int /*delta*/, float percent) {
    // Setting the score raises OnScoreChanged again, so the readout shows the bonus.
    GameStatistics::SetScore(GameStatistics::Score() + Multiplier(rank));
    // A completed rank empties the bar again once it has filled.
    if (rank >= TopRank) scaleScoreFill = 1.0f;
    else scaleScoreFill = percent == 1.0f ? 0.0f : percent;
}

void UIScore::OnPerfectScaleRankChanged(int rank) {
    scaleScoreText = rank <= 0 ? "1" : std::to_string(Multiplier(rank));
}

void UIScore::OnPerfectChanged(int perfect) {
    if (perfect <= 0) {
        combo = 0;
        comboText.clear();
        return;
    }
    ++combo;
    GameStatistics::Combo = std::max(GameStatistics::Combo, combo);
    comboText = std::to_string(perfect);
}
