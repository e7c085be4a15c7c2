#include "UiTest.h"

#include "platform/engine/GameObject.h"
#include "ui/PopupMes.h"

namespace {
class PopupMesTest : public UiTest {
protected:
    static PopupMes& AddBox() { return *engine::GameObject::Create("MessageBox")->AddComponent<PopupMes>(); }
};

TEST_F(PopupMesTest, WithoutBoxLogsAndDoesNothing) {
    bool ran = false;
    PopupMes::Show("Error", "text", "Ok", [&ran] { ran = true; });
    EXPECT_EQ(logLines, (std::vector<std::string>{"PopupMes NULL"}));
    EXPECT_EQ(PopupMes::Status(), UIAnimStatus::IsHide);
    EXPECT_FALSE(PopupMes::PressConfirm());
    EXPECT_FALSE(ran);
}

TEST_F(PopupMesTest, DefaultsShowOneOkButton) {
    const PopupMes& box = AddBox();
    PopupMes::Show("Error", "Something wrong");
    EXPECT_EQ(PopupMes::Status(), UIAnimStatus::IsShow);
    EXPECT_EQ(box.title(), "Error");
    EXPECT_EQ(box.confirmLabel(), "Ok");
    EXPECT_FALSE(box.hasCancelButton());
    EXPECT_FALSE(PopupMes::PressCancel());
    EXPECT_TRUE(PopupMes::PressConfirm());
    EXPECT_EQ(PopupMes::Status(), UIAnimStatus::IsHide);
}

TEST_F(PopupMesTest, ButtonActionRunsOnceAfterHide) {
    AddBox();
    int confirms = 0;
    int cancels = 0;
    PopupMes::Show("QUIT!?", "Sure?", "Cancel", [&confirms] { ++confirms; }, "Quit", [&cancels] { ++cancels; });
    EXPECT_TRUE(PopupMes::PressCancel());
    EXPECT_FALSE(PopupMes::PressCancel());
    EXPECT_FALSE(PopupMes::PressConfirm());
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(confirms, 0);
}

TEST_F(PopupMesTest, BackKeyClosesOnlyWhenAllowedAndRunsNoAction) {
    AddBox();
    bool ran = false;
    PopupMes::Show("BACK!?", "Leave?", "No", nullptr, "Ok", [&ran] { ran = true; }, false);
    EXPECT_FALSE(PopupMes::PressBack());
    EXPECT_EQ(PopupMes::Status(), UIAnimStatus::IsShow);
    PopupMes::Show("BACK!?", "Leave?", "No", nullptr, "Ok", [&ran] { ran = true; }, true);
    EXPECT_TRUE(PopupMes::PressBack());
    EXPECT_EQ(PopupMes::Status(), UIAnimStatus::IsHide);
    EXPECT_FALSE(ran);
}

TEST_F(PopupMesTest, ShowOnShownBoxReplacesTextsInPlace) {
    const PopupMes& box = AddBox();
    PopupMes::Show("First", "one", "Ok", nullptr, "Cancel");
    PopupMes::Show("Second", "two");
    EXPECT_EQ(box.title(), "Second");
    EXPECT_FALSE(box.hasCancelButton());
    EXPECT_EQ(PopupMes::Status(), UIAnimStatus::IsShow);
}

TEST_F(PopupMesTest, ShowsAgainAfterHide) {
    AddBox();
    PopupMes::Show("A", "a");
    PopupMes::PressConfirm();
    PopupMes::Show("B", "b");
    EXPECT_EQ(PopupMes::Status(), UIAnimStatus::IsShow);
    EXPECT_EQ(PopupMes::instance()->title(), "B");
}
}  // namespace
