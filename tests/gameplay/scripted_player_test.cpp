// A scripted player on every built-in track, played as a person plays it:
// one finger on the screen, moved no faster than a person swipes, lifted and
// placed again when it reaches the edge of the screen. It watches the ball
// (where it is and where it is heading) and the lanes of the road ahead, and
// steers the ball onto a safe lane of each next note, a star's when it can.
#include "core/DataManager.h"
#include "core/EnumText.h"
#include "core/GameScene.h"
#include "core/GameStateManager.h"
#include "core/GameStatistics.h"
#include "core/StageData.h"
#include "core/StageDatas.h"
#include "gameplay/PlayerController.h"
#include "gameplay/PlayerMoveController.h"
#include "level/LevelManager.h"
#include "level/LevelMap.h"
#include "level/RoadSegmentData.h"
#include "level/RoadPieceData.h"
#include "level/TileData.h"
#include "platform/engine/Application.h"
#include "platform/engine/Time.h"
#include "platform/headless/HeadlessBackend.h"
#include "tests/support/HeadlessGameTest.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// The reference screen, in pixels.
constexpr float ScreenWidth = 1080.0f;
// A drag of half the screen's width crosses the road's five lanes.
constexpr float PixelsPerLane = ScreenWidth * 0.5f / 5.0f;
// A fast swipe, and the time to lift the finger and put it down again.
constexpr float MaxPixelsPerFrame = 60.0f;
constexpr double LiftSeconds = 0.1;
constexpr double RetapSeconds = 0.5;
// The finger goes down here, and is lifted before it leaves the screen.
constexpr glm::vec2 Home{ScreenWidth * 0.5f, 960.0f};
constexpr float EdgeMargin = 40.0f;
constexpr int FrameCap = 60 * 600;

bool Ended(GameState state) {
    return state == GameState::Complete || state == GameState::WaitGameOver || state == GameState::GameOver;
}

// One note of the road as the player reads it ahead: when the ball gets
// there, the lane the player picks to land in, and the lanes the road under
// the ball spans until the next note.
struct Landing {
    float atTime = 0.0f;
    float x = 0.0f;
    float lowX = 0.0f;
    float highX = 0.0f;
    // The ball rolls on to the next note rather than jumping.
    bool rolls = false;
};

bool Safe(const TileData& tile) {
    return tile.ActionType() != TileActionType::Trap && !IsObstacleObject(tile.element);
}

// Note by note, the safe landing nearest to the one before: a player keeps
// the ball where it is when the road lets it, and goes for the stars.
std::vector<Landing> ReadRoad(const LevelMap& map) {
    std::vector<Landing> landings;
    float previous = 0.0f;
    for (const auto& segment : map.roadDatas) {
        if (segment->pieceDatas.empty()) continue;
        Landing landing{segment->atTime, previous, 99.0f, -99.0f};
        float best = 99.0f;
        for (const auto& piece : segment->pieceDatas) {
            for (int lane = 0; lane < RoadPieceData::LaneCount; ++lane) {
                const TileData* tile = piece->GetTileByIndex(lane);
                if (tile == nullptr || !HasTile(tile->type())) continue;
                landing.lowX = std::min(landing.lowX, tile->position.x);
                landing.highX = std::max(landing.highX, tile->position.x);
                const bool onTheNote = piece == segment->pieceDatas.front();
                if (onTheNote) landing.rolls = landing.rolls || tile->moveType == MoveType::Run;
                // A star is worth the way; otherwise the nearest lane.
                const float cost = tile->element == NoteObjectType::X1Star ? -1.0f : std::abs(tile->position.x - previous);
                if (onTheNote && Safe(*tile) && cost < best) {
                    best = cost;
                    landing.x = tile->position.x;
                }
            }
        }
        if (best > 90.0f) continue;
        previous = landing.x;
        landings.push_back(landing);
    }
    return landings;
}

class ScriptedPlayer {
public:
    ScriptedPlayer(engine::HeadlessBackend& backend, std::vector<Landing> road)
        : backend(backend), road(std::move(road)) {}

    // Decides this frame's touch before the frame runs.
    void Act() {
        const double now = engine::Time::unscaledTime();
        const GameState state = GameStateManager::CurrentState();
        const bool waiting = state == GameState::Ready || state == GameState::Pause;
        moved = 0.0f;
        if (!down) {
            if (now >= liftedUntil && (waiting || state == GameState::Play)) {
                Touch(engine::TouchPhase::Began, Home);
                pressedAt = now;
            }
            return;
        }
        // A tap the game did not take (the screen was still fading in): tap again.
        if (waiting && now - pressedAt > RetapSeconds) Lift(now);
        if (state != GameState::Play) return;
        const float step = std::clamp((AimX() - HeadingX()) * PixelsPerLane / LaneSpace, -MaxPixelsPerFrame,
                                      MaxPixelsPerFrame);
        if (std::abs(step) < 0.5f) return;
        const float x = finger.x + step;
        if (x < EdgeMargin || x > ScreenWidth - EdgeMargin) {
            Lift(now);
            return;
        }
        Touch(engine::TouchPhase::Moved, {x, finger.y});
        moved = step * LaneSpace / PixelsPerLane;
    }

    // What the ball did in the frame that just ran.
    void Watch() {
        const float x = BallX();
        lastStep = x - lastX;
        lastX = x;
        seenMove = moved;
    }

private:
    static constexpr float LaneSpace = 1.0f;
    // Inside the road's edges, where a drag step is never dropped.
    static constexpr float ReachX = 2.4f;

    static PlayerMoveController* Body() {
        PlayerController* player = PlayerController::Current();
        return player != nullptr ? player->moveController.Get() : nullptr;
    }
    static float BallX() { return Body() != nullptr ? Body()->Position().x : 0.0f; }
    static float FollowRate() { return Body() != nullptr ? Body()->smoothX : 5.0f; }

    // Where the ball is heading: a person sees it still moving and how fast,
    // knows how it eases in, and feels how far the finger has just gone.
    float HeadingX() const {
        const float share = 1.0f - std::exp(-FollowRate() * engine::Time::deltaTime());
        return lastX + (share > 0.0f ? lastStep * (1.0f / share - 1.0f) : 0.0f) + seenMove;
    }

    // Where to take the ball so that it is in the next landing's lane when it
    // gets there: further than the lane when time is short, as a quick swipe
    // does, but never off the road it rolls on.
    float AimX() const {
        const float clock = LevelManager::GetRealtime();
        const auto next = std::find_if(road.begin(), road.end(), [clock](const Landing& l) { return l.atTime > clock; });
        if (next == road.end()) return BallX();
        const float left = std::max(0.0f, next->atTime - clock);
        const float fade = std::exp(-FollowRate() * left);
        float aim = fade < 1.0f ? (next->x - BallX() * fade) / (1.0f - fade) : next->x;
        aim = std::clamp(aim, next->x - LaneSpace, next->x + LaneSpace);
        if (next != road.begin() && std::prev(next)->rolls) aim = std::clamp(aim, std::prev(next)->lowX, std::prev(next)->highX);
        return std::clamp(aim, -ReachX, ReachX);
    }

    void Lift(double now) {
        Touch(engine::TouchPhase::Ended, finger);
        liftedUntil = now + LiftSeconds;
    }

    void Touch(engine::TouchPhase phase, glm::vec2 at) {
        backend.inputScript().AddTouch(backend.framesStarted(), phase, 0, at);
        finger = at;
        down = phase != engine::TouchPhase::Ended;
    }

    engine::HeadlessBackend& backend;
    std::vector<Landing> road;
    glm::vec2 finger = Home;
    bool down = false;
    double liftedUntil = 0.0;
    double pressedAt = 0.0;
    float lastX = 0.0f;
    float lastStep = 0.0f;
    // The finger's move this frame, and the one the ball has not shown yet.
    float moved = 0.0f;
    float seenMove = 0.0f;
};

struct Track {
    const char* stage;
    LevelMode mode;
};

class ScriptedPlayerTest : public HeadlessGameTest, public ::testing::WithParamInterface<Track> {
protected:
    void LoadStage(const Track& track) { LoadStageToReady(track.stage, track.mode, false); }
};

TEST_P(ScriptedPlayerTest, APersonSteeringByHandPlaysTheTrack) {
    const Track& track = GetParam();
    LoadStage(track);
    ScriptedPlayer player(Backend(), ReadRoad(*LevelManager::GetLevelMap()));
    for (int frame = 0; frame < FrameCap && !Ended(GameStateManager::CurrentState()); ++frame) {
        player.Act();
        RunFrames(1);
        player.Watch();
    }
    const GameState end = GameStateManager::CurrentState();
    const std::string result =
        fmt::format("{} {}: {} at {:.1f} s of {:.1f} s, score {}, stars {}", track.stage, ToString(track.mode),
                    ToString(end), LevelManager::GetRealtime(), LevelManager::levelTimeEnd(),
                    GameStatistics::Score(), GameStatistics::Stars());
    RecordProperty("result", result);
    // Its results: every track completed, and every star of it collected.
    EXPECT_EQ(end, GameState::Complete) << result;
    EXPECT_EQ(GameStatistics::Stars(), 3) << result;
}

// Every built-in track in the catalogue's Easy, Medium and Hard modes.
const Track Tracks[] = {
    {"sunrise_run", LevelMode::Easy},      {"sunrise_run", LevelMode::Medium},      {"sunrise_run", LevelMode::Hard},
    {"neon_drift", LevelMode::Easy},       {"neon_drift", LevelMode::Medium},       {"neon_drift", LevelMode::Hard},
    {"paper_lanterns", LevelMode::Easy},   {"paper_lanterns", LevelMode::Medium},   {"paper_lanterns", LevelMode::Hard},
    {"tidal_steps", LevelMode::Easy},      {"tidal_steps", LevelMode::Medium},      {"tidal_steps", LevelMode::Hard},
    {"clockwork_garden", LevelMode::Easy}, {"clockwork_garden", LevelMode::Medium}, {"clockwork_garden", LevelMode::Hard},
    {"starlight_arcade", LevelMode::Easy}, {"starlight_arcade", LevelMode::Medium}, {"starlight_arcade", LevelMode::Hard},
};

INSTANTIATE_TEST_SUITE_P(BuiltInTracks, ScriptedPlayerTest, ::testing::ValuesIn(Tracks),
                         [](const ::testing::TestParamInfo<Track>& info) {
                             return std::string(info.param.stage) + "_" + std::string(ToString(info.param.mode));
                         });

}  // namespace
