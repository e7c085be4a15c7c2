/*
 * Drives UIAnimation elements under a root canvas by running frames, and checks their status,
 * position, alpha and the order of their callbacks. Show and Hide move an element through the
 * UIAnimStatus values, register it in the static UIManager lists by its navigation type, and are
 * refused or put off while certain other animations run. Most tests note callbacks by name in one
 * shared list, so a single comparison proves both which ones ran and in what order. The later
 * tests cover the static tween helpers, and popups and the in-game overlay that show themselves
 * through an animation on their own object.
 */
#include "UiTest.h"

#include "platform/engine/Time.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "ui/PopupBase.h"
#include "ui/UIAnimation.h"
#include "ui/UIInGame.h"

namespace {

using Nav = UIAnimation::NavigationType;
using Type = UIAnimation::Type;
using Pos = UIAnimation::MovePosition;

// Elements are added under the root from UiRootTest unless a parent is given. What a test does not
// set, such as the kind and time of the animation, stays at the component's defaults.
class UIAnimationTest : public UiRootTest {
protected:
    UIAnimation& AddElement(const char* name, Nav navigation, engine::RectTransform* parent = nullptr) {
        engine::RectTransform* rect = engine::RectTransform::Create(name, parent ? parent : root);
        // The edge positions expected in the tests are worked out from this 400 x 300 size.
        rect->SetSizeDelta({400.0f, 300.0f});
        auto* element = rect->gameObject().AddComponent<UIAnimation>();
        element->navigation = navigation;
        return *element;
    }
    std::vector<std::string> calls;
    // The name is copied into the callback, so it may run long after the call that made it. The
    // list belongs to the fixture and grows in call order.
    UIAnimation::Callback Note(std::string what) {
        return [this, what] { calls.push_back(what); };
    }
    // Frames until the element has settled, at most two seconds.
    bool Settle(const UIAnimation& element) {
        // False means the element was still animating after the last frame, so callers assert on
        // it before they check the end state.
        return RunUntil([&element] { return !element.IsAnimation(); }, 120);
    }
};

// Counts how often the data is filled. The base is a template over the popup's own type, which
// lets the tests ask TestPopup for its status without an object.
class TestPopup : public PopupBase<TestPopup> {
public:
    int fills = 0;
    void InitData() override {}
    void FillData() override { ++fills; }
};

TEST_F(UIAnimationTest, FadeInRunsInRealTimeAndCallsStartThenCompleted) {
    UIAnimation& element = AddElement("Home", Nav::Screen);
    element.GetLayoutRect()->SetAnchoredPosition({120.0f, 40.0f});
    element.gameObject().SetActive(false);
    // With game time stopped, the fade can finish only if it runs on real time.
    engine::Time::SetTimeScale(0.0f);
    element.Show(Note("start"), Note("completed"));
    EXPECT_TRUE(element.gameObject().activeSelf());
    EXPECT_EQ(element.status, UIAnimStatus::IsAnimationShow);
    // Checked before any frame has run: the alpha drops inside Show, so the element is not seen at
    // full strength first.
    EXPECT_EQ(element.alphaGroup()->alpha, 0.0f);
    RunFrames(2);
    // Put back at rest before the fade starts.
    EXPECT_EQ(element.GetLayoutRect()->anchoredPosition(), glm::vec2(0.0f));
    EXPECT_EQ(calls, (std::vector<std::string>{"start"}));
    RunSeconds(0.3);
    EXPECT_EQ(element.status, UIAnimStatus::IsShow);
    EXPECT_EQ(element.alphaGroup()->alpha, 1.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "completed"}));
}

TEST_F(UIAnimationTest, SlideStartsFromTheScreenEdgeAndEndsAtRest) {
    UIAnimation& element = AddElement("Shop", Nav::Popup);
    element.animationIn = Type::SlideIn;
    element.startPos = Pos::LeftScreenEdge;
    element.endPos = Pos::RightScreenEdge;
    element.Show();
    // 1080 / 2 + 400 x 0.5 to the left.
    EXPECT_EQ(element.GetLayoutRect()->anchoredPosition(), glm::vec2(-740.0f, 0.0f));
    ASSERT_TRUE(Settle(element));
    EXPECT_EQ(element.GetLayoutRect()->anchoredPosition(), glm::vec2(0.0f));
    element.animationOut = Type::SlideOut;
    element.Hide();
    ASSERT_TRUE(Settle(element));
    // The mirror of the way in: 1080 / 2 + 400 x 0.5 = 740 to the right.
    EXPECT_EQ(element.GetLayoutRect()->anchoredPosition(), glm::vec2(740.0f, 0.0f));
    // Played back, the slide comes in from the side it left to.
    element.Show(nullptr, nullptr, true);
    EXPECT_EQ(element.GetLayoutRect()->anchoredPosition(), glm::vec2(740.0f, 0.0f));
}

TEST_F(UIAnimationTest, EdgePositionsOfTheRootCanvas) {
    UIAnimation& element = AddElement("Panel", Nav::None);
    // An off-centre pivot gives each axis its own share of the size: none of the width, all of the
    // height. A centred one would give 740 and 1110 instead of 540 and 1260.
    element.GetLayoutRect()->SetPivot({0.0f, 1.0f});
    struct Case {
        Pos position;
        glm::vec2 expected;
    };
    // X = 540 + 400 x 0, Y = 960 + 300 x 1.
    const Case cases[] = {{Pos::ParentPosition, {0, 0}}, {Pos::LocalPosition, {0, 0}},   {Pos::TopScreenEdge, {0, 1260}},
                          {Pos::RightScreenEdge, {540, 0}}, {Pos::BottomScreenEdge, {0, -1260}}, {Pos::LeftScreenEdge, {-540, 0}}};
    for (const Case& c : cases) EXPECT_EQ(element.GetPosition(c.position), c.expected) << static_cast<int>(c.position);
    // A value outside the enum falls back to zero and leaves a log line.
    EXPECT_EQ(element.GetPosition(static_cast<Pos>(9)), glm::vec2(0.0f));
    EXPECT_TRUE(HasLogContaining("went to the default setting"));
}

// While one screen animates, a further Show is dropped, not queued, whether it comes from the same
// screen or another. The dropped call's callbacks are lost with it.
TEST_F(UIAnimationTest, SecondShowOfAnAnimatingScreenIsDroppedWithItsCallbacks) {
    UIAnimation& home = AddElement("Home", Nav::Screen);
    UIAnimation& songs = AddElement("Songs", Nav::Screen);
    home.Show(nullptr, Note("first"));
    home.Show(nullptr, Note("second"));
    songs.Show(nullptr, Note("other screen"));
    ASSERT_TRUE(Settle(home));
    // A few more frames, so that a call wrongly kept for later would have the chance to run.
    RunFrames(5);
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    EXPECT_EQ(songs.status, UIAnimStatus::IsHide);
}

// Unlike screens, popups do not block one another: the second starts at once while the first is
// still on its way out.
TEST_F(UIAnimationTest, PopupWaitsForNothingWhileAnotherSlidesOut) {
    UIAnimation& a = AddElement("A", Nav::Popup);
    UIAnimation& b = AddElement("B", Nav::Popup);
    a.Show();
    ASSERT_TRUE(Settle(a));
    a.Hide();
    b.Show(nullptr, Note("b shown"));
    EXPECT_EQ(b.status, UIAnimStatus::IsAnimationShow);
    ASSERT_TRUE(Settle(b));
    EXPECT_EQ(calls, (std::vector<std::string>{"b shown"}));
}

TEST_F(UIAnimationTest, ShowOnShownAndHideOnHiddenCallNothing) {
    UIAnimation& element = AddElement("Home", Nav::Screen);
    // The element has not been shown yet, so there is nothing to hide and the callback is not
    // called.
    element.Hide(Note("hide"));
    element.Show();
    ASSERT_TRUE(Settle(element));
    element.Show(Note("start"), Note("completed"));
    RunFrames(30);
    EXPECT_TRUE(calls.empty());
}

// A Hide during the show is kept until the show is done. The order is then the show's completed
// callback, the hide's own callback, and last the one stored by Show. The hide's callback runs
// while the object is still active; it is switched off only afterwards.
TEST_F(UIAnimationTest, HideDuringShowWaitsAndRunsAfterTheShowsCallback) {
    UIAnimation& element = AddElement("Popup", Nav::Popup);
    element.Show(nullptr, Note("shown"), Note("stored"), true);
    // The active flag is read when the callback runs, not when it is made, which is what tells the
    // two outcomes apart.
    element.Hide([this, &element] { calls.push_back(element.gameObject().activeSelf() ? "hidden, active" : "inactive"); });
    RunSeconds(1.0);
    EXPECT_EQ(calls, (std::vector<std::string>{"shown", "hidden, active", "stored"}));
    EXPECT_FALSE(element.gameObject().activeSelf());
    EXPECT_EQ(element.status, UIAnimStatus::IsHide);
}

// A callback stored by one Show serves that showing only. The second Show passes none, so the
// second Hide must not call the old one again.
TEST_F(UIAnimationTest, ThreeArgumentShowClearsStoredOnHide) {
    UIAnimation& element = AddElement("Popup", Nav::Popup);
    element.Show(nullptr, nullptr, Note("stored"), true);
    element.Hide();
    RunSeconds(1.0);
    element.Show(nullptr, nullptr);
    element.Hide();
    RunSeconds(1.0);
    EXPECT_EQ(calls, (std::vector<std::string>{"stored"}));
}

TEST_F(UIAnimationTest, HideAtEndOffKeepsObjectActive) {
    UIAnimation& element = AddElement("Menu", Nav::Menu);
    element.hideAtEnd = false;
    element.Show();
    // Comes while the show is running, so it waits its turn; the second that follows is long
    // enough for both.
    element.Hide();
    RunSeconds(1.0);
    EXPECT_EQ(element.status, UIAnimStatus::IsHide);
    EXPECT_TRUE(element.gameObject().activeSelf());
}

// The parent counts as shown only when the slowest child that plays with it has finished. A child
// with dontPlayWithParent is neither started nor waited for.
TEST_F(UIAnimationTest, ChildrenFollowTheParentAndItIsShownWithTheLast) {
    UIAnimation& parent = AddElement("Screen", Nav::Screen);
    std::vector<UIAnimation*> children;
    for (const char* name : {"A", "B", "C"}) children.push_back(&AddElement(name, Nav::None, parent.GetLayoutRect()));
    // With 0.5 s of its own and still running at 0.6 s, this child cannot have begun at the moment
    // of the parent's Show.
    children[2]->timeAnimationIn = 0.5f;
    UIAnimation& alone = AddElement("Alone", Nav::None, parent.GetLayoutRect());
    alone.dontPlayWithParent = true;
    parent.Show();
    RunSeconds(0.6);
    // Parent done, the first children too, the slow last one still fading.
    EXPECT_EQ(children[0]->status, UIAnimStatus::IsShow);
    EXPECT_EQ(parent.status, UIAnimStatus::IsAnimationShow);
    ASSERT_TRUE(Settle(parent));
    EXPECT_EQ(children[2]->status, UIAnimStatus::IsShow);
    EXPECT_EQ(alone.status, UIAnimStatus::IsHide);
}

// With Type::None both calls finish before they return: status and callbacks are checked without
// running a frame. As no screen is left animating, the next one may start straight away.
TEST_F(UIAnimationTest, NoAnimationIsAnInstantChangeSoNavigationNeverBlocks) {
    UIAnimation& still = AddElement("Still", Nav::Screen);
    still.animationIn = Type::None;
    still.animationOut = Type::None;
    still.Show(Note("start"), Note("shown"));
    EXPECT_EQ(still.status, UIAnimStatus::IsShow);
    still.Hide(Note("hidden"));
    EXPECT_EQ(still.status, UIAnimStatus::IsHide);
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "shown", "hidden"}));
    UIAnimation& next = AddElement("Next", Nav::Screen);
    next.Show();
    EXPECT_EQ(next.status, UIAnimStatus::IsAnimationShow);
}

// The parent waits for its children, so one destroyed halfway could hold it in IsAnimationShow and
// block other screens for good. The test proves that the parent still arrives, calls back once and
// lets another screen start.
TEST_F(UIAnimationTest, ChildThatNeverCompletesStillLetsTheParentArrive) {
    UIAnimation& parent = AddElement("Screen", Nav::Screen);
    UIAnimation& child = AddElement("Child", Nav::None, parent.GetLayoutRect());
    parent.Show(nullptr, Note("arrived"));
    RunSeconds(0.3);
    // By now the parent is held up by the child, which makes this the moment to destroy it.
    ASSERT_EQ(parent.status, UIAnimStatus::IsAnimationShow);
    engine::Object::Destroy(&child.gameObject());
    RunSeconds(1.5);
    EXPECT_EQ(parent.status, UIAnimStatus::IsShow);
    EXPECT_EQ(calls, (std::vector<std::string>{"arrived"}));
    UIAnimation& other = AddElement("Other", Nav::Screen);
    other.Show();
    EXPECT_EQ(other.status, UIAnimStatus::IsAnimationShow);
}

TEST_F(UIAnimationTest, DestroyedRegistryEntriesAreSkipped) {
    UIAnimation& gone = AddElement("Gone", Nav::Screen);
    gone.Show();
    engine::Object::DestroyImmediate(&gone.gameObject());
    // The list keeps its entry after the object is destroyed, so code that walks the list has to
    // skip dead handles.
    ASSERT_EQ(UIManager::ScreenList.size(), 1u);
    UIAnimation& next = AddElement("Next", Nav::Screen);
    next.Show();
    EXPECT_EQ(next.status, UIAnimStatus::IsAnimationShow);
    bool done = false;
    // Has to reach its callback although one entry is dead and the other is in the middle of its
    // show.
    UIManager::ResetAllUIAnimaion([&done] { done = true; });
    RunSeconds(0.6);
    EXPECT_TRUE(done);
}

// Without the manager nothing can play, so the status stays IsHide and no callback runs. The
// callback for the hide is stored all the same, which means it is taken before the missing root
// ends the call.
TEST_F(UIAnimationTest, WithoutRootShowAndHideDoNothingButOnHideIsKept) {
    engine::Object::DestroyImmediate(&manager->gameObject());
    engine::GameObject* object = engine::GameObject::Create("Loose");
    auto* element = object->AddComponent<UIAnimation>();
    element->Show(nullptr, Note("shown"), Note("stored"), true);
    RunFrames(30);
    EXPECT_EQ(element->status, UIAnimStatus::IsHide);
    EXPECT_TRUE(element->hasStoredOnHide());
    EXPECT_TRUE(calls.empty());
}

// An element enters its list at its first play, not when it is created: Home is made first but
// Result is shown first. Navigation picks the list, with the toast going to OtherList.
TEST_F(UIAnimationTest, PlayRegistersByNavigationOnceInFirstPlayOrder) {
    UIAnimation& home = AddElement("Home", Nav::Screen);
    UIAnimation& shop = AddElement("Shop", Nav::Popup);
    UIAnimation& result = AddElement("Result", Nav::Screen);
    UIAnimation& toast = AddElement("Toast", Nav::Toast);
    result.Show();
    // A screen shown while another animates is dropped, so each one needs time to finish.
    RunSeconds(0.5);
    home.Show();
    RunSeconds(0.5);
    home.Hide();
    shop.Show();
    toast.Show();
    RunSeconds(0.5);
    using List = std::vector<engine::Handle<UIAnimation>>;
    EXPECT_EQ(UIManager::ScreenList, (List{&result, &home}));
    EXPECT_EQ(UIManager::PopupList, (List{&shop}));
    EXPECT_EQ(UIManager::OtherList, (List{&toast}));
    // Hiding does not clear it: Home is on its way out or gone and still the current screen.
    EXPECT_EQ(UIManager::CurScreen, engine::Handle<UIAnimation>(&home));
    EXPECT_EQ(UIManager::CurPopup, engine::Handle<UIAnimation>(&shop));
}

TEST_F(UIAnimationTest, StatusChangesAreAnnouncedOnce) {
    UIAnimation& element = AddElement("Home", Nav::Screen);
    std::vector<UIAnimStatus> heard;
    element.OnStatusChanged.AddForever([&heard](UIAnimStatus status) { heard.push_back(status); });
    element.Show();
    ASSERT_TRUE(Settle(element));
    // Sets the status the element already has, so nothing more may be heard.
    element.SetStatus(UIAnimStatus::IsShow);
    EXPECT_EQ(heard, (std::vector<UIAnimStatus>{UIAnimStatus::IsAnimationShow, UIAnimStatus::IsShow}));
}

// The opposite of Show and Hide, which run in real time: these helpers stand still when the time
// scale is 0.
TEST_F(UIAnimationTest, StaticTweensRunInGameTime) {
    UIAnimation& element = AddElement("Score", Nav::None);
    engine::GameObject* target = &element.gameObject();
    UIAnimation::DoScale(target, 1.2f, 0.25f, 0.0f);
    RunSeconds(0.09);
    // The peak is reached within 0.09 s of the 0.25 s pulse, and the rest is the way back to 1.
    EXPECT_NEAR(target->transform().localScale().x, 1.2f, 1e-4f);
    RunSeconds(0.3);
    EXPECT_NEAR(target->transform().localScale().x, 1.0f, 1e-4f);
    engine::Time::SetTimeScale(0.0f);
    UIAnimation::DoMoveZ(target, 0.0f, -100.0f);
    RunFrames(60);
    EXPECT_EQ(target->transform().localPosition().z, 0.0f);
    // A null target is reported as an error and does nothing else.
    UIAnimation::DoScale(nullptr);
    EXPECT_FALSE(errorLines.empty());
}

TEST_F(UIAnimationTest, DoNumberCountTimeDependsOnTheEndValueOnly) {
    struct Case {
        int from, to;
        float seconds;
    };
    // 40 to 50 takes the same 0.5 s as 0 to 50, though it counts only ten steps, because the time
    // is chosen by the end value alone.
    const Case cases[] = {{0, 50, 0.5f}, {0, 10, 0.25f}, {0, 1000, 1.5f}, {40, 50, 0.5f}};
    auto* text = engine::RectTransform::Create("Score", root)->gameObject().AddComponent<engine::Text>();
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(UIAnimation::NumberTime(c.to), c.seconds);
        bool done = false;
        UIAnimation::DoNumber(text, c.from, c.to, "+{0}", [&done] { done = true; });
        // The first number is put in at once and without the format, so it reads 0 and not +0.
        EXPECT_EQ(text->text, std::to_string(c.from));
        // Looks 0.05 s before and 0.05 s after the expected end. For 0.25 s that is not done at
        // 0.2 and done at 0.3.
        RunSeconds(c.seconds - 0.05);
        EXPECT_FALSE(done);
        RunSeconds(0.1);
        EXPECT_TRUE(done);
        EXPECT_EQ(text->text, "+" + std::to_string(c.to));
    }
}

TEST_F(UIAnimationTest, PopupUsesItsOwnAnimationAndFillsBeforeShow) {
    engine::GameObject* object = &engine::RectTransform::Create("Shop", root)->gameObject();
    object->AddComponent<UIAnimation>();
    auto* popup = object->AddComponent<TestPopup>();
    popup->AnimShow();
    // Checked with no frame in between: the data is filled within AnimShow, before the animation
    // has got anywhere.
    EXPECT_EQ(popup->fills, 1);
    RunSeconds(0.5);
    EXPECT_EQ(TestPopup::status(), UIAnimStatus::IsShow);
    popup->AnimHide();
    RunSeconds(0.5);
    EXPECT_EQ(TestPopup::status(), UIAnimStatus::IsHide);
}

// The static questions can be asked before any popup exists, and answer as for a hidden one.
TEST_F(UIAnimationTest, PopupStatusIsHideWithoutInstance) {
    EXPECT_EQ(TestPopup::status(), UIAnimStatus::IsHide);
    EXPECT_FALSE(TestPopup::isAnimation());
}

// The data is filled even when there is no animation to show the popup with; the status then stays
// IsHide.
TEST_F(UIAnimationTest, PopupWithoutAnimationStillFillsAndStaysHidden) {
    auto* popup = engine::GameObject::Create("Shop")->AddComponent<TestPopup>();
    popup->AnimShow();
    EXPECT_EQ(popup->fills, 1);
    EXPECT_EQ(TestPopup::status(), UIAnimStatus::IsHide);
}

TEST_F(UIAnimationTest, InGameOverlayShowsAndHidesThroughItsAnimation) {
    EXPECT_EQ(UIInGame::Status(), UIAnimStatus::IsHide);
    // There is no overlay yet, so this call has nothing to show and must not fail.
    UIInGame::Show();
    engine::GameObject* object = &engine::RectTransform::Create("InGame", root)->gameObject();
    object->AddComponent<UIInGame>();
    // Added after the overlay, which therefore cannot rely on finding it at the moment it is added
    // itself.
    object->AddComponent<UIAnimation>();
    UIInGame::Show();
    RunSeconds(0.5);
    EXPECT_EQ(UIInGame::Status(), UIAnimStatus::IsShow);
    UIInGame::Hide();
    RunSeconds(0.5);
    EXPECT_EQ(UIInGame::Status(), UIAnimStatus::IsHide);
}

}  // namespace
