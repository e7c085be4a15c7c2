// The keys as the finger: Space starts the run and the arrow keys steer the
// ball, by the plan a scripted finger follows, to the end of a track; and a
// key held for a second takes the steering target as far at any frame rate.
#include "core/GameStateManager.h"
#include "core/GameStatistics.h"
#include "gameplay/InputController.h"
#include "gameplay/PlayerController.h"
#include "gameplay/PlayerMoveController.h"
#include "level/LevelManager.h"
#include "platform/engine/Time.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/input/Input.h"
#include "tests/gameplay/ScriptedPlay.h"
#include "tests/support/HeadlessGameTest.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace scripted_play;
using engine::Key;

PlayerMoveController* Body() {
    PlayerController* player = PlayerController::Current();
    return player != nullptr ? player->moveController.Get() : nullptr;
}

// Presses and releases keys through the input script, as a keyboard does.
class Keyboard {
public:
    explicit Keyboard(engine::HeadlessBackend& backend) : backend(backend) {}

    void Tap(Key key) {
        backend.inputScript().AddKey(backend.framesStarted(), key, true);
        backend.inputScript().AddKey(backend.framesStarted() + 1, key, false);
    }
    // Holds `key` alone among the two, or neither for nullopt.
    void Hold(std::optional<Key> key) {
        if (key.has_value() == holding && (!holding || *key == heldKey)) return;
        if (holding) backend.inputScript().AddKey(backend.framesStarted(), heldKey, false);
        if (key) backend.inputScript().AddKey(backend.framesStarted(), *key, true);
        holding = key.has_value();
        if (key) heldKey = *key;
    }

private:
    engine::HeadlessBackend& backend;
    // Not an optional: g++ -O3 takes its comparison for a read of an unset value.
    bool holding = false;
    Key heldKey = Key::Escape;
};

// The scripted finger's plan: the safe lane of the next note, reached by the
// time the ball gets there. The keys move the steering target at a fixed
// pace, so the player holds one while the target is short of the aim.
class KeyPlayer {
public:
    KeyPlayer(engine::HeadlessBackend& backend, std::vector<Landing> road) : keys(backend), road(std::move(road)) {}

    void Act() {
        const GameState state = GameStateManager::CurrentState();
        if (state == GameState::Ready || state == GameState::Pause) {
            keys.Hold(std::nullopt);
            if (engine::Time::frameCount() % 30 == 0) keys.Tap(Key::Space);
            return;
        }
        if (state != GameState::Play || Body() == nullptr) return;
        const float error = AimX() - Body()->right.x;
        const float step = KeyStep();
        keys.Hold(error > step * 0.5f ? std::optional(Key::Right)
                  : error < -step * 0.5f ? std::optional(Key::Left)
                                         : std::nullopt);
    }

private:
    static float KeyStep() {
        const InputController* input = InputController::controller();
        const float pace = input != nullptr ? input->keyLanesPerSecond : 7.0f;
        return pace * InputController::laneWidth * engine::Time::deltaTime();
    }

    // The next landing's lane; a road the ball rolls on keeps it on its lanes.
    float AimX() const {
        const float clock = LevelManager::GetRealtime();
        const auto next = std::find_if(road.begin(), road.end(), [clock](const Landing& l) { return l.atTime > clock; });
        if (next == road.end()) return Body()->right.x;
        float aim = next->x;
        if (next != road.begin() && std::prev(next)->rolls)
            aim = std::clamp(aim, std::prev(next)->lowX, std::prev(next)->highX);
        return std::clamp(aim, -2.4f, 2.4f);
    }

    Keyboard keys;
    std::vector<Landing> road;
};

class KeyPlayerTest : public HeadlessGameTest {};

TEST_F(KeyPlayerTest, SpaceAndTheArrowKeysAlonePlayAnEasyTrackToItsEnd) {
    LoadStageToReady("sunrise_run", LevelMode::Easy, false);
    KeyPlayer player(Backend(), ReadRoad(*LevelManager::GetLevelMap()));
    for (int frame = 0; frame < FrameCap && !Ended(GameStateManager::CurrentState()); ++frame) {
        player.Act();
        RunFrames(1);
    }
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Complete)
        << "at " << LevelManager::GetRealtime() << " s of " << LevelManager::levelTimeEnd();
    EXPECT_EQ(GameStatistics::Stars(), 3);
}

class KeyPaceTest : public HeadlessGameTest, public ::testing::WithParamInterface<int> {};

// Slow enough that the road's edge bounds no step of the second.
TEST_P(KeyPaceTest, AHeldKeyMovesTheSteeringTargetAsFarAtAnyFrameRate) {
    const int fps = GetParam();
    LoadStageToReady("sunrise_run", LevelMode::Easy, false);
    Backend().SetFrameDelta(1.0 / fps);
    InputController::controller()->keyLanesPerSecond = 0.5f;
    Keyboard keys(Backend());
    for (int tries = 0; tries < 20 && GameStateManager::CurrentState() != GameState::Play; ++tries) {
        keys.Tap(Key::Space);
        RunFrames(fps / 2);
    }
    ASSERT_EQ(GameStateManager::CurrentState(), GameState::Play);
    const float from = Body()->right.x;
    keys.Hold(Key::Right);
    RunFrames(fps);
    keys.Hold(std::nullopt);
    RunFrames(2);
    EXPECT_NEAR(Body()->right.x - from, 0.5f * InputController::laneWidth, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, KeyPaceTest, ::testing::Values(30, 60, 144));

}  // namespace
