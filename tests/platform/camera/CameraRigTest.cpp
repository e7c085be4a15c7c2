#include "platform/camera/CameraBrain.h"
#include "platform/camera/CameraStateSet.h"
#include "platform/camera/TargetGroup.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/StaticReset.h"
#include "platform/render/Camera.h"

#include <gtest/gtest.h>

namespace {

using engine::GameObject;

class CameraRigTest : public ::testing::Test {
protected:
    void SetUp() override { engine::StaticReset::ResetAll(); }
    void TearDown() override { engine::StaticReset::ResetAll(); }

    engine::VirtualCamera* Rig(const char* name, GameObject* target, const glm::vec3& offset) {
        auto* camera = GameObject::Create(name)->AddComponent<engine::VirtualCamera>();
        camera->Follow = target;
        camera->transposer.m_FollowOffset = offset;
        return camera;
    }
};

TEST_F(CameraRigTest, DampingClosesTheGapOverItsTimeAndZeroSnaps) {
    EXPECT_FLOAT_EQ(engine::DampFraction(0.0f, 0.016f), 1.0f);
    EXPECT_FLOAT_EQ(engine::DampFraction(1.0f, 0.0f), 0.0f);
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
    ball->transform().SetPosition({2.0f, 0.0f, 10.0f});
    camera->UpdateState(0.1f);
    EXPECT_FLOAT_EQ(camera->State().position.z, 4.0f) << "no damping forward";
    EXPECT_GT(camera->State().position.x, 0.0f);
    EXPECT_LT(camera->State().position.x, 1.0f) << "damped across";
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
    EXPECT_EQ(group->Centre(), glm::vec3(0.0f, 0.0f, 3.0f));
    a->SetActive(false);
    b->SetActive(false);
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
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60.0f);
    EXPECT_FALSE(states->Play("Nowhere"));
    EXPECT_EQ(states->Current(), "Idle");
    states->Play("Play");
    brain->ManualUpdate(0.5f);
    EXPECT_TRUE(brain->IsBlending());
    EXPECT_GT(camera->fieldOfView, 60.0f);
    EXPECT_LT(camera->fieldOfView, 80.0f);
    brain->ManualUpdate(0.5f);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_FLOAT_EQ(camera->fieldOfView, 80.0f);
    EXPECT_EQ(real->transform().position(), glm::vec3(0.0f, 2.0f, -4.0f));
}

}  // namespace
