#include "UiTest.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/MainThreadDispatcher.h"
#include "platform/engine/Paths.h"
#include "platform/store/FileSystem.h"
#include "ui/UIManager.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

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
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("ui_manager_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    engine::Paths::SetPersistentDataPath(dir.string());
    std::ofstream(UIManager::screenshotPath()) << "png";
    UIManager::DelScreenShot();
    EXPECT_TRUE(engine::FileSystem::Exists(UIManager::screenshotPath()));
    engine::MainThreadDispatcher::Drain();
    EXPECT_FALSE(engine::FileSystem::Exists(UIManager::screenshotPath()));
    std::filesystem::remove_all(dir);
    engine::Paths::Reset();
}
}  // namespace
