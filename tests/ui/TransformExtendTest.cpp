/*
 * Checks the static helpers for transforms, colours and components on real engine objects. The
 * transform tests share one small tree, a child under a moved parent, so that local and world
 * coordinates differ and a mix-up shows. The scale and turn helpers are driven by running frames
 * for a set time and then reading the transform.
 */
#include "UiTest.h"

#include "platform/engine/GameObject.h"
#include "ui/ColorExtend.h"
#include "ui/ComponentExtend.h"
#include "ui/TransformExtend.h"
#include "ui/UIToast.h"

namespace {
class TransformExtendTest : public UiTest {
protected:
    // The parent stands at (10, 0, 5), unturned and unscaled, so the child's world position is its
    // local one plus that: local x 7 is world x 17.
    engine::Transform& Child() {
        engine::GameObject* parent = engine::GameObject::Create("Parent");
        parent->transform().SetPosition({10.0f, 0.0f, 5.0f});
        return engine::GameObject::Create("Child", &parent->transform())->transform();
    }
};

TEST_F(TransformExtendTest, SingleCoordinateSettersKeepTheOthers) {
    engine::Transform& t = Child();
    TransformExtend::SetLocalPosition(t, 1.0f, 2.0f, 3.0f);
    TransformExtend::SetLocalX(t, 7.0f);
    TransformExtend::SetLocalY(t, 8.0f);
    EXPECT_EQ(t.localPosition(), glm::vec3(7.0f, 8.0f, 3.0f));
    EXPECT_FLOAT_EQ(TransformExtend::GetLocalPosX(t), 7.0f);
    EXPECT_FLOAT_EQ(TransformExtend::GetPosX(t), 17.0f);
    // The untouched local z of 3 plus the parent's 5.
    EXPECT_FLOAT_EQ(TransformExtend::GetPosZ(t), 8.0f);
}

TEST_F(TransformExtendTest, WorldSetterWithTwoCoordinatesPutsZAtZero) {
    engine::Transform& t = Child();
    TransformExtend::SetPosition(t, 1.0f, 2.0f);
    EXPECT_EQ(t.position(), glm::vec3(1.0f, 2.0f, 0.0f));
    // World minus parent: 1 - 10 = -9 and 0 - 5 = -5.
    EXPECT_EQ(t.localPosition(), glm::vec3(-9.0f, 2.0f, -5.0f));
}

TEST_F(TransformExtendTest, ResetPutsLocalPlacementBack) {
    engine::Transform& t = Child();
    TransformExtend::SetLocalPosition(t, {1.0f, 2.0f, 3.0f});
    TransformExtend::SetLocalRotation(t, {0.0f, 90.0f, 0.0f});
    t.SetLocalScale(glm::vec3(3.0f));
    TransformExtend::ResetTranform(t);
    EXPECT_EQ(t.localPosition(), glm::vec3(0.0f));
    EXPECT_EQ(t.localScale(), glm::vec3(1.0f));
    EXPECT_NEAR(glm::length(t.localEulerAngles()), 0.0f, 1e-4f);
}

TEST_F(TransformExtendTest, SetAlphaKeepsColourAndAnswersIt) {
    const glm::vec4 color(0.2f, 0.4f, 0.6f, 1.0f);
    EXPECT_EQ(ColorExtend::SetAlpha(color, 0.25f), glm::vec4(0.2f, 0.4f, 0.6f, 0.25f));
    EXPECT_EQ(ColorExtend::SetAlpha(color, -1.0f).a, 1.0f);
    EXPECT_EQ(ColorExtend::SetAlpha(color, -1).a, 1.0f);
    // The whole-number form counts in 255ths, 51 / 255 = 0.2, while the float form takes the alpha
    // as it is. The argument's type picks the scale.
    EXPECT_FLOAT_EQ(ColorExtend::SetAlpha(color, 51).a, 0.2f);
}

TEST_F(TransformExtendTest, LocalRotationWrapsZAbove180) {
    engine::Transform& t = Child();
    t.SetLocalEulerAngles({0.0f, 0.0f, 270.0f});
    // 270 - 360 = -90. Exactly 180 is not wrapped, as the next check shows.
    EXPECT_NEAR(TransformExtend::GetLocalRotation(t).z, -90.0f, 1e-3f);
    t.SetLocalEulerAngles({0.0f, 0.0f, 180.0f});
    EXPECT_NEAR(TransformExtend::GetLocalRotation(t).z, 180.0f, 1e-3f);
    TransformExtend::SetScale(t, 2.0f);
    EXPECT_EQ(t.localScale(), glm::vec3(2.0f));
}

TEST_F(TransformExtendTest, ScalePulseGoesOutAndBackAndRestartsFromWhereItIs) {
    engine::Transform& t = Child();
    TransformExtend::DoScale(&t);
    // Just past the peak, hence the looser tolerance; the next wait ends at 0.251 s, when the
    // pulse is back at 1.
    RunSeconds(0.0875 + 0.001);
    EXPECT_NEAR(t.localScale().x, 1.05f, 2e-3f);
    RunSeconds(0.1625);
    EXPECT_NEAR(t.localScale().x, 1.0f, 1e-4f);
    TransformExtend::DoScale(&t, 1.0f, 1.2f, 0.25f);
    RunFrames(3);
    const float midway = t.localScale().x;
    TransformExtend::DoScale(&t, 1.0f, 1.2f, 0.25f);
    // No frame has run since the restart, so a jump back to 1 would show here.
    EXPECT_EQ(t.localScale().x, midway);
    RunSeconds(0.3);
    EXPECT_NEAR(t.localScale().x, 1.0f, 1e-4f);
}

TEST_F(TransformExtendTest, EndlessTurnNeverReportsAndTwoTurnsReportOnce) {
    engine::Transform& t = Child();
    int done = 0;
    TransformExtend::DoRotate(&t, 0.1f, -1, [&done] { ++done; });
    RunSeconds(1.0);
    EXPECT_EQ(done, 0);
    // Takes over from the endless turn, which would otherwise keep the angle from resting at 0.
    TransformExtend::DoRotate(&t, 0.1f, 2, [&done] { ++done; }, true);
    RunSeconds(0.5);
    EXPECT_EQ(done, 1);
    EXPECT_NEAR(TransformExtend::GetLocalRotation(t).z, 0.0f, 1e-2f);
}

TEST_F(TransformExtendTest, ComponentGetAddsOnlyWhenMissing) {
    engine::GameObject* object = engine::GameObject::Create("Toast");
    UIToast* added = ComponentExtend::Get<UIToast>(*object);
    EXPECT_EQ(ComponentExtend::Get<UIToast>(*object), added);
    EXPECT_EQ(object->componentCount(), 1u);
}
}  // namespace
