/*
 * Drives virtual cameras by hand with chosen frame times and compares the pose they work out with
 * one computed in the test. An update places the camera by its follow offset, lets extensions
 * change the position, aims it, and lets extensions change the rotation. The first update snaps,
 * so tests of damping run one update before they move the target. Further on, a brain copies the
 * chosen virtual camera to the real one, first by hand and then through the application's frames.
 * Engine state is global, so it is reset around each test and between the cases of a loop.
 */
#include "platform/camera/CameraBrain.h"
#include "platform/camera/CameraExtension.h"
#include "platform/camera/CameraStateSet.h"
#include "platform/camera/TargetGroup.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/engine/Application.h"
#include "platform/engine/Backend.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/StaticReset.h"
#include "platform/render/Camera.h"
#include "tests/support/SixtiethFrames.h"

#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

using engine::GameObject;

class CameraRigTest : public ::testing::Test {
protected:
    void SetUp() override { engine::StaticReset::ResetAll(); }
    void TearDown() override { engine::StaticReset::ResetAll(); }

    // Makes a camera that follows the target at the offset. Its dampings stay at their defaults,
    // so a test that depends on them sets them itself.
    engine::VirtualCamera* Rig(const char* name, GameObject* target, const glm::vec3& offset) {
        auto* camera = GameObject::Create(name)->AddComponent<engine::VirtualCamera>();
        camera->Follow = target;
        camera->transposer.m_FollowOffset = offset;
        return camera;
    }
};

TEST_F(CameraRigTest, DampingClosesTheGapOverItsTimeAndZeroSnaps) {
    // The arguments are the damping and the frame time, the result the share of the gap closed.
    // Zero damping closes all of it.
    EXPECT_FLOAT_EQ(engine::DampFraction(0.0f, 0.016f), 1.0f);
    EXPECT_FLOAT_EQ(engine::DampFraction(1.0f, 0.0f), 0.0f);
    // A rate of four per damping time fits these bounds: 1 - e^-4 is 0.98 after the full time and
    // 1 - e^-0.4 is 0.33 after a tenth of it.
    EXPECT_GT(engine::DampFraction(1.0f, 1.0f), 0.97f);
    EXPECT_LT(engine::DampFraction(1.0f, 0.1f), 0.5f);
}

TEST_F(CameraRigTest, FollowKeepsItsOffsetPerAxisDamped) {
    GameObject* ball = GameObject::Create("Ball");
    engine::VirtualCamera* camera = Rig("Cam", ball, {0.0f, 4.0f, -6.0f});
    camera->transposer.m_XDamping = 1.0f;
    camera->transposer.m_ZDamping = 0.0f;
    camera->UpdateState(1.0f / 60.0f);
    EXPECT_EQ(camera->State().position, glm::vec3(0.0f, 4.0f, -6.0f)) << "the first update snaps";
    // The camera now wants x = 2 and z = 10 - 6 = 4. With no damping z gets there at once, while x
    // covers about a third of its 2 units in 0.1 seconds.
    ball->transform().SetPosition({2.0f, 0.0f, 10.0f});
    camera->UpdateState(0.1f);
    EXPECT_FLOAT_EQ(camera->State().position.z, 4.0f) << "no damping forward";
    EXPECT_GT(camera->State().position.x, 0.0f);
    EXPECT_LT(camera->State().position.x, 1.0f) << "damped across";
}

// Each axis keeps the fraction of its last damping and frame time: a new
// damping or a new frame time must take effect on the very next update.
TEST_F(CameraRigTest, ANewDampingOrFrameTimeTakesEffectAtOnce) {
    using engine::VirtualCamera;
    // One change made to a camera that is already lagging, and the frame time of the single update
    // that follows it.
    struct Case {
        const char* name;
        std::function<void(VirtualCamera&)> change;
        float dt;
    };
    // The last case changes no damping: 1000 seconds is so long against a damping of 5 that every
    // gap closes, provided the fraction is worked out anew for that frame time.
    const std::vector<Case> cases = {
        {"across", [](VirtualCamera& c) { c.transposer.m_XDamping = 0.0f; }, 0.1f},
        {"up", [](VirtualCamera& c) { c.transposer.m_YDamping = 0.0f; }, 0.1f},
        {"forward", [](VirtualCamera& c) { c.transposer.m_ZDamping = 0.0f; }, 0.1f},
        {"turn", [](VirtualCamera& c) { c.composer.m_HorizontalDamping = 0.0f; }, 0.1f},
        {"tilt", [](VirtualCamera& c) { c.composer.m_VerticalDamping = 0.0f; }, 0.1f},
        {"long frame", [](VirtualCamera&) {}, 1000.0f},
    };
    for (const Case& c : cases) {
        engine::StaticReset::ResetAll();
        GameObject* ball = GameObject::Create("Ball");
        VirtualCamera* camera = Rig("Cam", ball, {0.0f, 4.0f, -6.0f});
        // After the offset come the dampings across, up and forward. At 5 they are slow enough to
        // leave clear gaps.
        camera->transposer = {{0.0f, 4.0f, -6.0f}, 5.0f, 5.0f, 5.0f};
        camera->composer = {{0.0f, 0.0f, 8.0f}, 5.0f, 5.0f, 0.0f};
        // This update snaps to the ball at the origin, so the lag measured below comes from the
        // ball's move alone.
        camera->UpdateState(0.1f);
        ball->transform().SetPosition({6.0f, 3.0f, 20.0f});
        // Repeated updates with one damping and frame time let the kept fractions settle before
        // the change. About four fifths of each gap is still open afterwards.
        for (int i = 0; i < 3; ++i) camera->UpdateState(0.1f);
        c.change(*camera);
        camera->UpdateState(c.dt);
        const glm::vec3 wanted = ball->transform().position() + glm::vec3(0.0f, 4.0f, -6.0f);
        const glm::vec3 at = camera->State().position;
        // Measured from where the camera is, not from where it wants to be, since its position may
        // still lag when only the aim has caught up.
        const glm::vec3 toAim = glm::normalize(ball->transform().position() + glm::vec3(0.0f, 0.0f, 8.0f) - at);
        const glm::vec3 facing = camera->State().rotation * glm::vec3(0.0f, 0.0f, 1.0f);
        const bool all = c.dt > 1.0f;
        // Compares as strings, because comparing two char pointers would compare addresses.
        const auto changed = [&](const char* name) { return all || c.name == std::string(name); };
        if (changed("across")) {
            EXPECT_FLOAT_EQ(at.x, wanted.x) << c.name;
        } else {
            // Across also serves as the control: of the 6 units to go, more than 4 are left after
            // four damped updates.
            EXPECT_LT(at.x, wanted.x - 1.0f) << c.name << ": what was not changed still lags behind";
        }
        if (changed("up")) {
            EXPECT_FLOAT_EQ(at.y, wanted.y) << c.name;
        }
        if (changed("forward")) {
            EXPECT_FLOAT_EQ(at.z, wanted.z) << c.name;
        }
        if (changed("turn")) {
            // Bearings around the vertical axis, 0 along +z and growing towards +x.
            EXPECT_NEAR(std::atan2(facing.x, facing.z), std::atan2(toAim.x, toAim.z), 1e-4f) << c.name;
        }
        if (changed("tilt")) {
            // Both vectors have length one, so y depends on the tilt alone, even where the turn
            // still lags.
            EXPECT_NEAR(facing.y, toAim.y, 1e-4f) << c.name;
        }
    }
}

// The turn across takes the short way round, also where the bearing wraps.
TEST_F(CameraRigTest, TheCameraTurnsTheShortWayRound) {
    // Bearings in degrees: where the camera looks first, where the aim goes, and the bearing half
    // way along the short arc.
    struct Case {
        float from, to, expected;
    };
    // From 170 to -170 the short arc is 20 degrees through 180; a plain average of the two would
    // give 0, the opposite direction.
    for (const Case& c : {Case{10.0f, -10.0f, 0.0f}, Case{170.0f, -170.0f, 180.0f}, Case{-170.0f, 170.0f, 180.0f},
                          Case{-30.0f, 50.0f, 10.0f}}) {
        engine::StaticReset::ResetAll();
        GameObject* ball = GameObject::Create("Ball");
        GameObject* aim = GameObject::Create("Aim");
        engine::VirtualCamera* camera = Rig("Cam", ball, {0.0f, 0.0f, 0.0f});
        // Following one object and looking at another keeps the camera at the origin, so the aim's
        // bearing is also the bearing the camera must turn to.
        camera->LookAt = aim;
        camera->composer = {{0.0f, 0.0f, 0.0f}, 1.0f, 1.0f, 0.0f};
        const auto bearing = [](float degrees) {
            return glm::vec3(std::sin(glm::radians(degrees)), 0.0f, std::cos(glm::radians(degrees))) * 10.0f;
        };
        // The first update after this snaps to the starting bearing; the second is the damped one.
        aim->transform().SetPosition(bearing(c.from));
        camera->UpdateState(0.1f);
        aim->transform().SetPosition(bearing(c.to));
        // Half the gap closes in this time.
        camera->UpdateState(std::log(2.0f) / 4.0f);
        const glm::vec3 facing = camera->State().rotation * glm::vec3(0.0f, 0.0f, 1.0f);
        // Compared as directions, since 180 and -180 degrees are the same one.
        const glm::vec3 expected = bearing(c.expected) / 10.0f;
        EXPECT_NEAR(facing.x, expected.x, 1e-4f) << c.from << " to " << c.to;
        EXPECT_NEAR(facing.z, expected.z, 1e-4f) << c.from << " to " << c.to;
    }
}

namespace hooks {
// Counts its calls and moves the pose so the order can be read back.
class Both : public engine::CameraExtension {
public:
    int body = 0, aim = 0;
    // A height that the follow offset never gives, so reading 50 back shows that the hook ran
    // after the camera was placed.
    void PostBody(glm::vec3& position) override { ++body, position.y = 50.0f; }
    void PostAim(glm::quat&) override { ++aim; }
};
class AimOnly : public engine::CameraExtension {
public:
    // Names the aim stage alone; PostBody is overridden all the same, so that a wrong call would
    // be counted.
    AimOnly() : CameraExtension(Stages::Aim) {}
    int body = 0, aim = 0;
    void PostBody(glm::vec3&) override { ++body; }
    // The quaternion takes w first, so this is no rotation at all, which a camera looking down at
    // its ball would not have by itself.
    void PostAim(glm::quat& rotation) override { ++aim, rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f); }
};
// Adds an aim hook to its own object from the body stage, once.
class Adder : public engine::CameraExtension {
public:
    AimOnly* added = nullptr;
    Adder() : CameraExtension(Stages::Body) {}
    void PostBody(glm::vec3&) override {
        // The test stops the list of extensions from growing with each update, and it changes that
        // list while the camera is in the middle of an update.
        if (added == nullptr) added = gameObject().AddComponent<AimOnly>();
    }
};
}  // namespace hooks

// Extensions run at the stages they use, are found when added after the
// camera has run, and stop when switched off or removed.
TEST_F(CameraRigTest, ExtensionsRunAtTheirStagesAndAreFoundWhenAddedLater) {
    GameObject* ball = GameObject::Create("Ball");
    engine::VirtualCamera* camera = Rig("Cam", ball, {0.0f, 4.0f, -6.0f});
    camera->UpdateState(0.1f);
    EXPECT_FLOAT_EQ(camera->State().position.y, 4.0f);
    auto* both = camera->gameObject().AddComponent<hooks::Both>();
    camera->UpdateState(0.1f);
    EXPECT_EQ(both->body, 1);
    EXPECT_EQ(both->aim, 1);
    EXPECT_FLOAT_EQ(camera->State().position.y, 50.0f);
    auto* aimOnly = camera->gameObject().AddComponent<hooks::AimOnly>();
    camera->UpdateState(0.1f);
    EXPECT_EQ(aimOnly->body, 0) << "a hook it does not use is never called";
    EXPECT_EQ(aimOnly->aim, 1);
    EXPECT_EQ(camera->State().rotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    both->SetEnabled(false);
    camera->UpdateState(0.1f);
    // The count stays at 2 from the update before, as the disabled hook was skipped.
    EXPECT_EQ(both->body, 2);
    // Without the hook the height heads back from 50 to the offset's 4; damping may leave it
    // anywhere between.
    EXPECT_LT(camera->State().position.y, 50.0f);
    both->SetEnabled(true);
    // The pointer dangles from here on, so only the camera's rotation can show that the hook is
    // gone.
    engine::Object::DestroyImmediate(aimOnly);
    ball->transform().SetPosition({0.0f, 0.0f, 30.0f});
    camera->UpdateState(0.1f);
    EXPECT_EQ(both->body, 3);
    EXPECT_NE(camera->State().rotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) << "a removed extension no longer runs";
}

// A body hook that adds an extension: the new one's aim hook runs in the same update.
TEST_F(CameraRigTest, AnExtensionAddedByABodyHookAimsInTheSameUpdate) {
    GameObject* ball = GameObject::Create("Ball");
    engine::VirtualCamera* camera = Rig("Cam", ball, {0.0f, 4.0f, -6.0f});
    camera->UpdateState(0.1f);
    auto* adder = camera->gameObject().AddComponent<hooks::Adder>();
    // Moves the ball so that the camera's own aim is tilted down, which leaves the hook as the
    // source of the unrotated result below.
    ball->transform().SetPosition({0.0f, 0.0f, 30.0f});
    camera->UpdateState(0.1f);
    ASSERT_NE(adder->added, nullptr);
    EXPECT_EQ(adder->added->aim, 1);
    EXPECT_EQ(camera->State().rotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

TEST_F(CameraRigTest, TheGroupsCentreIsTheWeightedMeanOfItsLiveMembers) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    b->transform().SetPosition({0.0f, 0.0f, 9.0f});
    GameObject* c = GameObject::Create("C");
    c->transform().SetPosition({100.0f, 0.0f, 0.0f});
    c->SetActive(false);
    auto* group = GameObject::Create("Group")->AddComponent<engine::TargetGroup>();
    group->m_Targets = {{a, 2.0f}, {b, 1.0f}, {c, 5.0f}};
    // (2 * 0 + 1 * 9) / 3 = 3. Were the inactive C counted, its weight of 5 would pull x to 500 /
    // 8 = 62.5.
    EXPECT_EQ(group->Centre(), glm::vec3(0.0f, 0.0f, 3.0f));
    a->SetActive(false);
    b->SetActive(false);
    // Empty means no active member: the list itself still has three entries.
    EXPECT_TRUE(group->IsEmpty());
}

TEST_F(CameraRigTest, PlayingAStateBlendsTheRealCameraOverTheBlendTime) {
    GameObject* ball = GameObject::Create("Ball");
    engine::VirtualCamera* near = Rig("Near", ball, {0.0f, 2.0f, -4.0f});
    engine::VirtualCamera* far = Rig("Far", ball, {0.0f, 10.0f, -10.0f});
    near->m_FieldOfView = 80.0f;
    far->m_FieldOfView = 60.0f;
    auto* states = GameObject::Create("States")->AddComponent<engine::CameraStateSet>();
    states->states = {{"Play", near}, {"Idle", far}};
    GameObject* real = GameObject::Create("Camera");
    auto* camera = real->AddComponent<engine::Camera>();
    auto* brain = real->AddComponent<engine::CameraBrain>();
    brain->blendTime = 1.0f;
    ASSERT_TRUE(states->Play("Idle"));
    brain->ManualUpdate(0.016f);
    // The first state shown is taken at once, with nothing to blend from.
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60.0f);
    // An unknown name is refused and the current state stays.
    EXPECT_FALSE(states->Play("Nowhere"));
    EXPECT_EQ(states->Current(), "Idle");
    states->Play("Play");
    // Half of the blend time: the bounds below are strict but leave the shape of the blend open.
    brain->ManualUpdate(0.5f);
    EXPECT_TRUE(brain->IsBlending());
    EXPECT_GT(camera->fieldOfView, 60.0f);
    EXPECT_LT(camera->fieldOfView, 80.0f);
    // The two steps add up to the full second, so the blend must end exactly on the near camera
    // and not just close to it.
    brain->ManualUpdate(0.5f);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_FLOAT_EQ(camera->fieldOfView, 80.0f);
    EXPECT_EQ(real->transform().position(), glm::vec3(0.0f, 2.0f, -4.0f));
}

// Unseen, the brain leaves the camera still (and rests); once frames are
// shown it places the camera again on the very first frame.
TEST_F(CameraRigTest, AnUnseenBrainPlacesTheCameraOnTheFirstShownFrame) {
    auto& app = engine::Application::Instance();
    app.SetBackend(std::make_unique<SixtiethFrames>(false));
    GameObject* ball = GameObject::Create("Ball");
    Rig("Cam", ball, {0.0f, 4.0f, -6.0f});
    GameObject* real = GameObject::Create("Camera");
    real->AddComponent<engine::Camera>();
    real->AddComponent<engine::CameraBrain>();
    for (int i = 0; i < 3; ++i) app.RunFrame();
    // The origin is where a new object starts, so the brain has not written to it.
    EXPECT_EQ(real->transform().position(), glm::vec3(0.0f));
    app.SetBackend(std::make_unique<SixtiethFrames>(true));
    app.RunFrame();
    EXPECT_EQ(real->transform().position(), glm::vec3(0.0f, 4.0f, -6.0f));
    // The application outlives the test, so the backend is taken out again; the checks above are
    // EXPECTs, which let a failing run reach this line too.
    app.SetBackend(nullptr);
}

}  // namespace
