/*
 * Drives the message box through its static calls and checks what the player would see. A request
 * passes through a show animation, a press starts the hide, and the chosen action runs once the
 * hide is over. Tests therefore alternate between a call and Settle(), and leave Settle() out
 * where they need the box in mid-animation. Requests that arrive during an animation wait in the
 * box, which is why some tests settle twice. Back key and touch cases feed input frames by hand.
 */
#include "UiTest.h"

#include "platform/input/Input.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "ui/PopupMes.h"
#include "ui/MessageBoxScreen.h"

namespace {

class PopupMesTest : public UiRootTest {
protected:
    PopupMes& AddBox() {
        PopupMes* box = MessageBoxScreen::Build(*root);
        // One frame lets the newly built box start before a test uses it.
        RunFrames(1);
        return *box;
    }
    // Longer than one show or hide animation, so afterwards the box is fully shown or fully
    // hidden.
    void Settle() { RunSeconds(0.6); }
    // The back key as the backend reports it, through the input stage.
    static void PressBackKey() {
        engine::InputFrame frame;
        frame.keysDown.push_back(engine::Key::Back);
        // The frame has to be set before the input is processed, since ProcessInput works on the
        // current one.
        engine::Input::SetFrame(frame);
        engine::UiSystem::ProcessInput();
    }
};

TEST_F(PopupMesTest, WithoutBoxLogsAndDoesNothing) {
    bool ran = false;
    PopupMes::Show("Error", "text", "Ok", [&ran] { ran = true; });
    EXPECT_TRUE(HasLog("PopupMes NULL"));
    EXPECT_EQ(PopupMes::Status(), UIAnimStatus::IsHide);
    // A press is refused when there is no box, and the action given to Show is dropped, not kept
    // for later.
    EXPECT_FALSE(PopupMes::PressConfirm());
    EXPECT_FALSE(ran);
}

TEST_F(PopupMesTest, DefaultsShowOneOkButtonOnScreen) {
    PopupMes& box = AddBox();
    PopupMes::Show("Error", "Something wrong");
    Settle();
    EXPECT_EQ(PopupMes::Status(), UIAnimStatus::IsShow);
    EXPECT_EQ(box.titleLabel->text, "Error");
    EXPECT_EQ(box.messageLabel->text, "Something wrong");
    EXPECT_EQ(box.confirmButtonContent->text, "Ok");
    // No cancel text was given, so that button is off and a cancel press is refused.
    EXPECT_FALSE(box.cancelButton->gameObject().activeSelf());
    EXPECT_FALSE(PopupMes::PressCancel());
    // A press on the button itself, found by the hit test.
    engine::UiSystem::Build();
    const glm::vec4 at = engine::UiSystem::drawList().BoundsOf(box.confirmButton->targetGraphic.Get());
    // The bounds are x, y, width and height. A positive width shows that the button was really
    // drawn, so its centre is a valid place to touch.
    ASSERT_GT(at.z, 0.0f);
    const glm::vec2 centre(at.x + at.z * 0.5f, at.y + at.w * 0.5f);
    // A press takes a touch that begins and one that ends, each delivered in a frame of its own.
    for (engine::TouchPhase phase : {engine::TouchPhase::Began, engine::TouchPhase::Ended}) {
        engine::InputFrame frame;
        frame.touches.push_back({0, centre, glm::vec2(0.0f), phase});
        engine::Input::SetFrame(frame);
        engine::UiSystem::ProcessInput();
    }
    Settle();
    EXPECT_EQ(PopupMes::Status(), UIAnimStatus::IsHide);
}

TEST_F(PopupMesTest, ActionRunsOnceAfterTheHideAndTheLaterPressWins) {
    AddBox();
    std::vector<std::string> ran;
    PopupMes::Show("QUIT!?", "Sure?", "Cancel", [&ran] { ran.push_back("cancel"); }, "Quit", [&ran] { ran.push_back("quit"); });
    Settle();
    // Confirm belongs to the first text and action pair, here "Cancel", and PressCancel to the
    // second, here "Quit".
    EXPECT_TRUE(PopupMes::PressConfirm());
    EXPECT_TRUE(ran.empty());
    // The box is still hiding, so this press is accepted and replaces the first choice; only
    // "quit" runs.
    EXPECT_TRUE(PopupMes::PressCancel());
    Settle();
    EXPECT_EQ(ran, (std::vector<std::string>{"quit"}));
    EXPECT_FALSE(PopupMes::PressConfirm());
}

TEST_F(PopupMesTest, BackKeyReachesTheBoxBeforeTheGameOnlyWhenAllowed) {
    AddBox();
    bool ran = false;
    PopupMes::Show("BACK!?", "Leave?", "No", nullptr, "Ok", [&ran] { ran = true; }, false);
    Settle();
    PressBackKey();
    // The box did not allow hiding by the back key, so the key is left for the game to read.
    EXPECT_TRUE(engine::Input::GetKeyDown(engine::Key::Back));
    EXPECT_EQ(PopupMes::Status(), UIAnimStatus::IsShow);
    // The box is already shown, so this request takes effect at once, including its permission to
    // hide on the back key.
    PopupMes::Show("BACK!?", "Leave?", "No", nullptr, "Ok", [&ran] { ran = true; }, true);
    PressBackKey();
    // Taken by the box: the game's handler does not see this press.
    EXPECT_FALSE(engine::Input::GetKeyDown(engine::Key::Back));
    Settle();
    EXPECT_EQ(PopupMes::Status(), UIAnimStatus::IsHide);
    // Closing by the back key runs neither action.
    EXPECT_FALSE(ran);
}

TEST_F(PopupMesTest, ShowOnShownBoxReplacesTextsAndTheOldActionsNeverRun) {
    PopupMes& box = AddBox();
    std::vector<std::string> ran;
    PopupMes::Show("First", "one", "Ok", [&ran] { ran.push_back("first"); }, "Cancel");
    Settle();
    // The new request has no second button, so the one left from the first must be switched off as
    // well.
    PopupMes::Show("Second", "two", "Ok", [&ran] { ran.push_back("second"); });
    EXPECT_EQ(box.titleLabel->text, "Second");
    EXPECT_FALSE(box.cancelButton->gameObject().activeSelf());
    EXPECT_EQ(PopupMes::Status(), UIAnimStatus::IsShow);
    box.confirmButton->Press();
    Settle();
    EXPECT_EQ(ran, (std::vector<std::string>{"second"}));
}

TEST_F(PopupMesTest, RequestWhileAnimatingWaitsAndIsShownAfter) {
    PopupMes& box = AddBox();
    PopupMes::Show("Loading", "first");
    ASSERT_TRUE(PopupMes::IsAnimation());
    PopupMes::Show("Error", "Download failed");
    EXPECT_TRUE(box.hasPending());
    Settle();
    // The first stays up until it is dismissed; then the waiting one shows.
    EXPECT_EQ(box.titleLabel->text, "Loading");
    PopupMes::PressConfirm();
    // Part of the way into the hide, so the next request arrives while the box is still animating.
    RunSeconds(0.1);
    // There is one waiting slot: this request replaces "Error", which is never shown.
    PopupMes::Show("Late", "arrives while hiding");
    // The first wait finishes the hide, the second the show of the waiting request.
    Settle();
    Settle();
    EXPECT_EQ(PopupMes::Status(), UIAnimStatus::IsShow);
    EXPECT_EQ(box.titleLabel->text, "Late");
    EXPECT_FALSE(box.hasPending());
}

// A screen switch hides every popup through its animation, not the box: the
// request that waited behind the hidden one must still be shown.
TEST_F(PopupMesTest, ARequestWaitingBehindABoxHiddenByItsAnimationIsShownAfter) {
    PopupMes& box = AddBox();
    PopupMes::Show("Error", "cannot write");
    ASSERT_TRUE(PopupMes::IsAnimation());
    PopupMes::Show("Not saved", "answer me", "Retry", nullptr, "Close", nullptr, false);
    ASSERT_TRUE(box.hasPending());
    Settle();
    ASSERT_EQ(box.titleLabel->text, "Error");
    // Hidden through the animation directly, so no press is involved that could bring up the
    // waiting request.
    box.anim->Hide();
    Settle();
    Settle();
    EXPECT_EQ(PopupMes::Status(), UIAnimStatus::IsShow);
    EXPECT_EQ(box.titleLabel->text, "Not saved");
    EXPECT_FALSE(box.hasPending());
    // The waiting request keeps its own back key setting, and that is applied when it is shown.
    EXPECT_FALSE(PopupMes::CanHideOnHardwareButtonClick);
}

// Retry on a box whose action fails again shows the box again from inside its
// own hide: it must stay switched on and reach the screen.
TEST_F(PopupMesTest, AShowFromTheHidesOwnActionStaysOnScreen) {
    PopupMes& box = AddBox();
    // The action runs as the hide ends, so the inner Show reaches a box that is just being put
    // away.
    PopupMes::Show("Not saved", "retry?", "Retry", [] { PopupMes::Show("Error", "still full"); });
    Settle();
    ASSERT_TRUE(PopupMes::PressConfirm());
    Settle();
    Settle();
    EXPECT_EQ(PopupMes::Status(), UIAnimStatus::IsShow);
    // Status alone is not enough: the hide could still switch the object off after the inner Show.
    EXPECT_TRUE(box.gameObject().activeInHierarchy());
    EXPECT_EQ(box.titleLabel->text, "Error");
}

TEST_F(PopupMesTest, ShowsAgainAfterHide) {
    AddBox();
    PopupMes::Show("A", "a");
    Settle();
    PopupMes::PressConfirm();
    Settle();
    PopupMes::Show("B", "b");
    Settle();
    EXPECT_EQ(PopupMes::Status(), UIAnimStatus::IsShow);
    // The second request starts from a fully hidden box with nothing waiting, and its text
    // replaces the old one.
    EXPECT_EQ(PopupMes::instance()->title(), "B");
}

}  // namespace
