/*
 * Checks the small helpers behind interface motion and sprite sizing: animator triggers and
 * parameters, curves, draw modes and vector products. Most cases call a helper on a fresh object
 * and compare the result with a value worked out by hand. The tiled sprite case goes further and
 * passes the sized sprite through a camera and a render queue, since the repeat and the flip meet
 * in the queue's texture transform.
 */
#include "UiTest.h"

#include "platform/engine/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderQueue.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "ui/AnimatorExtend.h"
#include "ui/SpriteSizeExtend.h"
#include "ui/ValueCurve.h"
#include "ui/VectorExtend.h"

#include <cmath>
#include <limits>

namespace {

using MotionExtensionsTest = UiTest;

TEST_F(MotionExtensionsTest, TriggerFiresByTheStateNameOnlyOnAShownAnimator) {
    engine::GameObject* row = engine::GameObject::Create("Row");
    engine::GameObject* cell = engine::GameObject::Create("Cell");
    // The cell sits under a row so that the animator can be hidden through its parent while its
    // own object stays switched on.
    cell->transform().SetParent(&row->transform());
    auto* animator = cell->AddComponent<engine::Animator>();
    AnimatorExtend::SetTrigger(animator, AnimatorBase::Highlighted);
    EXPECT_TRUE(animator->TakeTrigger("Highlighted"));
    // Taking a trigger consumes it, so a second take finds nothing.
    EXPECT_FALSE(animator->TakeTrigger("Highlighted"));

    row->SetActive(false);
    AnimatorExtend::SetTrigger(animator, AnimatorBase::Pressed);
    EXPECT_FALSE(animator->IsTriggerSet("Pressed"));
    // The hidden animator did not record the Pressed request at all; the last trigger is still the
    // earlier one.
    EXPECT_EQ(animator->lastTrigger(), "Highlighted");
    // A null animator is accepted and ignored.
    AnimatorExtend::SetTrigger(nullptr, AnimatorBase::Normal);
    EXPECT_EQ(AnimatorBaseName(AnimatorBase::Disabled), "Disabled");

    animator->SetBool("Run", true);
    animator->SetFloat("Speed", 2.5f);
    // Instantiating carries the parameter values over to the copy. Names that were never set read
    // as false and 0.
    auto* copy = engine::GameObject::Instantiate(*cell)->GetComponent<engine::Animator>();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->GetBool("Run"));
    EXPECT_EQ(copy->GetFloat("Speed"), 2.5f);
    EXPECT_FALSE(copy->GetBool("Jump"));
    EXPECT_EQ(copy->GetFloat("Height"), 0.0f);
}

TEST_F(MotionExtensionsTest, CurveHoldsItsEndsAndBendsBetweenKeys) {
    const engine::AnimationCurve ease = engine::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.5f);
    // The slow start keeps the curve below the straight line at a quarter of the way, although
    // both meet at the middle.
    EXPECT_LT(ease.Evaluate(0.25f), 0.25f);
    EXPECT_FLOAT_EQ(ease.Evaluate(-3.0f), 0.0f);
    EXPECT_FLOAT_EQ(ease.Evaluate(7.0f), 1.0f);
    // NaN falls outside every comparison, so it needs a defined answer: the value of the first
    // key.
    EXPECT_FLOAT_EQ(ease.Evaluate(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    // From 2 at time 0 to 6 at time 2 the line rises by 2 per unit, so time 0.5 gives 2 + 1 = 3.
    EXPECT_NEAR(engine::AnimationCurve::Linear(0.0f, 2.0f, 2.0f, 6.0f).Evaluate(0.5f), 3.0f, 1e-5f);
    EXPECT_EQ(engine::AnimationCurve().Evaluate(0.3f), 0.0f);
    // Keys added out of order are evaluated in time order.
    engine::AnimationCurve steps;
    steps.AddKey(1.0f, 4.0f);
    steps.AddKey(0.0f, 2.0f);
    EXPECT_EQ(steps.keys().front().time, 0.0f);
    EXPECT_FLOAT_EQ(steps.Evaluate(0.5f), 3.0f);

    // GetValue maps the curve onto the range: 10 + 0.5 * (20 - 10) = 15. Times beyond the ends
    // hold the end values.
    ValueCurve value{engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f), 10.0f, 20.0f};
    EXPECT_FLOAT_EQ(value.GetValue(0.5f), 15.0f);
    EXPECT_FLOAT_EQ(value.GetValue(1.5f), value.GetValue(1.0f));
    EXPECT_FLOAT_EQ(value.GetValue(-1.0f), 10.0f);
    EXPECT_FLOAT_EQ(value.Evaluate(1.5f), 1.0f);
    // Without a curve Evaluate gives 0, so GetValue stays at the lower bound of 3.
    const ValueCurve none{std::nullopt, 3.0f, 9.0f};
    EXPECT_EQ(none.GetValue(0.7f), 3.0f);
    EXPECT_EQ(none.Evaluate(0.7f), 0.0f);
}

TEST_F(MotionExtensionsTest, SizingSwitchesTheDrawModeAsNeeded) {
    using Mode = engine::SpriteDrawMode;
    struct Case {
        Mode before;
        int axis;  // 0 both, 1 x, 2 y
        Mode after;
    };
    // Sizing both axes ends in Sliced whatever the mode was. Sizing one axis turns Simple into
    // Tiled and leaves Sliced and Tiled as they are.
    const Case cases[] = {{Mode::Simple, 0, Mode::Sliced}, {Mode::Tiled, 0, Mode::Sliced},
                          {Mode::Sliced, 0, Mode::Sliced}, {Mode::Simple, 1, Mode::Tiled},
                          {Mode::Sliced, 1, Mode::Sliced}, {Mode::Tiled, 2, Mode::Tiled},
                          {Mode::Simple, 2, Mode::Tiled}};
    for (const Case& c : cases) {
        // 200 x 100 pixels at 100 per unit: drawn 2 x 1 until sized.
        engine::SpriteRenderer sprite(std::make_shared<engine::Texture>(200, 100));
        sprite.drawMode = c.before;
        if (c.axis == 0) SpriteSizeExtend::SetSize(sprite, 3.0f, 4.0f);
        if (c.axis == 1) SpriteSizeExtend::SetSizeX(sprite, 6.0f);
        if (c.axis == 2) SpriteSizeExtend::SetSizeY(sprite, 3.0f);
        SCOPED_TRACE(c.axis);
        EXPECT_EQ(sprite.drawMode, c.after);
        // The axis that is not set keeps its natural size: width 6 alone gives 6 x 1, and height 3
        // alone gives 2 x 3.
        const glm::vec2 expected = c.axis == 0 ? glm::vec2(3, 4) : c.axis == 1 ? glm::vec2(6, 1) : glm::vec2(2, 3);
        EXPECT_EQ(sprite.drawSize(), expected);
    }
    // A tiled sprite repeats its picture over the drawn size; others stretch it.
    engine::SpriteRenderer road(std::make_shared<engine::Texture>(200, 100));
    SpriteSizeExtend::SetSizeX(road, 6.0f);
    // The picture is 2 units wide, so a width of 6 repeats it three times; the height still fits
    // once.
    EXPECT_EQ(road.tileRepeat(), glm::vec2(3.0f, 1.0f));
    SpriteSizeExtend::SetSize(road, 6.0f, 2.0f);
    // Sizing both axes switched the sprite to Sliced, so it is no longer repeated despite its
    // larger size.
    EXPECT_EQ(road.tileRepeat(), glm::vec2(1.0f));
}

TEST_F(MotionExtensionsTest, TiledSpriteIsDrawnRepeatingAndStillFlips) {
    auto* camera = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
    auto* sprite = engine::GameObject::Create("Strip")->AddComponent<engine::SpriteRenderer>(
        std::make_shared<engine::Texture>(100, 100));
    // Moved away from the camera at the origin, so that it lies in view and reaches the queue.
    sprite->transform().SetPosition({0.0f, 0.0f, 10.0f});
    SpriteSizeExtend::SetSizeX(*sprite, 3.0f);
    engine::RenderQueue queue;
    queue.Build(*camera);
    ASSERT_EQ(queue.transparent().size(), 1u);
    // The first two numbers scale the texture coordinates and the last two offset them. A picture
    // 1 unit wide drawn 3 wide repeats three times.
    EXPECT_EQ(queue.transparent()[0].uvTransform, glm::vec4(3.0f, 1.0f, 0.0f, 0.0f));
    sprite->flipX = true;
    queue.Build(*camera);
    // Flipping negates the scale and offsets it by the same amount: u runs from 3 down to 0 and
    // still covers three repeats.
    EXPECT_EQ(queue.transparent()[0].uvTransform, glm::vec4(-3.0f, 1.0f, 3.0f, 0.0f));
}

TEST_F(MotionExtensionsTest, ProductsAreComponentWise) {
    EXPECT_EQ(VectorExtend::Multi(glm::vec3(1, 2, 3), glm::vec3(4, 5, -6)), glm::vec3(4, 10, -18));
    // The factors may also be given one by one: 1 * 2, 2 * 0 and 3 * 1.
    EXPECT_EQ(VectorExtend::Multi(glm::vec3(1, 2, 3), 2, 0, 1), glm::vec3(2, 0, 3));
    EXPECT_EQ(VectorExtend::Multi(glm::vec2(3, 4), glm::vec2(0.5f, 2)), glm::vec2(1.5f, 8));
}

}  // namespace
