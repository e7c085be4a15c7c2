/*
 * Drives the toast through its static calls and checks what reaches the panel. A Show call sets
 * the shared status, text and type at once; the frames run afterwards slide the panel in, count
 * its time down and end at IsHide. Since that state is static, it can be read with no toast built
 * or with one that has no panel. A notice counts in game time but loading counts in real time,
 * which the two cases with a time scale of zero tell apart.
 */
#include "UiTest.h"

#include "platform/engine/Time.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "ui/ToastScreen.h"
#include "ui/UIToast.h"

#include <functional>

namespace {

class UIToastTest : public UiRootTest {
protected:
    UIToast& AddToast() {
        UIToast* toast = ToastScreen::Build(*root);
        RunFrames(1);
        return *toast;
    }
    // Seconds of real time until the toast has gone, at most ten.
    double SecondsUntilGone() {
        const double start = engine::Time::unscaledTime();
        // If the toast never goes, the wait ends after 600 frames and the result of about ten
        // seconds fails the caller's comparison.
        RunUntil([] { return UIToast::Status == UIAnimStatus::IsHide; }, 600);
        return engine::Time::unscaledTime() - start;
    }
};

TEST_F(UIToastTest, WithoutInstanceShowsOnlyWarnAndHideDoesNothing) {
    const std::vector<std::function<void()>> shows = {
        [] { UIToast::ShowNotice("n"); }, [] { UIToast::ShowError("e"); }, [] { UIToast::ShowLoading("l", 2.0f); },
        [] { UIToast::ShowUnlock("u"); }};
    for (const auto& show : shows) {
        // Emptied for each call, so the comparison demands exactly one line from every Show.
        logLines.clear();
        show();
        EXPECT_EQ(logLines, (std::vector<std::string>{"[UIToast]  instance NULL"}));
        EXPECT_EQ(UIToast::Status, UIAnimStatus::IsHide);
    }
    logLines.clear();
    UIToast::Hide(true);
    EXPECT_TRUE(logLines.empty());
}

TEST_F(UIToastTest, LongMessagesBreakAtTheFirstPatternFound) {
    struct Case {
        std::string in, out;
    };
    // The limit is 36 characters. The second text has 37 but no mark followed by a space, so it
    // stays whole. In the last, "...! " wins over the earlier "... " and "! ", and both its places
    // break; in the fourth, "... " wins over ". ".
    const Case cases[] = {
        {"Someone send you a gift! Check it right now!", "Someone send you a gift!\nCheck it right now!"},
        {"Video not ready, please try again...!", "Video not ready, please try again...!"},
        {"Short one. Stays.", "Short one. Stays."},
        {"Loading the song... Please wait a little. Thank you", "Loading the song...\nPlease wait a little. Thank you"},
        {"Oops... Don't do that! Touching...! Really now...! ok", "Oops... Don't do that! Touching...!\nReally now...!\nok"},
    };
    for (const Case& c : cases) EXPECT_EQ(UIToast::SplitLines(c.in, 36), c.out);
}

TEST_F(UIToastTest, NoticeGoesAfterThreeAndAnEighthSecondsAndAnErrorAfterFive) {
    struct Case {
        std::function<void()> show;
        double seconds;
    };
    const Case cases[] = {{[] { UIToast::ShowNotice("Hello"); }, 3.125}, {[] { UIToast::ShowError("Broken"); }, 5.125},
                          {[] { UIToast::ShowUnlock("New ball"); }, 5.125}};
    AddToast();
    // One toast serves all three: each wait ends at IsHide, so the next call starts from a hidden
    // panel.
    for (const Case& c : cases) {
        c.show();
        EXPECT_NEAR(SecondsUntilGone(), c.seconds, 0.05);
        EXPECT_EQ(UIToast::CurrentText(), "");
    }
}

TEST_F(UIToastTest, PanelSlidesInOverTheBottomEdgeWithTheMessage) {
    UIToast& toast = AddToast();
    UIToast::ShowNotice("Hello there");
    EXPECT_EQ(UIToast::Status, UIAnimStatus::IsAnimationShow);
    RunSeconds(0.25);
    EXPECT_EQ(UIToast::Status, UIAnimStatus::IsShow);
    EXPECT_EQ(toast.contentTransform->anchoredPosition(), glm::vec2(0.0f));
    EXPECT_EQ(toast.message->text, "Hello there");
    EXPECT_EQ(toast.contents->alpha, 1.0f);
    EXPECT_FALSE(toast.deActive->activeSelf());
}

TEST_F(UIToastTest, NoticeStaysWhileGameTimeIsFrozen) {
    AddToast();
    UIToast::ShowNotice("Hello");
    // Frozen before the first frame, the slide still reaches IsShow, while six seconds, nearly
    // twice a notice's life, use up none of its time.
    engine::Time::SetTimeScale(0.0f);
    RunSeconds(6.0);
    EXPECT_EQ(UIToast::Status, UIAnimStatus::IsShow);
}

TEST_F(UIToastTest, LoadingBlockerRunsOutInRealTimeDuringAPause) {
    UIToast& toast = AddToast();
    engine::Time::SetTimeScale(0.0f);
    UIToast::ShowLoading("");
    EXPECT_TRUE(UIToast::BlockerActive());
    EXPECT_TRUE(toast.deActive->activeSelf());
    RunSeconds(0.5);
    // Nothing shows: only the blocker is up.
    EXPECT_EQ(toast.contents->alpha, 0.0f);
    // The time runs from the ShowLoading call, so 2.625 seconds are left after the first half
    // second.
    EXPECT_NEAR(SecondsUntilGone(), 3.125 - 0.5, 0.05);
    EXPECT_FALSE(UIToast::BlockerActive());
}

TEST_F(UIToastTest, HideEndsLoadingAtNextFrameAndThePanelSoonAfter) {
    AddToast();
    UIToast::ShowLoading("");
    RunSeconds(0.5);
    UIToast::Hide();
    RunFrames(2);
    EXPECT_FALSE(UIToast::BlockerActive());
    RunSeconds(0.15);
    EXPECT_EQ(UIToast::Status, UIAnimStatus::IsHide);
}

TEST_F(UIToastTest, NoticeOverLoadingCrossFadesAndLiftsTheBlocker) {
    UIToast& toast = AddToast();
    UIToast::ShowLoading("Loading", 3.0f);
    RunSeconds(1.0);
    UIToast::ShowNotice("Done");
    // No frame has run since ShowNotice: the blocker and the current text change inside the call,
    // while the label is read only after the cross-fade.
    EXPECT_FALSE(UIToast::BlockerActive());
    EXPECT_EQ(UIToast::CurrentText(), "Done");
    RunSeconds(0.4);
    EXPECT_EQ(toast.message->text, "Done");
    EXPECT_EQ(toast.contentTransform->anchoredPosition(), glm::vec2(0.0f));
    // The two seconds left of the loading play no part; the notice has its own full time.
    EXPECT_NEAR(SecondsUntilGone(), 3.125 - 0.4, 0.05);
}

TEST_F(UIToastTest, SameNoticeAgainRestartsItsTimeInPlace) {
    UIToast& toast = AddToast();
    UIToast::ShowNotice("Again");
    RunSeconds(2.0);
    UIToast::ShowNotice("Again");
    // Read before any frame, so a panel sent back below the edge to slide in again would show
    // here.
    EXPECT_EQ(toast.contentTransform->anchoredPosition(), glm::vec2(0.0f));
    // Had the first notice's time run on, only 1.125 seconds would be left.
    EXPECT_NEAR(SecondsUntilGone(), 3.125, 0.05);
}

TEST_F(UIToastTest, CloseLeavesLoadingAloneAndHideBeforeAnyToastClearsThePanel) {
    UIToast& toast = AddToast();
    UIToast::Hide();
    RunFrames(2);
    EXPECT_FALSE(toast.contentTransform->gameObject().activeSelf());
    EXPECT_FALSE(UIToast::BlockerActive());
    UIToast::ShowLoading("Working", 2.0f);
    toast.Close();
    // Half of the loading's two seconds, so only Close could have ended it by now.
    RunSeconds(1.0);
    EXPECT_EQ(UIToast::Status, UIAnimStatus::IsShow);
}

TEST_F(UIToastTest, LogicWorksWithoutAPanel) {
    // A bare component with none of its panel fields set, so the calls must cope without them.
    engine::GameObject::Create("Toast")->AddComponent<UIToast>();
    UIToast::ShowLoading("m", 7.0f);
    EXPECT_EQ(UIToast::toastType, ToastType::Loading);
    // The count-down's first step runs at once.
    EXPECT_NEAR(UIToast::elapsedTime, 7.0f, 1.0f / 60.0f + 1e-4f);
    EXPECT_TRUE(UIToast::BlockerActive());
    EXPECT_EQ(UIToast::CurrentText(), "m");
    UIToast::ShowNotice("n");
    EXPECT_FALSE(UIToast::BlockerActive());
    RunSeconds(3.2);
    EXPECT_EQ(UIToast::Status, UIAnimStatus::IsHide);
}

}  // namespace
