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
#include "tests/gameplay/ScriptedPlay.h"
#include "tests/support/HeadlessGameTest.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace scripted_play;

// A fast swipe.
constexpr float MaxPixelsPerFrame = 60.0f;

class ScriptedPlayer {
public:
    ScriptedPlayer(engine::HeadlessBackend& backend, std::vector<Landing> road)
        : finger(backend), road(std::move(road)) {}

    // Decides this frame's touch before the frame runs.
    void Act() {
        const double now = engine::Time::unscaledTime();
        moved = 0.0f;
        if (!finger.ReadyToSteer(now)) return;
        const float step = std::clamp((AimX() - HeadingX()) * PixelsPerLane / LaneSpace, -MaxPixelsPerFrame,
                                      MaxPixelsPerFrame);
        if (std::abs(step) < 0.5f) return;
        if (finger.MoveBy(step, now)) moved = step * LaneSpace / PixelsPerLane;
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

    Finger finger;
    std::vector<Landing> road;
    float lastX = 0.0f;
    float lastStep = 0.0f;
    // The finger's move this frame, and the one the ball has not shown yet.
    float moved = 0.0f;
    float seenMove = 0.0f;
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

INSTANTIATE_TEST_SUITE_P(BuiltInTracks, ScriptedPlayerTest, ::testing::ValuesIn(BuiltInTracks),
                         [](const ::testing::TestParamInfo<Track>& info) {
                             return std::string(info.param.stage) + "_" + std::string(ToString(info.param.mode));
                         });

}  // namespace
