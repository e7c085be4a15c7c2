#include "UiTest.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/MainThreadDispatcher.h"
#include "platform/store/FileSystem.h"
#include "devtools/DebugMode.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "ui/InterfaceRoot.h"
#include "ui/UIManager.h"

#include <cmath>
#include <fstream>

namespace {
using UIManagerTest = UiTest;

TEST_F(UIManagerTest, BundleVersionIsZeroWithoutRoot) {
    EXPECT_EQ(UIManager::BundleVersion(), 0);
    UIManager::SetBundleVersion(5);
    auto* root = engine::GameObject::Create("UI")->AddComponent<UIManager>();
    EXPECT_EQ(UIManager::BundleVersion(), 1901010000);
    UIManager::SetBundleVersion(2024010101);
    EXPECT_EQ(root->bundleVersion, 2024010101);
}

TEST_F(UIManagerTest, NewRootForgetsTheRegistries) {
    auto* element = engine::GameObject::Create("Home")->AddComponent<UIAnimation>();
    UIManager::ScreenList.push_back(element);
    engine::GameObject::Create("UI")->AddComponent<UIManager>();
    EXPECT_TRUE(UIManager::ScreenList.empty());
}

TEST_F(UIManagerTest, ShareLogsThatThereIsNoShareSheet) {
    UIManager::Share("LogData", "", "text");
    EXPECT_EQ(logLines, (std::vector<std::string>{"No sharing set up for this platform.", "Share"}));
}

TEST_F(UIManagerTest, ScreenShotAnswersAfterItsDelayWithNothingSaved) {
    engine::GameObject::Create("UI")->AddComponent<UIManager>();
    std::vector<bool> answers;
    UIManager::TakeScreenShot(0.5f, true, [&answers](bool saved) { answers.push_back(saved); }, false);
    RunFrames(20);
    EXPECT_TRUE(answers.empty());
    RunFrames(20);
    EXPECT_EQ(answers, (std::vector<bool>{false}));
}

TEST_F(UIManagerTest, ScreenShotWithoutRootOrSaveCallsNothing) {
    bool called = false;
    UIManager::TakeScreenShot(0.0f, true, [&called](bool) { called = true; }, false);
    engine::GameObject::Create("UI")->AddComponent<UIManager>();
    UIManager::TakeScreenShot(0.0f, false, [&called](bool) { called = true; }, false);
    RunFrames(5);
    EXPECT_FALSE(called);
}

TEST_F(UIManagerTest, ScreenshotNameIsLowerCaseProductName) {
    EXPECT_EQ(UIManager::screenshotFileName(), "velora.png");
}

TEST_F(UIManagerTest, DelScreenShotDeletesTheFileOnNextDrain) {
    // The fixture's data folder holds the screenshot.
    std::ofstream(UIManager::screenshotPath()) << "png";
    UIManager::DelScreenShot();
    EXPECT_TRUE(engine::FileSystem::Exists(UIManager::screenshotPath()));
    engine::MainThreadDispatcher::Drain();
    EXPECT_FALSE(engine::FileSystem::Exists(UIManager::screenshotPath()));
}
TEST_F(UIManagerTest, ScaleRatioFollowsTheContainersShape) {
    struct Case {
        float width, height, scale;
    };
    const Case cases[] = {{1080, 1920, 1.0f}, {1080, 2160, 0.96f}, {1080, 2220, 0.95f}, {1080, 2400, 1.0f},
                          {1536, 2048, 1.12f}, {1000, 1000, 1.22f}, {1200, 1800, 1.02f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(UIManager::ScaleRatioFor(c.height / c.width), c.scale) << c.height;
    EXPECT_FLOAT_EQ(UIManager::ScaleRatioFor(std::nanf("")), 1.0f);
}

TEST_F(UIManagerTest, ContainerSizeIsReadOnceAndScalesTheListedObjects) {
    engine::Screen::SetSize(1080, 2160);
    UIManager* manager = InterfaceRoot::Build();
    engine::GameObject* badge = engine::GameObject::Create("Badge");
    manager->scaleRatioTransform.emplace_back(badge);
    int changes = 0;
    manager->OnSizeChanged.AddForever([&changes] { ++changes; });
    RunFrames(1);
    // The first pass saw an empty rectangle.
    EXPECT_EQ(badge->transform().localScale().x, 1.0f);
    RunFrames(3);
    EXPECT_EQ(changes, 1);
    EXPECT_FLOAT_EQ(badge->transform().localScale().x, 0.96f);
    EXPECT_EQ(UIManager::currentOrientation, UIManager::Orientation::Portrait);
    // The version label took the build text.
    EXPECT_EQ(manager->versionBuildTexts[0]->text, "ver 1.0.0 build 1901010000");
}

TEST_F(UIManagerTest, DeveloperKeysWorkOnlyInDeveloperMode) {
    engine::GameObject::Create("UI")->AddComponent<UIManager>();
    RunFrames(1);
    engine::InputFrame space;
    space.keysDown.push_back(engine::Key::Space);
    auto press = [&space] {
        // The key reaches the late update of the next frame.
        engine::Input::SetFrame(space);
        UIManager::instance()->DeveloperKeysForTest();
    };
    press();
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    DebugMode::isDebugMode = true;
    std::vector<float> scales;
    for (int i = 0; i < 3; ++i) {
        press();
        scales.push_back(engine::Time::timeScale());
    }
    EXPECT_EQ(scales, (std::vector<float>{0.0f, 0.5f, 0.0f}));
}

TEST_F(UIManagerTest, ResetAllCallsBackAfterHalfASecondEvenWhenFrozen) {
    engine::GameObject::Create("UI")->AddComponent<UIManager>();
    engine::Time::SetTimeScale(0.0f);
    bool done = false;
    UIManager::ResetAllUIAnimaion([&done] { done = true; });
    RunSeconds(0.45);
    EXPECT_FALSE(done);
    RunSeconds(0.1);
    EXPECT_TRUE(done);
}
}  // namespace
