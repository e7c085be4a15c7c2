/*
 * Drives player and game states through the real components and checks what they leave behind: the
 * character's trigger and scale, and the camera's pose and field of view. The character tests
 * never call the controller; they invoke PlayerController's static event and rely on the component
 * having subscribed. The camera tests build a camera at a known rig pose, run one frame so the
 * animator starts from it, then change the GameStateManager state and compare the result with the
 * rig pose plus the framing for that state. The last test calls Step itself instead of running
 * frames, so that it can choose the frame length.
 */
#include "gameplay/CameraAnimator.h"
#include "gameplay/CharactorAnimationController.h"
#include "tests/support/GameTest.h"

#include "core/GameStateManager.h"
#include "gameplay/ObjectState.h"
#include "gameplay/PlayerController.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Camera.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using AnimationDriverTest = GameTest;

TEST_F(AnimationDriverTest, TheCharacterPlaysItsClipsFromThePlayersStates) {
    auto* character = engine::GameObject::Create("Character")->AddComponent<CharactorAnimationController>();
    // The event carries a plain int, hence the casts below. End and Show both lead to the same
    // trigger, so a trigger cannot be traced back to one state.
    const struct {
        ObjectState state;
        const char* trigger;
    } cases[] = {{ObjectState::Run, "Run"}, {ObjectState::Ready, "Ready"}, {ObjectState::Idle, "Idle"},
                 {ObjectState::Die, "Fail"}, {ObjectState::End, "Jump"}, {ObjectState::Show, "Jump"}};
    for (const auto& c : cases) {
        PlayerController::OnPlayerStateChanged.Invoke(static_cast<int>(c.state));
        EXPECT_EQ(character->lastTrigger, c.trigger) << static_cast<int>(c.state);
    }
    EXPECT_FLOAT_EQ(character->floats["JumpSpeed"], 0.53199995f);
    // The strike has three variants and the test does not fix which one comes. It repeats the
    // state twelve times and accepts a suffix from 1 to 3 on each.
    for (int i = 0; i < 12; ++i) {
        PlayerController::OnPlayerStateChanged.Invoke(static_cast<int>(ObjectState::DoActionNormalRight));
        const std::string& strike = character->lastTrigger;
        // "Strike" is six characters and the variant digit makes seven. The assertion ends the
        // test on a shorter trigger, before strike[6] is read.
        ASSERT_EQ(strike.size(), 7u);
        EXPECT_EQ(strike.substr(0, 6), "Strike");
        EXPECT_TRUE(strike[6] >= '1' && strike[6] <= '3') << strike;
    }
    // Already idling: no new trigger.
    character->baseLayerState = "idle";
    // The loop above leaves a strike name here. Without clearing it, the check below could not
    // tell a missing trigger from an old one.
    character->lastTrigger.clear();
    PlayerController::OnPlayerStateChanged.Invoke(static_cast<int>(ObjectState::Idle));
    EXPECT_TRUE(character->lastTrigger.empty());
}

// Each trigger swells the character and lets it settle back, also after a
// quiet spell between pulses.
TEST_F(AnimationDriverTest, EachTriggerPulsesTheCharacterAndItSettlesBack) {
    auto* character = engine::GameObject::Create("Character")->AddComponent<CharactorAnimationController>();
    RunFrames(1);
    // The second pass starts after a full second at rest, so it fails if the pulse works just once
    // or if the first one leaves the scale changed.
    for (int pulse = 0; pulse < 2; ++pulse) {
        PlayerController::OnPlayerStateChanged.Invoke(static_cast<int>(ObjectState::Run));
        // Three frames is early enough to catch the swelling above 1.05. The full second that
        // follows must bring the scale back to 1 within 1e-4.
        RunFrames(3);
        EXPECT_GT(character->transform().localScale().x, 1.05f) << "pulse " << pulse;
        RunSeconds(1.0);
        EXPECT_NEAR(character->transform().localScale().x, 1.0f, 1e-4f) << "pulse " << pulse;
    }
}

// The real camera as the rig leaves it, and the animator that frames it.
struct FramedCamera {
    engine::Camera* camera;
    CameraAnimator* framing;
    // Constness stops at the pointer, so even a const FramedCamera hands out a transform that can
    // be moved. The rig's move in the blending test relies on this.
    engine::Transform& at() const { return camera->transform(); }
};

// The rig is tilted as well as displaced so that an offset applied along world axes gives a wrong
// position. Under the 20 degree tilt, an offset of (0, 0, 1) becomes about (0, -0.342, 0.940).
const glm::vec3 RigPosition{0.0f, 5.0f, -8.0f};
const glm::quat RigRotation = glm::angleAxis(glm::radians(20.0f), glm::vec3(1.0f, 0.0f, 0.0f));

// Pose and field of view are set before the animator is added, so these are the values it finds
// when it starts. The tests use 80 as the base to which a framing's field of view is added.
FramedCamera MakeCamera() {
    engine::GameObject* object = engine::GameObject::Create("Camera");
    object->transform().SetPosition(RigPosition);
    object->transform().SetRotation(RigRotation);
    auto* camera = object->AddComponent<engine::Camera>();
    camera->fieldOfView = 80.0f;
    return {camera, object->AddComponent<CameraAnimator>()};
}

TEST_F(AnimationDriverTest, EachScreenFramesTheCameraItsOwnWay) {
    engine::GameObject::Create("GameManager")->AddComponent<GameStateManager>();
    const FramedCamera camera = MakeCamera();
    RunFrames(1);
    const struct {
        void (*enter)();
        const char* trigger;
    } screens[] = {{[] { GameStateManager::Idle(); }, "Main"},
                   {[] { GameStateManager::LoadGame(); }, "LoadGame"},
                   {[] { GameStateManager::Ready(); }, "InGame"},
                   {[] { GameStateManager::WaitComplete(); }, "Result"},
                   {[] { GameStateManager::Idle(); }, "Main"}};
    std::vector<glm::vec3> seen;
    for (const auto& screen : screens) {
        screen.enter();
        // Running a little past blendTime makes sure the blend has ended, which the IsBlending
        // check and the comparison with the final pose both need.
        RunSeconds(camera.framing->blendTime + 0.1);
        EXPECT_EQ(camera.framing->Target(), screen.trigger);
        EXPECT_FALSE(camera.framing->IsBlending());
        const CameraFraming& framing = *CameraAnimator::FramingFor(screen.trigger);
        const glm::vec3 expected = RigPosition + RigRotation * framing.offset;
        EXPECT_LT(glm::distance(camera.at().position(), expected), 1e-3f) << screen.trigger;
        // A framing with sway is checked for position and field of view but not for direction,
        // since swaying need not leave the view at the plain pitch.
        if (framing.sway == 0.0f) {
            const glm::vec3 looking = camera.at().rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
            // The framing's pitch is applied in the rig's own space, so it stands to the right of
            // the rig rotation. Both turn about x and therefore add up: a pitch of 10 would give a
            // view turned by 30 degrees.
            const glm::vec3 wanted = RigRotation * glm::angleAxis(glm::radians(framing.pitch), glm::vec3(1.0f, 0.0f, 0.0f)) *
                                     glm::vec3(0.0f, 0.0f, 1.0f);
            EXPECT_LT(glm::distance(looking, wanted), 1e-3f) << screen.trigger;
        }
        EXPECT_NEAR(camera.camera->fieldOfView, 80.0f + framing.fieldOfView, 1e-3f) << screen.trigger;
        seen.push_back(camera.at().position());
    }
    // Compares the six pairs among the first four screens. The fifth entry is left out because it
    // is "Main" again and lands where the first one did.
    for (std::size_t i = 0; i + 1 < 4; ++i)
        for (std::size_t j = i + 1; j < 4; ++j) EXPECT_GT(glm::distance(seen[i], seen[j]), 1.0f) << i << " " << j;
    EXPECT_EQ(seen[2], RigPosition) << "in game the rig frames alone";
    EXPECT_STREQ(CameraAnimator::TriggerFor(GameState::LoadData), "LoadMain");
    EXPECT_STREQ(CameraAnimator::TriggerFor(GameState::GameOver), "Result");
    EXPECT_STREQ(CameraAnimator::TriggerFor(GameState::Play), "");
    EXPECT_STREQ(CameraAnimator::TriggerFor(GameState::Shop), "");
}

TEST_F(AnimationDriverTest, TheCameraBlendsSmoothlyAndHoldsWhenTheRigStops) {
    engine::GameObject::Create("GameManager")->AddComponent<GameStateManager>();
    // Ready comes before the camera exists, so its framing is the first one the animator meets.
    // That framing must be in place after one frame, without a blend.
    GameStateManager::Ready();
    const FramedCamera camera = MakeCamera();
    RunFrames(1);
    EXPECT_EQ(camera.at().position(), RigPosition) << "the first framing cuts in";
    GameStateManager::WaitGameOver();
    const glm::vec3 end = RigPosition + RigRotation * CameraAnimator::FramingFor("Result")->offset;
    float last = glm::distance(RigPosition, end);
    float biggestStep = 0.0f;
    // The first pass runs whatever IsBlending says, as the animator has had no frame since the
    // state changed. The limit of 120 frames ends the loop if the blend never finishes.
    for (int frame = 0; frame < 120 && (frame == 0 || camera.framing->IsBlending()); ++frame) {
        RunFrames(1);
        const float left = glm::distance(camera.at().position(), end);
        // The distance left must shrink on each frame, which rules out standing still, turning
        // back and overshooting.
        EXPECT_LT(left, last) << "frame " << frame;
        biggestStep = std::max(biggestStep, last - left);
        last = left;
    }
    EXPECT_FALSE(camera.framing->IsBlending());
    EXPECT_LT(biggestStep, 0.15f * glm::distance(RigPosition, end)) << "no jump on the way";
    // The brain is off (the ball fell): nothing moves the camera but the framing, which must not pile up.
    const glm::vec3 held = camera.at().position();
    // Nothing resets the camera between these frames. An animator that added its offset to its own
    // last output would drift by a further offset per frame.
    RunFrames(30);
    EXPECT_LT(glm::distance(camera.at().position(), held), 1e-5f);
    EXPECT_NEAR(camera.camera->fieldOfView, 80.0f + CameraAnimator::FramingFor("Result")->fieldOfView, 1e-4f);
    // The rig takes the camera somewhere else: the framing follows it.
    camera.at().SetPosition(RigPosition + glm::vec3(0.0f, 0.0f, 50.0f));
    // One frame is enough: the framing is finished, so the camera must land at the old end point
    // shifted by the same 50 units, with no new blend.
    RunFrames(1);
    EXPECT_LT(glm::distance(camera.at().position(), end + glm::vec3(0.0f, 0.0f, 50.0f)), 1e-3f);
}

// The same time of blending in frames of any length gives the same framing.
TEST_F(AnimationDriverTest, TheCameraBlendDoesNotHangOnTheFrameRate) {
    engine::GameObject::Create("GameManager")->AddComponent<GameStateManager>();
    GameStateManager::Idle();
    const FramedCamera a = MakeCamera(), b = MakeCamera();
    RunFrames(1);
    GameStateManager::LoadGame();
    // The durations add up because the blend is not restarted between passes. The comparisons take
    // place 0.3, 0.85 and 1.85 seconds after LoadGame.
    for (const float seconds : {0.3f, 0.55f, 1.0f}) {
        for (const auto& [camera, dt] : {std::pair{a, 1.0f / 24.0f}, std::pair{b, 1.0f / 144.0f}}) {
            CameraAnimator& framing = *camera.framing;
            // The last step is cut so that both cameras cover exactly the same time. For 0.3
            // seconds at 1/24 that is seven full steps and one of about 0.0083. The 1e-5 margin
            // avoids an extra step caused by rounding.
            for (float t = 0.0f; t < seconds - 1e-5f; t += dt) framing.Step(std::min(dt, seconds - t));
        }
        const CameraFraming one = a.framing->Current(), other = b.framing->Current();
        EXPECT_LT(glm::distance(one.offset, other.offset), 1e-4f) << seconds;
        EXPECT_NEAR(one.pitch, other.pitch, 1e-3f) << seconds;
        EXPECT_NEAR(one.fieldOfView, other.fieldOfView, 1e-3f) << seconds;
        EXPECT_NEAR(one.sway, other.sway, 1e-4f) << seconds;
    }
}

}  // namespace
