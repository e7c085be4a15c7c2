/*
 * Keeps the numbers of the running play in static fields, whose setters store a value and raise
 * its event; all but SetTotalProcess stay silent when the value is unchanged. SetPerfectToScale
 * also moves the rank along a ladder of thresholds, and RaisePerfectScale works out the progress
 * between two of them. The component is needed for the hit subscription made in OnCreated and for
 * the screenshot switch. A player hit goes through BookHit to GameStatisticsRun, which remembers
 * it.
 */
#include "core/GameStatistics.h"

#include "content/MidiHelper.h"
#include "core/GameStatisticsRun.h"
#include "gameplay/NoteComponent.h"
#include "gameplay/PlayerController.h"
#include "gameplay/QualityManager.h"
#include "gameplay/RoadTile.h"
#include "platform/engine/StaticReset.h"
#include "ui/UIManager.h"

#include <algorithm>

engine::Event<int> GameStatistics::OnScoreChanged;
engine::Event<float> GameStatistics::OnProcessChanged;
engine::Event<float> GameStatistics::OnTotalProcessChanged;
engine::Event<int, int, int, float> GameStatistics::OnPerfectScaleChanged;
engine::Event<int> GameStatistics::OnPerfectScaleRankChanged;
engine::Event<int> GameStatistics::OnPerfectChanged;
engine::Event<int> GameStatistics::OnStarsChanged;

namespace {
const engine::StaticReset::Entry resetStatics{&GameStatistics::ResetStatics};

// The booking's view of the loaded note a contact reads: none for index 0
// or past the loaded notes. One note, not a copy of all of them per hit.
std::optional<GameStatisticsRun::Note> BookedNote(int segmentIndex) {
    const NoteList& loaded = MidiHelper::NoteDatas();
    if (segmentIndex <= 0 || static_cast<std::size_t>(segmentIndex) >= loaded.size()) return std::nullopt;
    const NoteDataPtr& note = loaded[static_cast<std::size_t>(segmentIndex)];
    // An empty entry within range still counts as a hit, on a note with index 0 and time 0.
    return note ? GameStatisticsRun::Note{note->index, note->atTime} : GameStatisticsRun::Note{};
}

void BookHit(int segmentIndex, NoteComponent& note) {
    std::optional<GameStatisticsRun::Tile> tile;
    // Without a holder or its data the tile stays empty, and the hit is booked all the same.
    if (const RoadTile* holder = note.tileHolder.Get(); holder && holder->data)
        tile = GameStatisticsRun::Tile{*holder->data, holder->data->segmentPosition.x,
                                       holder->data->segmentPosition.y};
    GameStatisticsRun::OnPlayerHitSuccess(segmentIndex, BookedNote(segmentIndex), &note, std::move(tile));
}

struct RankStep {
    int minAccuracy;
    const char* rank;
};
// Ordered from the highest accuracy down, because Rank returns the first row that fits: 96 misses
// SSS and gets SS, and anything below 25 gets the dashes.
constexpr RankStep rankTable[] = {
    {100, "SSS"}, {95, "SS"}, {90, "S"}, {85, "AAA"}, {80, "AA"}, {75, "A"}, {50, "B"}, {25, "C"},
};
}  // namespace

void GameStatistics::ResetStatics() {
    // Events keep no listeners across tests; raising an empty one is harmless.
    OnScoreChanged.Clear();
    OnProcessChanged.Clear();
    OnTotalProcessChanged.Clear();
    OnPerfectScaleChanged.Clear();
    OnPerfectScaleRankChanged.Clear();
    OnPerfectChanged.Clear();
    OnStarsChanged.Clear();
    perfectStep = 4;
    perfectRanks = {1, 3, 7, 15, 31, 63, 127};
    Combo = 0;
    Accurate = 0;
    CoinEarn = 0;
    // Minus one rather than 0, so that a first SetScore(0) is a change and is announced; perfect
    // and perfectToScale start the same way.
    score = -1;
    process = 0.0f;
    totalProcess = 0.0f;
    perfectToScale = -1;
    perfect = -1;
    stars = 0;
    currentPerfectRank = 0;
}

void GameStatistics::OnCreated() {
    SetInstance(this);
    GameStatisticsRun::Attach(*this);
    PlayerController::OnPlayerHitSuccess.Add(*this, [](int segmentIndex, NoteComponent& note, bool) {
        BookHit(segmentIndex, note);
    });
}

void GameStatistics::SetScore(int value) {
    if (value == score) return;
    score = value;
    OnScoreChanged.Invoke(score);
}

void GameStatistics::SetProcess(float value) {
    if (value == process) return;
    process = value;
    OnProcessChanged.Invoke(process);
}

void GameStatistics::SetTotalProcess(float value) {
    totalProcess = value;
    OnTotalProcessChanged.Invoke(totalProcess);
}

void GameStatistics::SetPerfect(int value) {
    if (value == perfect) return;
    perfect = value;
    OnPerfectChanged.Invoke(perfect);
}

int GameStatistics::Stars() {
    stars = std::clamp(stars, 0, 3);
    return stars;
}

void GameStatistics::SetStars(int value) {
    // Compares with the stored value, which stays unclamped until Stars is read; listeners get the
    // clamped one.
    if (value == stars) return;
    stars = value;
    OnStarsChanged.Invoke(std::clamp(stars, 0, 3));
}

void GameStatistics::SetPerfectToScale(int value) {
    if (value == perfectToScale) return;
    perfectToScale = value;
    // A negative value clears streak and rank without raising an event, and a 0 that follows is
    // then no change.
    if (perfectToScale < 0) {
        perfectToScale = 0;
        currentPerfectRank = 0;
        return;
    }
    if (perfectToScale == 0) {
        currentPerfectRank = 0;
        OnPerfectScaleRankChanged.Invoke(0);
        RaisePerfectScale(perfectToScale, currentPerfectRank);
        return;
    }
    const int ladder = static_cast<int>(perfectRanks.size());
    int rank = currentPerfectRank;
    // With the default step and ladder the thresholds are 4, 12, 28 and so on up to 508. The
    // search starts at the current rank, so a growing streak can only raise it: at rank 0 a streak
    // of 4 passes the first threshold, stays below 12 and gives rank 1.
    for (int i = currentPerfectRank;; ++i) {
        if (i >= ladder) break;  // past the last threshold: keep the rank
        if (perfectToScale >= perfectStep * perfectRanks[static_cast<std::size_t>(i)]) continue;
        rank = i;
        break;
    }
    if (rank != currentPerfectRank) {
        // Reports the rank just finished as full: a streak of 4 sends (4, 0, 0, 1.0). The new rank
        // is stored after the events, so a listener that calls CurrentPerfectRank here still reads
        // the old one.
        const int previous = currentPerfectRank;
        OnPerfectScaleRankChanged.Invoke(rank);
        OnPerfectScaleChanged.Invoke(perfectToScale, previous, 0, 1.0f);
        MaybeTakeScreenShot(rank);
        currentPerfectRank = rank;
        return;
    }
    RaisePerfectScale(perfectToScale, currentPerfectRank);
}

void GameStatistics::RaisePerfectScale(int streak, int rank) {
    // The threshold that ends rank i; the index is capped at the last of the seven entries.
    const auto entry = [](int i) { return perfectStep * perfectRanks[static_cast<std::size_t>(std::min(i, 6))]; };
    const int next = entry(rank);
    const int previous = rank == 0 ? 0 : entry(rank - 1);
    // At rank 1 a streak of 8 lies between 4 and 12, so 4 remain and the fraction is 0.5.
    const float fraction = static_cast<float>(streak - previous) / static_cast<float>(next - previous);
    OnPerfectScaleChanged.Invoke(streak, rank, next - streak, fraction);
}

void GameStatistics::MaybeTakeScreenShot(int rank) {
    const GameStatistics* self = instance();
    // SetPerfectToScale calls this only when the rank changes, so staying on a rank takes no
    // further pictures.
    if (rank < 2 || self == nullptr || !self->takeScreenShotInGame) return;
    if (QualityManager::Quality() < ::Quality::High) return;
    UIManager::TakeScreenShot(1.25f, false, nullptr, false);
}

std::string GameStatistics::Rank() {
    for (const RankStep& step : rankTable) {
        if (Accurate >= step.minAccuracy) return step.rank;
    }
    return "--";
}
