#include "UiTest.h"

#include "platform/engine/GameObject.h"
#include "ui/PopupBase.h"
#include "ui/UIAnimation.h"
#include "ui/UIInGame.h"
#include "ui/UIManager.h"

namespace {
class UIAnimationTest : public UiTest {
protected:
    static UIAnimation& AddElement(const char* name, UIAnimation::NavigationType navigation) {
        auto* element = engine::GameObject::Create(name)->AddComponent<UIAnimation>();
        element->navigation = navigation;
        return *element;
    }
    std::vector<std::string> calls;
    UIAnimation::Callback Note(std::string what) {
        return [this, what] { calls.push_back(what); };
    }
};

class TestPopup : public PopupBase<TestPopup> {
public:
    int fills = 0;
    void InitData() override {}
    void FillData() override { ++fills; }
};

TEST_F(UIAnimationTest, ShowActivatesAndCallsStartThenCompleted) {
    UIAnimation& element = AddElement("Home", UIAnimation::NavigationType::Screen);
    element.gameObject().SetActive(false);
    element.Show(Note("start"), Note("completed"));
    EXPECT_TRUE(element.gameObject().activeSelf());
    EXPECT_EQ(element.status, UIAnimStatus::IsShow);
    EXPECT_FALSE(element.IsAnimation());
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "completed"}));
}

TEST_F(UIAnimationTest, ShowOnShownAndHideOnHiddenCallNothing) {
    UIAnimation& element = AddElement("Home", UIAnimation::NavigationType::Screen);
    element.Hide(Note("hide"));
    element.Show();
    element.Show(Note("start"), Note("completed"));
    EXPECT_TRUE(calls.empty());
}

TEST_F(UIAnimationTest, HideRunsCallbacksThenDeactivates) {
    UIAnimation& element = AddElement("Popup", UIAnimation::NavigationType::Popup);
    element.Show(nullptr, nullptr, Note("stored"), true);
    element.Hide([this, &element] { calls.push_back(element.gameObject().activeSelf() ? "active" : "inactive"); });
    EXPECT_EQ(calls, (std::vector<std::string>{"active", "stored"}));
    EXPECT_FALSE(element.gameObject().activeSelf());
    EXPECT_EQ(element.status, UIAnimStatus::IsHide);
}

TEST_F(UIAnimationTest, ThreeArgumentShowClearsStoredOnHide) {
    UIAnimation& element = AddElement("Popup", UIAnimation::NavigationType::Popup);
    element.Show(nullptr, nullptr, Note("stored"), true);
    element.Hide();
    element.Show(nullptr, nullptr, Note("again"), true);
    element.Hide();
    element.Show(nullptr, nullptr);
    element.Hide();
    EXPECT_EQ(calls, (std::vector<std::string>{"stored", "again"}));
}

TEST_F(UIAnimationTest, HideAtEndOffKeepsObjectActive) {
    UIAnimation& element = AddElement("Menu", UIAnimation::NavigationType::Menu);
    element.hideAtEnd = false;
    element.Show();
    element.Hide();
    EXPECT_TRUE(element.gameObject().activeSelf());
}

TEST_F(UIAnimationTest, PlayRegistersByNavigationOnceInFirstPlayOrder) {
    engine::GameObject::Create("UI")->AddComponent<UIManager>();
    UIAnimation& home = AddElement("Home", UIAnimation::NavigationType::Screen);
    UIAnimation& shop = AddElement("Shop", UIAnimation::NavigationType::Popup);
    UIAnimation& result = AddElement("Result", UIAnimation::NavigationType::Screen);
    UIAnimation& toast = AddElement("Toast", UIAnimation::NavigationType::Toast);
    result.Show();
    home.Show();
    home.Hide();
    shop.Show();
    toast.Show();
    using List = std::vector<engine::Handle<UIAnimation>>;
    EXPECT_EQ(UIManager::ScreenList, (List{&result, &home}));
    EXPECT_EQ(UIManager::PopupList, (List{&shop}));
    EXPECT_EQ(UIManager::OtherList, (List{&toast}));
    EXPECT_EQ(UIManager::CurScreen, engine::Handle<UIAnimation>(&home));
    EXPECT_EQ(UIManager::CurPopup, engine::Handle<UIAnimation>(&shop));
}

TEST_F(UIAnimationTest, StatusChangesAreAnnouncedOnce) {
    UIAnimation& element = AddElement("Home", UIAnimation::NavigationType::Screen);
    std::vector<UIAnimStatus> heard;
    element.OnStatusChanged.AddForever([&heard](UIAnimStatus status) { heard.push_back(status); });
    element.Show();
    element.SetStatus(UIAnimStatus::IsShow);
    EXPECT_EQ(heard, (std::vector<UIAnimStatus>{UIAnimStatus::IsAnimationShow, UIAnimStatus::IsShow}));
}

TEST_F(UIAnimationTest, PopupStatusIsHideWithoutInstance) {
    EXPECT_EQ(TestPopup::status(), UIAnimStatus::IsHide);
    EXPECT_FALSE(TestPopup::isAnimation());
}

TEST_F(UIAnimationTest, PopupUsesItsOwnAnimationAndFillsBeforeShow) {
    engine::GameObject* object = engine::GameObject::Create("Shop");
    object->AddComponent<UIAnimation>();
    auto* popup = object->AddComponent<TestPopup>();
    popup->AnimShow();
    EXPECT_EQ(popup->fills, 1);
    EXPECT_EQ(TestPopup::status(), UIAnimStatus::IsShow);
    popup->AnimHide();
    EXPECT_EQ(TestPopup::status(), UIAnimStatus::IsHide);
}

TEST_F(UIAnimationTest, PopupWithoutAnimationStillFillsAndStaysHidden) {
    auto* popup = engine::GameObject::Create("Shop")->AddComponent<TestPopup>();
    popup->AnimShow();
    EXPECT_EQ(popup->fills, 1);
    EXPECT_EQ(TestPopup::status(), UIAnimStatus::IsHide);
}

TEST_F(UIAnimationTest, InGameOverlayShowsAndHidesThroughItsAnimation) {
    EXPECT_EQ(UIInGame::Status(), UIAnimStatus::IsHide);
    UIInGame::Show();
    engine::GameObject* object = engine::GameObject::Create("InGame");
    object->AddComponent<UIInGame>();
    object->AddComponent<UIAnimation>();
    UIInGame::Show();
    EXPECT_EQ(UIInGame::Status(), UIAnimStatus::IsShow);
    UIInGame::Hide();
    EXPECT_EQ(UIInGame::Status(), UIAnimStatus::IsHide);
}
}  // namespace
