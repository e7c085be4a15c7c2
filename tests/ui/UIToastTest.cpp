#include "UiTest.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "ui/UIToast.h"

#include <functional>

namespace {
using UIToastTest = UiTest;

TEST_F(UIToastTest, WithoutInstanceEveryCallOnlyWarns) {
    const std::vector<std::function<void()>> calls = {
        [] { UIToast::ShowNotice("n"); }, [] { UIToast::ShowError("e"); }, [] { UIToast::ShowLoading("l", 2.0f); },
        [] { UIToast::ShowUnlock("u"); }, [] { UIToast::Hide(true); }};
    for (const auto& call : calls) {
        logLines.clear();
        call();
        EXPECT_EQ(logLines, (std::vector<std::string>{"[UIToast]  instance NULL"}));
        EXPECT_EQ(UIToast::Status, UIAnimStatus::IsHide);
    }
}

TEST_F(UIToastTest, KindSetsTimeAndBlocker) {
    struct Case {
        std::function<void()> show;
        ToastType type;
        float seconds;
        bool blocker;
    };
    const Case cases[] = {{[] { UIToast::ShowNotice("m"); }, ToastType::Notification, 3.0f, false},
                          {[] { UIToast::ShowError("m"); }, ToastType::Error, 5.0f, false},
                          {[] { UIToast::ShowUnlock("m"); }, ToastType::Unlock, 5.0f, false},
                          {[] { UIToast::ShowLoading("m", 7.0f); }, ToastType::Loading, 7.0f, true}};
    engine::GameObject::Create("Toast")->AddComponent<UIToast>();
    for (const Case& c : cases) {
        c.show();
        EXPECT_EQ(UIToast::toastType, c.type);
        EXPECT_EQ(UIToast::elapsedTime, c.seconds);
        EXPECT_EQ(UIToast::BlockerActive(), c.blocker);
        EXPECT_EQ(UIToast::Status, UIAnimStatus::IsShow);
        EXPECT_EQ(UIToast::CurrentText(), "m");
    }
}

TEST_F(UIToastTest, NoticeGoesAfterThreeSecondsOfGameTime) {
    engine::GameObject::Create("Toast")->AddComponent<UIToast>();
    UIToast::ShowNotice("Hello");
    RunFrames(170);
    EXPECT_EQ(UIToast::CurrentText(), "Hello");
    RunFrames(20);
    EXPECT_EQ(UIToast::Status, UIAnimStatus::IsHide);
    EXPECT_EQ(UIToast::CurrentText(), "");
}

TEST_F(UIToastTest, StaysWhileTimeIsFrozen) {
    engine::GameObject::Create("Toast")->AddComponent<UIToast>();
    UIToast::ShowNotice("Hello");
    engine::Time::SetTimeScale(0.0f);
    RunFrames(400);
    EXPECT_EQ(UIToast::Status, UIAnimStatus::IsShow);
}

TEST_F(UIToastTest, HideEndsLoadingAtNextFrameAndLiftsBlocker) {
    engine::GameObject::Create("Toast")->AddComponent<UIToast>();
    UIToast::ShowLoading("");
    EXPECT_TRUE(UIToast::BlockerActive());
    UIToast::Hide();
    EXPECT_FALSE(UIToast::BlockerActive());
    RunFrames(1);
    EXPECT_EQ(UIToast::Status, UIAnimStatus::IsHide);
}

TEST_F(UIToastTest, NewMessageReplacesCurrentAndRestartsTime) {
    engine::GameObject::Create("Toast")->AddComponent<UIToast>();
    UIToast::ShowLoading("Loading", 3.0f);
    RunFrames(120);
    UIToast::ShowNotice("Done");
    EXPECT_FALSE(UIToast::BlockerActive());
    RunFrames(120);
    EXPECT_EQ(UIToast::CurrentText(), "Done");
}
}  // namespace
