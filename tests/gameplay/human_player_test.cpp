// A scripted player with a person's limits on every built-in track: it sees
// the ball 200 ms late, moves its finger at up to 3,000 px/s on the
// reference screen in strokes that start on the beat within 20 ms, misjudges
// each stroke's size and aims a few per cent off, and plans from the lanes
// of the notes ahead. It aims at the centre of a safe lane, as a person
// aims, and corrects only what it has seen. Its noise is seeded, so each
// run replays exactly; a death names the note, the object that ended the
// run, and where the ball stood against its tile.
#include "core/EnumText.h"
#include "core/GameStateManager.h"
#include "core/GameStatistics.h"
#include "core/GameStatisticsRun.h"
#include "gameplay/NoteComponent.h"
#include "gameplay/PlayerController.h"
#include "gameplay/PlayerMoveController.h"
#include "gameplay/RoadTile.h"
#include "level/LevelManager.h"
#include "level/LevelMap.h"
#include "level/TileData.h"
#include "platform/engine/Time.h"
#include "platform/headless/HeadlessBackend.h"
#include "tests/gameplay/ScriptedPlay.h"
#include "tests/support/HeadlessGameTest.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace scripted_play;

// How late the person sees the ball, in seconds.
constexpr double SeeingDelay = 0.2;
// The finger's top speed within a stroke, in pixels a second.
constexpr float FingerSpeed = 3000.0f;
// A stroke eases in and out; even a small one takes this long.
constexpr double ShortestStroke = 0.08;
// Spreads (one standard deviation): when a stroke starts, in seconds; its
// size, as a share of the stroke meant; where in the lane it aims, in lanes.
constexpr float TimingNoise = 0.02f;
constexpr float StrokeNoise = 0.03f;
constexpr float AimNoise = 0.03f;
// The person's feel for how the ball eases after the finger.
constexpr float EaseSeconds = 0.2f;
// An error smaller than this goes unnoticed, in lanes.
constexpr float Noticed = 0.05f;
// Inside the road's edges, where a drag step is never dropped.
constexpr float ReachX = 2.4f;

constexpr unsigned Seeds[] = {1, 2, 3, 4, 5};

PlayerMoveController* Body() {
    PlayerController* player = PlayerController::Current();
    return player != nullptr ? player->moveController.Get() : nullptr;
}

float BallX() { return Body() != nullptr ? Body()->RenderPosition().x : 0.0f; }

// Share of a stroke's way done at t in [0, 1]: a minimum-jerk reach.
float Reach(double t) {
    const double s = std::clamp(t, 0.0, 1.0);
    return static_cast<float>(s * s * s * (10.0 - 15.0 * s + 6.0 * s * s));
}

class HumanPlayer {
public:
    HumanPlayer(engine::HeadlessBackend& backend, std::vector<Landing> road, unsigned seed)
        : finger(backend), road(std::move(road)), random(seed) {}

    // Decides this frame's touch before the frame runs: a stroke for the
    // next note on its beat, else a correction once the last stroke's end is
    // in sight.
    void Act() {
        const double now = engine::Time::unscaledTime();
        meant = 0.0f;
        if (!finger.ReadyToSteer(now)) return;
        if (Plan(LevelManager::GetRealtime())) StartStroke(now);
        else if (!stroke && now - strokeEnded >= SeeingDelay) StartStroke(now);
        Move(now);
    }

    // What the person will see of this frame, SeeingDelay later.
    void Watch() {
        const double now = engine::Time::unscaledTime();
        seen.push_back({now, BallX(), meant});
        while (seen.size() > 2 && seen[1].at < now - 2.0 * SeeingDelay) seen.pop_front();
    }

private:
    struct Sight {
        double at;
        float x;
        // The finger's move that frame, in lanes, as the person meant it.
        float meant;
    };
    struct Stroke {
        double start;
        double duration;
        float pixels;
        float meantLanes;
        float done = 0.0f;
    };

    float Normal(float spread) { return std::normal_distribution<float>(0.0f, spread)(random); }

    // Heads for the next note once the one before is played: the person
    // leaves each note on its beat, give or take. True when the note aimed
    // for changed.
    bool Plan(float clock) {
        bool changed = false;
        while (heading + 1 < static_cast<int>(road.size()) && clock >= leaveAt) {
            ++heading;
            leaveAt = road[static_cast<std::size_t>(heading)].atTime + Normal(TimingNoise);
            changed = true;
        }
        if (changed) aim = AimFor(heading);
        return changed;
    }

    // The safe lane's centre, a little off as a person's aim is; a road the
    // ball rolls on keeps it on its lanes.
    float AimFor(int index) {
        const Landing& next = road[static_cast<std::size_t>(index)];
        float x = next.x + Normal(AimNoise);
        if (index > 0) {
            const Landing& before = road[static_cast<std::size_t>(index - 1)];
            if (before.rolls) x = std::clamp(x, before.lowX, before.highX);
        }
        return std::clamp(x, -ReachX, ReachX);
    }

    // Where the person expects the ball to come to rest: where it was seen,
    // how it was moving then, and the finger's moves made since.
    float Expected() const {
        if (seen.empty()) return BallX();
        const double then = engine::Time::unscaledTime() - SeeingDelay;
        std::size_t k = 0;
        while (k + 1 < seen.size() && seen[k + 1].at <= then) ++k;
        float rest = seen[k].x;
        if (k > 0) {
            const double step = seen[k].at - seen[k - 1].at;
            const float share = 1.0f - std::exp(-static_cast<float>(step) / EaseSeconds);
            if (share > 0.0f) rest += (seen[k].x - seen[k - 1].x) * (1.0f / share - 1.0f);
        }
        // The ball answers a move of the finger a frame later: the seen
        // frame's own move is not in its step yet.
        for (std::size_t i = k; i < seen.size(); ++i) rest += seen[i].meant;
        return rest;
    }

    void StartStroke(double now) {
        const float wanted = aim - Expected();
        if (std::abs(wanted) < Noticed) {
            stroke.reset();
            return;
        }
        const float pixels = wanted * PixelsPerLane * (1.0f + Normal(StrokeNoise));
        // A minimum-jerk reach peaks at 1.875 times its mean speed.
        const double duration = std::max(ShortestStroke, 1.875 * std::abs(pixels) / FingerSpeed);
        stroke = Stroke{now, duration, pixels, wanted};
    }

    void Move(double now) {
        if (!stroke) return;
        const double t = (now + engine::Time::unscaledDeltaTime() - stroke->start) / stroke->duration;
        const float step = stroke->pixels * Reach(t) - stroke->done;
        const bool moved = finger.MoveBy(step, now);
        if (moved) {
            stroke->done += step;
            meant = step / stroke->pixels * stroke->meantLanes;
        }
        if (!moved || t >= 1.0) {
            stroke.reset();
            strokeEnded = now;
        }
    }

    Finger finger;
    std::vector<Landing> road;
    std::mt19937 random;
    std::deque<Sight> seen;
    int heading = -1;
    float leaveAt = -std::numeric_limits<float>::infinity();
    float aim = 0.0f;
    std::optional<Stroke> stroke;
    double strokeEnded = 0.0;
    float meant = 0.0f;
};

// How a run ended, as the level ended it.
struct Death {
    int note = 0;
    float clock = 0.0f;
    float ballX = 0.0f;
    // The obstacle the ball met, when one ended the run; otherwise a fall.
    bool fell = true;
    std::string killer = "a fall";
    float killerX = 0.0f;
    // What the run's statistics name as its cause.
    std::string booked;
};

std::optional<Death> WatchDeath(int note) {
    Death death;
    death.note = note;
    death.clock = LevelManager::GetRealtime();
    death.ballX = BallX();
    PlayerController* player = PlayerController::Current();
    if (player == nullptr) return death;
    for (NoteComponent* met : player->cacheNoteComponent) {
        if (met == nullptr || !IsObstacleObject(met->Type())) continue;
        const RoadTile* tile = met->tileHolder.Get();
        const TileData* data = tile != nullptr ? tile->data : nullptr;
        death.killer = data != nullptr ? fmt::format("{}_lane_({}, {})", data->ToExportString(), data->segmentPosition.x,
                                                     data->segmentPosition.y)
                                       : NoteObjectTypeName(met->Type());
        death.killerX = met->Position().x;
        death.fell = false;
    }
    return death;
}

// One line for a run: its end, and for a death the note, what ended it,
// how far the ball stood from its tile's centre (toward the obstacle when
// positive) and the way the note asked for.
std::string Describe(const Track& track, unsigned seed, GameState end, const std::optional<Death>& death,
                     const std::vector<Landing>& road) {
    const std::string run = fmt::format("{} {} seed {}: ", track.stage, ToString(track.mode), seed);
    if (!death) {
        return run + fmt::format("{}, score {}, stars {}", ToString(end), GameStatistics::Score(), GameStatistics::Stars());
    }
    std::string line = fmt::format("{}GameOver at note {} ({:.2f} s) by {}", run, death->note, death->clock, death->killer);
    if (!death->fell) line += fmt::format(" at x {:.2f}", death->killerX);
    if (!death->booked.empty() && death->booked != death->killer) line += fmt::format(" (booked as {})", death->booked);
    line += fmt::format("; ball at x {:.2f}", death->ballX);
    const auto onTile = std::find_if(road.begin(), road.end(), [&](const Landing& l) { return l.segment == death->note; });
    if (onTile == road.end()) return line;
    const float off = death->ballX - onTile->x;
    line += fmt::format(", {:+.2f} lanes off its tile's centre (x {:.0f}){}, {:+.0f} ms from the note",
                        death->fell || death->killerX > onTile->x ? off : -off, onTile->x,
                        death->fell ? "" : " toward it", (death->clock - onTile->atTime) * 1000.0f);
    if (onTile == road.begin()) return line;
    const Landing& before = *std::prev(onTile);
    return line + fmt::format("; from x {:.0f} in {:.0f} ms{}", before.x, (onTile->atTime - before.atTime) * 1000.0f,
                              before.rolls ? ", rolling" : "");
}

class HumanPlayerRuns : public HeadlessGameTest {
protected:
    struct Run {
        GameState end = GameState::None;
        std::string line;
    };

    // One run of the track on a fresh game, as the person with this seed plays it.
    Run Play(const Track& track, unsigned seed) {
        if (played++ > 0) {
            TearDown();
            // A failed run's log is shown once, not again with every later run.
            for (auto* lines : {&logLines, &errorLines, &warningLines, &debugLines}) lines->clear();
            SetUp();
        }
        LoadStageToReady(track.stage, track.mode, false);
        std::vector<Landing> road = ReadRoad(*LevelManager::GetLevelMap());
        std::optional<Death> death;
        PlayerController::levelCalls.gameOver = [&death](int note) {
            if (!death) death = WatchDeath(note);
            LevelManager::GameOver(note);
        };
        HumanPlayer player(Backend(), road, seed);
        for (int frame = 0; frame < FrameCap && !Ended(GameStateManager::CurrentState()); ++frame) {
            player.Act();
            RunFrames(1);
            player.Watch();
        }
        PlayerController::levelCalls = {};
        if (death) death->booked = GameStatisticsRun::Obstacle();
        const GameState end = GameStateManager::CurrentState();
        Run run{end, Describe(track, seed, end, death, road)};
        RecordProperty(fmt::format("{}_{}_seed_{}", track.stage, ToString(track.mode), seed), run.line);
        return run;
    }

private:
    int played = 0;
};

class HumanPlayerTest : public HumanPlayerRuns, public ::testing::WithParamInterface<Track> {};
class HumanPlayerHardTest : public HumanPlayerRuns {};

// Easy and Medium: every seed completes the track.
TEST_P(HumanPlayerTest, CompletesTheTrackOnEverySeed) {
    for (const unsigned seed : Seeds) {
        const Run run = Play(GetParam(), seed);
        EXPECT_EQ(run.end, GameState::Complete) << run.line;
    }
}

bool EasyOrMedium(const Track& track) { return track.mode == LevelMode::Easy || track.mode == LevelMode::Medium; }

std::vector<Track> TracksWhere(bool (*keep)(const Track&)) {
    std::vector<Track> tracks;
    std::copy_if(std::begin(BuiltInTracks), std::end(BuiltInTracks), std::back_inserter(tracks), keep);
    return tracks;
}

INSTANTIATE_TEST_SUITE_P(EasyAndMedium, HumanPlayerTest, ::testing::ValuesIn(TracksWhere(EasyOrMedium)),
                         [](const ::testing::TestParamInfo<Track>& info) {
                             return std::string(info.param.stage) + "_" + std::string(ToString(info.param.mode));
                         });

// Hard: a track counts when most seeds complete it, and most tracks count.
TEST_F(HumanPlayerHardTest, CompletesMostHardTracks) {
    const std::vector<Track> hard = TracksWhere([](const Track& track) { return track.mode == LevelMode::Hard; });
    int tracksDone = 0;
    std::string failures;
    for (const Track& track : hard) {
        int seedsDone = 0;
        for (const unsigned seed : Seeds) {
            const Run run = Play(track, seed);
            if (run.end == GameState::Complete) ++seedsDone;
            else failures += "\n  " + run.line;
        }
        if (2 * seedsDone > static_cast<int>(std::size(Seeds))) ++tracksDone;
    }
    EXPECT_GT(2 * tracksDone, static_cast<int>(hard.size()))
        << tracksDone << " of " << hard.size() << " Hard tracks completed on most seeds; failed runs:" << failures;
}

}  // namespace
