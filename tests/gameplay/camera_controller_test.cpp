/*
 * Checks how the camera rig reacts to the game: which virtual camera each state selects, when
 * damping is off, how a landing narrows the view for a moment, and how following stops after a
 * fall. The fixture builds a real camera with a brain and a rig with two virtual cameras that
 * follow the ball. Tests then change the game state or invoke the landing event and run frames to
 * see the result. A separate test compares the pitch helpers with the general Euler conversions,
 * bit for bit.
 */
#include "gameplay/GameCameraController.h"
#include "tests/support/GameTest.h"

#include "gameplay/CameraSmoothDampPositionY.h"

#include "core/GameStateManager.h"
#include "gameplay/RoadController.h"
#include "level/RoadSegmentData.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/CameraStateSet.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Camera.h"

#include <cstring>

namespace {

class CameraControllerTest : public GameTest {
protected:
    engine::GameObject* ball = nullptr;
    engine::Camera* camera = nullptr;
    engine::VirtualCamera* idle = nullptr;
    engine::VirtualCamera* play = nullptr;
    GameCameraController* rig = nullptr;

    void SetUp() override {
        GameTest::SetUp();
        engine::GameObject::Create("GameManager")->AddComponent<GameStateManager>();
        ball = engine::GameObject::Create("Ball");
        engine::GameObject* real = engine::GameObject::Create("Camera");
        camera = real->AddComponent<engine::Camera>();
        auto* brain = real->AddComponent<engine::CameraBrain>();
        // Without a blend the real camera takes over the selected virtual camera's values in the
        // next frame, so tests can read them after a single one.
        brain->blendTime = 0.0f;
        engine::GameObject* holder = engine::GameObject::Create("Rig");
        auto* states = holder->AddComponent<engine::CameraStateSet>();
        idle = engine::GameObject::Create("Idle", &holder->transform())->AddComponent<engine::VirtualCamera>();
        play = engine::GameObject::Create("Play", &holder->transform())->AddComponent<engine::VirtualCamera>();
        for (engine::VirtualCamera* v : {idle, play}) v->Follow = ball;
        idle->m_FieldOfView = 60.0f;
        play->m_FieldOfView = 80.0f;
        // The two damping values differ from each other and from zero, so a test can tell that
        // both were switched off and that each came back to its own setting.
        play->transposer.m_XDamping = 0.4f;
        play->composer.m_VerticalDamping = 0.7f;
        // Ready and Play share one virtual camera, so going from one to the other changes the
        // state's name but not the view.
        states->states = {{"Idle", idle}, {"Ready", play}, {"Play", play}};
        rig = holder->AddComponent<GameCameraController>();
        rig->brain = brain;
        rig->playCam = play;
        rig->animator = states;
        RunFrames(1);
    }

    // The gap since the previous segment sets how far the view narrows. A vibration of 0 marks a
    // landing that gives no kick.
    RoadSegmentData Landing(float gap, int vibration = 1) {
        RoadSegmentData segment;
        segment.deltaTimeWithPrev = gap;
        segment.visualVibration = vibration;
        return segment;
    }
};

TEST_F(CameraControllerTest, GameStatesPlayTheirSetUpsAndDampingIsOffWhileALevelIsBuilt) {
    GameStateManager::LoadGame();
    EXPECT_EQ(GameCameraController::CurrentState(), "Idle");
    EXPECT_TRUE(idle->enabled());
    EXPECT_FALSE(play->enabled());
    EXPECT_FLOAT_EQ(play->transposer.m_XDamping, 0.0f);
    // Damping stays off through the second building state as well, and returns with Ready.
    GameStateManager::Init();
    EXPECT_FLOAT_EQ(play->composer.m_VerticalDamping, 0.0f);
    GameStateManager::Ready();
    EXPECT_EQ(GameCameraController::CurrentState(), "Ready");
    EXPECT_TRUE(play->enabled());
    EXPECT_FLOAT_EQ(play->transposer.m_XDamping, 0.4f) << "the play settings are back";
    EXPECT_FLOAT_EQ(play->composer.m_VerticalDamping, 0.7f);
    // State changes reach the virtual cameras at once, but the real camera gets its field of view
    // when a frame runs.
    RunFrames(1);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 80.0f);
    GameStateManager::Play();
    EXPECT_EQ(GameCameraController::CurrentState(), "Play");
}

TEST_F(CameraControllerTest, ALandingKicksTheViewInAndBackOnTime) {
    GameStateManager::Ready();
    const RoadSegmentData landing = Landing(0.5f);
    RoadController::OnJumpEnd.Invoke(&landing);
    // The kick takes 0.35 seconds in and 0.65 back, one second in all. A gap of 0.5 narrows 80 by
    // 4, to 76.
    RunSeconds(0.35);
    EXPECT_NEAR(play->m_FieldOfView, 76.0f, 0.05f) << "narrowest after the zoom-in";
    RunSeconds(0.3);
    EXPECT_GT(play->m_FieldOfView, 76.0f);
    EXPECT_LT(play->m_FieldOfView, 80.0f);
    // Now 1.05 seconds after the landing, just past the end of the kick, so the view must be back
    // at exactly 80.
    RunSeconds(0.4);
    EXPECT_FLOAT_EQ(play->m_FieldOfView, 80.0f) << "back after 0.65 s more";
    EXPECT_FLOAT_EQ(camera->fieldOfView, 80.0f);
}

TEST_F(CameraControllerTest, ASecondLandingRestartsTheKickAndACalmOneGivesNone) {
    const RoadSegmentData calm = Landing(1.0f, 0);
    RoadController::OnJumpEnd.Invoke(&calm);
    RunSeconds(0.2);
    EXPECT_FLOAT_EQ(play->m_FieldOfView, 80.0f);
    const RoadSegmentData first = Landing(1.0f);
    RoadController::OnJumpEnd.Invoke(&first);
    RunSeconds(0.2);
    RoadController::OnJumpEnd.Invoke(&first);
    // Only a restarted kick is at its narrowest here, 0.35 seconds after the second landing. The
    // first one, by now 0.55 seconds old, would already be widening again.
    RunSeconds(0.35);
    EXPECT_NEAR(play->m_FieldOfView, 72.0f, 0.05f) << "a 1 s gap narrows 80 to 72";
}

TEST_F(CameraControllerTest, LongGapsNeverTurnTheViewInsideOut) {
    // At 8 degrees for each second of gap, 10 seconds would narrow 80 to 0 and longer gaps would
    // go negative. The result is held at 40, half the normal view.
    for (const float gap : {10.0f, 12.5f, 100.0f}) {
        EXPECT_FLOAT_EQ(rig->ZoomInOf(gap), 40.0f) << gap << " s";
        const RoadSegmentData landing = Landing(gap);
        RoadController::OnJumpEnd.Invoke(&landing);
        // Just past the narrowest moment, so the real kick is checked near its extreme and not
        // just the computed value. The next landing then arrives before the view has recovered.
        RunSeconds(0.36);
        EXPECT_GE(play->m_FieldOfView, 40.0f);
    }
    // A negative gap widens the view instead, and that is held too: 80 + 160 would be 240, but the
    // result stops at 120.
    EXPECT_FLOAT_EQ(rig->ZoomInOf(-20.0f), 120.0f);
}

TEST_F(CameraControllerTest, FallingOffStopsTheCameraUntilTheNextSetUp) {
    GameStateManager::Ready();
    RunFrames(2);
    GameCameraController::SetEnable(false);
    const glm::vec3 before = camera->transform().position();
    // The ball drops far away, so a camera that still followed it would clearly move within these
    // frames.
    ball->transform().SetPosition({0.0f, -30.0f, 5.0f});
    RunFrames(5);
    EXPECT_EQ(camera->transform().position(), before);
    // Setting up a level turns following on again without a call to SetEnable, and the camera
    // moves off in the next frame.
    GameStateManager::Init();
    RunFrames(1);
    EXPECT_NE(camera->transform().position(), before);
}

// The pitch-only hook works out the pitch alone; it must give the very
// floats the Euler helpers give with yaw and roll dropped, to the sign of a zero.
TEST(CameraPitchTest, ThePitchAloneMatchesTheEulerHelpersBitForBit) {
    // Comparing bytes tells 0.0 from -0.0, which == on floats treats as equal.
    const auto same = [](const glm::quat& a, const glm::quat& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    std::vector<glm::vec3> turns = {{0.0f, 0.0f, 0.0f},       {12.5f, 0.0f, 0.0f},   {-12.5f, 0.0f, 0.0f},
                                    {-1e-5f, 0.0f, 0.0f},     {89.9999f, 0.0f, 0.0f}, {-90.0f, 0.0f, 0.0f},
                                    {90.0f, 30.0f, 0.0f},     {20.0f, 170.0f, 5.0f},  {-35.0f, -60.0f, 181.0f},
                                    {179.0f, 0.3f, -0.2f},    {359.99999f, 0.0f, 0.0f}};
    // Adds pitches from -700 to about 755 degrees, several full turns both ways, with a slight yaw
    // and a roll between -3 and 3.
    for (int i = 0; i < 200; ++i)
        turns.push_back({static_cast<float>(i) * 7.31f - 700.0f, static_cast<float>(i % 13) * 0.01f, static_cast<float>(i % 7) - 3.0f});
    for (const glm::vec3& turn : turns) {
        // A quaternion and its negative stand for the same rotation but have opposite signs in
        // each component, so both forms have to give the same pitch as the Euler helper.
        for (const glm::quat& rotation : {engine::Transform::EulerToQuat(turn), -engine::Transform::EulerToQuat(turn)}) {
            const float pitch = engine::Transform::QuatToEuler(rotation).x;
            EXPECT_EQ(CameraSmoothDampPositionY::PitchOf(rotation), pitch) << turn.x << " " << turn.y << " " << turn.z;
            // The pitch passed in comes from the Euler helper and not from PitchOf, so each of the
            // two functions is checked on its own.
            EXPECT_TRUE(same(CameraSmoothDampPositionY::PitchAlone(pitch), engine::Transform::EulerToQuat({pitch, 0.0f, 0.0f})))
                << turn.x << " " << turn.y << " " << turn.z;
        }
    }
}

}  // namespace
