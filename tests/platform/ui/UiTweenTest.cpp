/*
 * Runs UI tweens through fixed numbers of frames and checks the objects they drive. A tween starts
 * from a static call on UiTween, takes its options by chaining, and then advances as RunFrames
 * steps the engine. The expected values assume about 60 frames a second, so 30 frames cover half
 * of a one-second tween.
 */
#include "UiKit.h"
#include "platform/engine/Time.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTween.h"

#include <glm/glm.hpp>

namespace {

using engine::RectTransform;
using engine::TweenManager;
using engine::UiTween;
using uikit::UiKitTest;
using UiTweenTest = UiKitTest;

TEST_F(UiTweenTest, ZeroLengthTweenCompletesAtTheNextUpdateNotInTheCall) {
    RectTransform* rt = Rect("Panel", {100, 100}, {300, 0});
    bool done = false;
    UiTween::AnchorPos(*rt, {0, 0}, 0.0f).OnComplete([&done] { done = true; });
    EXPECT_FALSE(done);
    EXPECT_EQ(rt->anchoredPosition(), glm::vec2(300, 0));
    RunFrames(1);
    EXPECT_TRUE(done);
    EXPECT_EQ(rt->anchoredPosition(), glm::vec2(0, 0));
}

// Twenty frames are about 0.33 s, longer than both 0.25 s tweens. The fade finishes because it
// ignores the time scale, while the scale tween gets no scaled time and leaves the object at 1.
TEST_F(UiTweenTest, UnscaledTweensRunWhileTheGameIsFrozen) {
    RectTransform* rt = Rect("Panel", {100, 100});
    auto* group = rt->gameObject().AddComponent<engine::CanvasGroup>();
    engine::Time::SetTimeScale(0.0f);
    UiTween::Fade(*group, 0.0f, 0.25f).SetUnscaled();
    UiTween::Scale(rt->gameObject(), 2.0f, 0.25f);
    RunFrames(20);
    EXPECT_EQ(group->alpha, 0.0f);
    EXPECT_EQ(rt->transform().localScale(), glm::vec3(1.0f));
}

// Both tweens are half done after 30 frames. The plain Kill leaves A near 50 and skips its
// callback; the second argument sends B to exactly 100 and runs its callback, hence one
// completion.
TEST_F(UiTweenTest, KillStopsWhereItIsAndCompleteJumpsToTheEnd) {
    RectTransform* a = Rect("A", {100, 100});
    RectTransform* b = Rect("B", {100, 100});
    int completions = 0;
    UiTween::AnchorPos(*a, {100, 0}, 1.0f).SetEase(engine::Ease::Linear).OnComplete([&] { ++completions; });
    UiTween::AnchorPos(*b, {100, 0}, 1.0f).SetEase(engine::Ease::Linear).OnComplete([&] { ++completions; });
    RunFrames(30);
    TweenManager::Kill(&a->gameObject());
    TweenManager::Kill(&b->gameObject(), true);
    EXPECT_NEAR(a->anchoredPosition().x, 50.0f, 2.0f);
    EXPECT_EQ(b->anchoredPosition().x, 100.0f);
    EXPECT_EQ(completions, 1);
}

TEST_F(UiTweenTest, ShakeMovesAroundAndPutsThePositionBack) {
    RectTransform* rt = Rect("Screen", {100, 100}, {10, 20});
    const glm::vec3 start = rt->transform().localPosition();
    float furthest = 0.0f;
    UiTween::ShakePosition(rt->gameObject(), 0.5f, 30.0f).OnUpdate([&] {
        furthest = std::max(furthest, glm::length(rt->transform().localPosition() - start));
    });
    // Forty frames outlast the 0.5 s shake, so the last comparison sees the restored position,
    // which must match exactly and not just nearly.
    RunFrames(40);
    EXPECT_GT(furthest, 10.0f);
    EXPECT_LE(furthest, 30.0f + 1e-3f);
    EXPECT_EQ(rt->transform().localPosition(), start);
}

TEST_F(UiTweenTest, ShortestRotationAndVirtualFloat) {
    RectTransform* rt = Rect("Dial", {100, 100});
    rt->transform().SetLocalEulerAngles({0, 0, 350});
    UiTween::Rotate(rt->gameObject(), {0, 0, 10}, 0.2f).SetEase(engine::Ease::Linear);
    RunFrames(6);
    // Halfway the short way round is 0, not 180.
    const float z = rt->transform().eulerAngles().z;
    EXPECT_TRUE(z < 5.0f || z > 355.0f) << z;
    std::vector<float> seen;
    UiTween::Virtual(0.0f, 1.0f, 0.1f, [&seen](float v) { seen.push_back(v); }).SetEase(engine::Ease::Linear);
    RunFrames(10);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 1.0f);
}

TEST_F(UiTweenTest, TextRevealScramblesTheUnrevealedPart) {
    RectTransform* rt = Rect("Label", {400, 100});
    auto* text = rt->gameObject().AddComponent<engine::Text>();
    UiTween::TextReveal(*text, "12345", 0.5f, engine::ScrambleMode::Uppercase);
    RunFrames(16);
    ASSERT_EQ(text->text.size(), 5u);
    EXPECT_EQ(text->text.substr(0, 2), "12");
    // The check starts at index 3 because the character at index 2 may be on the border between
    // revealed and scrambled at this frame.
    for (char c : text->text.substr(3)) EXPECT_TRUE(c >= 'A' && c <= 'Z') << text->text;
    RunFrames(20);
    EXPECT_EQ(text->text, "12345");
}

}  // namespace
