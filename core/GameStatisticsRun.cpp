/*
 * Turns state changes and note hits into save counters and analytics events. OnStateChanged
 * fetches the current stage and track, books time, progress and stars if the run is over, then has
 * CountState raise the counters and send the events of that state. OnPlayerHitSuccess keeps the
 * last hit's note, object and tile in statics, and SongFail reads the note and, through Obstacle,
 * the tile when the run fails. PlayStage links a continue to the play that follows it, so that
 * this play is not logged as a fresh start.
 */
#include "core/GameStatisticsRun.h"

#include "core/DataManager.h"
#include "core/GameStateManager.h"
#include "core/GameStatistics.h"
#include "core/SaturatingAdd.h"
#include "menus/result/UIGameOver.h"
#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/CorvantaLog.h"
#include "ui/UIManager.h"

#include <chrono>
#include <cmath>
#include <exception>

using Velora::Data::StageData;
using Velora::Data::TrackData;

GameStatisticsRun::Note GameStatisticsRun::CurrentNote;
GameStatisticsRun::Note GameStatisticsRun::LastNote;
std::optional<GameStatisticsRun::Tile> GameStatisticsRun::CurrentTile;

namespace {
const engine::StaticReset::Entry resetStatics{&GameStatisticsRun::ResetStatics};

// The run on its stage and track.
struct Run {
    // Both are borrowed from the shared pointers held in OnStateChanged, so a Run must not outlive
    // that call; track is null when the stage has none.
    StageData& stage;
    TrackData* track;
};

void Increment(std::int32_t& counter) { counter = SaturatingAdd(counter, 1); }

// Rounded down, so a process of 0.999 gives 99 and not 100.
int ProgressPercent() { return static_cast<int>(std::floor(GameStatistics::Process() * 100.0f)); }

void LogFirstTime(const StageData& stage, const std::string& what) {
    // The key holds stage and action, so stage 3 with "play" gives firstTime_3_play.
    AnalyticsManager::LogFirstTime("firstTime_" + std::to_string(stage.index) + "_" + what, AnalyticsManager::logStage());
}

// Play time, best progress and stars of a finished run.
void BookFinishedRun(Run* run) {
    // Read once, so the stage and the user are credited with the same number of seconds.
    const long long played = GameStatisticsRun::TimePlayInGameEnd();
    if (run != nullptr) {
        StageData& s = run->stage;
        s.totalTimePlay = SaturatingAdd(s.totalTimePlay, played);
        s.process = std::max(s.process, ProgressPercent());
        if (TrackData* t = run->track) {
            // Must be read before the next line raises the stored stars. A run with 3 stars over a
            // stored 2 sends the stage-complete event; over a stored 3 it does not.
            const bool hadAtMostTwo = t->star <= 2;
            t->star = std::max(t->star, GameStatistics::Stars());
            if (s.star != t->star) s.star = t->star;
            // The stage-complete event reads the stars just stored.
            if (hadAtMostTwo && GameStatistics::Stars() == 3) AnalyticsManager::LogStageComplete();
        }
    }
    // Runs without a stage too, so the user's play time still grows.
    UserData& user = DataManager::UserData();
    user.SetTotalTimePlay(SaturatingAdd(user.totalTimePlay(), played));
    const auto& stages = DataManager::StageDatas();
    // Summed anew over the stages instead of adding this run's stars, so replaying a stage does
    // not count them twice. Without a stage list the total and the level become 0.
    const std::int32_t stars = stages ? UserData::SumOfStars(*stages) : 0;
    user.SetTotalStar(stars);
    user.level = stars;
}

void SongFail(const StageData& stage) {
    const int progress = ProgressPercent();
    const int playtime = static_cast<int>(GameStatisticsRun::TimePlayInGameEnd());
    // Between hits LastNote equals CurrentNote, so this is the last note hit before the fail.
    const int lastNote = GameStatisticsRun::LastNote.index;
    const int songTime = static_cast<int>(std::floor(GameStatisticsRun::LastNote.atTime));
    const std::string obstacle = GameStatisticsRun::Obstacle();
    // "Yes" needs both a ready video and a game-over screen that offers the continue.
    const char* revive = AdsManager::VideoRewaredIsReady() && UIGameOver::IsShowReborn() ? "Yes" : "No";
    CorvantaLog::Song(SongEvent::song_fail, &stage, progress, GameStatistics::Score(), playtime, lastNote, songTime,
                      GameStatistics::CoinEarn, obstacle, revive);
    if (stage.index == 0)
        CorvantaLog::FTUESong(FtueEvent::fn_song_fail, progress, GameStatistics::Score(), playtime, lastNote, songTime,
                              GameStatistics::CoinEarn, obstacle);
}

void StartPlay(Run& run) {
    StageData& s = run.stage;
    // This test and the next read the play counters before they are incremented below; after that
    // a first play could no longer be told from a later one.
    if (run.track != nullptr && run.track->totalPlay == 0) CorvantaLog::Song(SongEvent::song_start_unique, &s);
    if (s.index == 0 && s.totalPlay == 0) CorvantaLog::FTUESong(FtueEvent::fn_song_start_tutorial);
    // The continue states set PlayStage, and it is still set when Play comes, because the Init and
    // Ready between them do not clear it. A continued play skips song_start but still raises the
    // play counters.
    const bool continued = GameStatisticsRun::PlayStage == GameState::RebornContinue ||
                           GameStatisticsRun::PlayStage == GameState::RebornCheckPoint;
    if (!continued) CorvantaLog::Song(SongEvent::song_start, &s);
    CorvantaLog::FTUEUnlock();
    UserData& user = DataManager::UserData();
    user.SetTotalPlay(SaturatingAdd(user.totalPlay(), 1));
    Increment(s.count);
    Increment(s.totalPlay);
    if (run.track != nullptr) Increment(run.track->totalPlay);
    AnalyticsManager::LogStageStart();
    AnalyticsManager::LogStagePopulated();
    LogFirstTime(s, "play");
}

// The counters and analytics of one state on the current stage.
void CountState(GameState current, GameState last, Run& run) {
    StageData& s = run.stage;
    const std::string stars = std::to_string(GameStatistics::Stars());
    switch (current) {
        case GameState::Init: UIManager::DelScreenShot(); break;
        case GameState::Ready:
            if (s.index == 0) CorvantaLog::FTUELoad(FtueEvent::fn_song_ap);
            CorvantaLog::Song(SongEvent::song_ap, &s);
            break;
        case GameState::Play:
            // Coming from Pause is a resume of the same play and must not count as another one.
            if (last != GameState::Pause) StartPlay(run);
            break;
        case GameState::RebornContinue:
        case GameState::RebornCheckPoint:
            Increment(s.totalReborn);
            // Kept for StartPlay, which runs on a later state and could not tell from the last
            // state that this is a continue.
            GameStatisticsRun::PlayStage = current;
            LogFirstTime(s, "reborn_" + stars);
            break;
        case GameState::GameOver:
            Increment(s.totalFail);
            AnalyticsManager::LogStageHardest();
            AnalyticsManager::LogStageFail();
            LogFirstTime(s, "fail_" + stars);
            SongFail(s);
            break;
        case GameState::Complete:
            Increment(s.totalComplete);
            LogFirstTime(s, "complete");
            CorvantaLog::Song(SongEvent::song_end, &s);
            // BookFinishedRun has already run for this state, so with a track s.star is the best
            // result including this run, not the stars of this run alone.
            if (s.index == 0 && s.star == 3) CorvantaLog::FTUESong(FtueEvent::fn_song_end_tutorial);
            break;
        case GameState::Restart:
            Increment(s.totalRestart);
            LogFirstTime(s, "restart_" + stars);
            break;
        default: break;
    }
}

bool StartsPlayTime(GameState state) {
    // A continue starts the clock again because the time up to the fail was booked at GameOver. A
    // fail after 40 seconds and a finish 20 seconds after the continue add 40 and then 20, so no
    // second is booked twice.
    return state == GameState::Init || state == GameState::RebornContinue || state == GameState::RebornCheckPoint ||
           state == GameState::Restart;
}

bool EndsContinuedRun(GameState state) {
    // Init, Ready, Play and Pause are left out on purpose: a continued run passes through them and
    // must keep its PlayStage.
    return state == GameState::Idle || state == GameState::GameOver || state == GameState::Complete ||
           state == GameState::Restart;
}

}  // namespace

void GameStatisticsRun::ResetStatics() {
    PlayStage = GameState::None;
    CurrentIndex = -1;
    CurrentNote = Note{};
    LastNote = Note{};
    CurrentNoteComponent.Reset();
    CurrentTile.reset();
    TimePlayInGameStart.reset();
}

long long GameStatisticsRun::TimePlayInGameEnd() {
    if (!TimePlayInGameStart) return 0;
    // The cast drops the fraction, so 59.9 seconds count as 59.
    return std::chrono::duration_cast<std::chrono::seconds>(engine::WallClock::Now() - *TimePlayInGameStart).count();
}

std::string GameStatisticsRun::Obstacle() {
    if (!CurrentTile) return "Unknown_lane_Unknown";
    std::string code = CurrentTile->ExportCode();
    // A tile without a code still reports its position: at (2, 5) the result is "Unknown_lane_(2,
    // 5)".
    if (code.empty()) code = "Unknown";
    return fmt::format("{}_lane_({}, {})", code, CurrentTile->x, CurrentTile->y);
}

void GameStatisticsRun::Attach(engine::Component& owner) {
    GameStateManager::Listen(StatePhase::Statistics, owner, &GameStatisticsRun::OnStateChanged);
}

void GameStatisticsRun::OnStateChanged(GameState current, GameState last) {
    // A failure while booking is logged here, so it does not travel on into the state change that
    // called this.
    try {
        // On LoadData no stage is asked for and nothing is counted; only the state itself is
        // logged at the end.
        if (current != GameState::LoadData) {
            if (StartsPlayTime(current)) TimePlayInGameStart = engine::WallClock::Now();
            // These shared pointers keep the stage and track alive for the whole booking, since
            // Run only refers to them.
            const std::shared_ptr<StageData> stage = DataManager::CurrentStage();
            const std::shared_ptr<TrackData> track = stage ? stage->track() : nullptr;
            const bool finished = current == GameState::GameOver || current == GameState::Complete;
            if (stage) {
                Run run{*stage, track.get()};
                // Before CountState, whose Complete case reads the stars stored here.
                if (finished) BookFinishedRun(&run);
                CountState(current, last, run);
            } else if (finished) {
                BookFinishedRun(nullptr);
            }
            if (EndsContinuedRun(current)) PlayStage = GameState::None;
        }
        AnalyticsManager::LogGameStage(current);
    } catch (const std::exception& e) {
        engine::Log::ErrorF("GameStatistics", "Run booking at {}: {}", ToString(current), e.what());
    }
}

void GameStatisticsRun::OnPlayerHitSuccess(int segmentIndex, std::span<const Note> loadedNotes,
                                           engine::Component* noteComponent, std::optional<Tile> tile) {
    std::optional<Note> hitNote;
    // The range is checked before indexing; index 0 or one past the end leaves the note empty, and
    // the other overload then keeps the previous hit.
    if (segmentIndex > 0 && static_cast<std::size_t>(segmentIndex) < loadedNotes.size())
        hitNote = loadedNotes[static_cast<std::size_t>(segmentIndex)];
    OnPlayerHitSuccess(segmentIndex, hitNote, noteComponent, std::move(tile));
}

void GameStatisticsRun::OnPlayerHitSuccess(int segmentIndex, std::optional<Note> hitNote,
                                           engine::Component* noteComponent, std::optional<Tile> tile) {
    try {
        // Without a note the current values stay as they were, so the last line copies the same
        // note again and no time mark is crossed.
        if (segmentIndex > 0 && hitNote) {
            CurrentIndex = segmentIndex;
            CurrentNote = *hitNote;
            CurrentNoteComponent = noteComponent;
            CurrentTile = std::move(tile);
        }
        const std::shared_ptr<StageData> stage = DataManager::CurrentStage();
        if (stage && stage->index == 0) {
            static constexpr std::pair<float, FtueEvent> marks[] = {
                {15.0f, FtueEvent::fn_song_15s}, {30.0f, FtueEvent::fn_song_30s}, {45.0f, FtueEvent::fn_song_45s}};
            for (const auto& [at, event] : marks) {
                // LastNote is still the previous hit here. A mark fires when the two notes lie on
                // either side of it: from 14.2 to 15.4 sends the first one. The break limits a hit
                // to one event.
                if (LastNote.atTime < at && CurrentNote.atTime >= at) {
                    CorvantaLog::FTUEAdd(event);
                    break;
                }
            }
        }
        // Has to follow the mark test, which needs the previous note to compare with.
        LastNote = CurrentNote;
    } catch (const std::exception& e) {
        engine::Log::ErrorF("GameStatistics", "Hit booking: {}", e.what());
    }
}
