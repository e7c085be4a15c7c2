// The screen manager's developer operations over the whole game, headless.
#include "core/DataManager.h"
#include "core/GameConfig.h"
#include "core/GameScene.h"
#include "core/GameStateManager.h"
#include "core/GameUIManager.h"
#include "core/StageData.h"
#include "core/StageDatas.h"
#include "devtools/DebugMode.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/InputField.h"
#include "tests/support/HeadlessGameTest.h"
#include "ui/PopupMes.h"
#include "ui/UIAnimation.h"
#include "ui/UIToast.h"

#include <filesystem>

namespace {

// Drives the screen manager as the developer panel would: text and dropdown values are set on the
// real controls, the operation is called, and the result is read from the configuration, the
// toast, the popup or the log.
class DeveloperOperationsTest : public HeadlessGameTest {
protected:
    void SetUp() override {
        HeadlessGameTest::SetUp();
        GameUIManager::playFirstStageOnFirstStart = false;
        GameScene::Build();
        ASSERT_TRUE(RunUntil([] { return DataManager::IsLoaded() && GameStateManager::CurrentState() == GameState::Idle; }));
        manager = GameUIManager::Instance();
        ASSERT_NE(manager, nullptr);
        // Gives the screens time after the menu is reached, before a test touches them.
        RunFrames(30);
    }

    // Only fills in the field. Nothing is loaded until ReLoadStageData is called with that field.
    void Type(const std::string& text) { manager->inputField->SetText(text); }

    GameUIManager* manager = nullptr;
};

TEST_F(DeveloperOperationsTest, ThePanelShowsTheConfigurationAfterTheStart) {
    ASSERT_TRUE(manager->inputField && manager->gameFlowModeDropdown && manager->gameShowLevelModeDropdown);
    const GameConfig* config = DataManager::GameConfig();
    EXPECT_EQ(manager->inputField->text(), config->gameStageUrl);
    // The dropdown's position is compared with the enum's number, so the order of the options must
    // stay that of the enum.
    EXPECT_EQ(manager->gameFlowModeDropdown->value(), static_cast<int>(config->gameFlow()));
    EXPECT_EQ(manager->gameShowLevelModeDropdown->value(), static_cast<int>(config->gameShowLevelMode()));
}

TEST_F(DeveloperOperationsTest, OnlyWebAddressesLoadATestList) {
    DataManager::GameConfig()->gameStageUrl = "https://before.example/list.csv";
    // Two of these contain "http" without beginning with it, so a search for the word anywhere in
    // the text would wrongly accept them.
    for (const char* typed : {"ftp://lists/list.csv", "/tmp/http_list.csv", "file://http"}) {
        Type(typed);
        manager->ReLoadStageData(manager->inputField.Get());
        RunFrames(2);
        EXPECT_EQ(UIToast::CurrentText(), "Invalid URL") << typed;
        // PressConfirm returns false when no question is open: a refused address gets a toast and
        // never reaches the popup.
        EXPECT_FALSE(PopupMes::PressConfirm()) << typed;
    }
    EXPECT_EQ(DataManager::GameConfig()->gameStageUrl, "https://before.example/list.csv");
}

// A cancelled question keeps the list address the game had.
TEST_F(DeveloperOperationsTest, ACancelledUpdateKeepsThePreviousAddress) {
    DataManager::GameConfig()->gameStageUrl = "https://before.example/list.csv";
    Type("https://test.example/list.csv");
    manager->ReLoadStageData(manager->inputField.Get());
    // The question needs frames to open before a button can be pressed, and again to close
    // afterwards.
    RunFrames(30);
    ASSERT_TRUE(PopupMes::PressCancel());
    RunFrames(30);
    EXPECT_EQ(DataManager::GameConfig()->gameStageUrl, "https://before.example/list.csv");
}

// An empty field is not treated as an invalid address: it opens a question, and confirming it asks
// the application to quit.
TEST_F(DeveloperOperationsTest, AnEmptyAddressOffersToQuit) {
    Type("");
    manager->ReLoadStageData(manager->inputField.Get());
    RunFrames(30);
    ASSERT_TRUE(PopupMes::PressConfirm());
    RunFrames(30);
    EXPECT_TRUE(engine::Application::Instance().quitRequested());
}

// The operation works as a switch. The first call opens every stage, the second locks them again
// but leaves the first song playable.
TEST_F(DeveloperOperationsTest, UnlockingTwiceLocksAllButTheFirstSong) {
    const auto& list = DataManager::StageDatas()->list;
    manager->UnlockAllStages();
    for (const auto& stage : list) EXPECT_TRUE(stage->isUnlocked) << stage->id;
    manager->UnlockAllStages();
    EXPECT_TRUE(list.front()->isUnlocked);
    // The own-song entry keeps its own terms.
    for (std::size_t i = 1; i < list.size(); ++i) {
        // An empty id marks the own-song entry, which the locking rule leaves alone, so it is not
        // checked.
        if (!list[i]->id.empty()) {
            EXPECT_FALSE(list[i]->isUnlocked) << list[i]->id;
        }
    }
}

// Setting a dropdown is enough to change the configuration; no confirm step follows. Position 1
// gives HyperCasual and position 3 gives Popup.
TEST_F(DeveloperOperationsTest, TheFlowDropdownsChangeTheConfigurationInMemory) {
    manager->gameFlowModeDropdown->SetValue(1);
    manager->gameShowLevelModeDropdown->SetValue(3);
    EXPECT_EQ(DataManager::GameConfig()->gameFlow(), GameMode::HyperCasual);
    EXPECT_EQ(DataManager::GameConfig()->gameShowLevelMode(), ShowGameLevelMode::Popup);
}

TEST_F(DeveloperOperationsTest, AContentWalkEndsSilentlyWithoutFailures) {
    manager->DownLoadAllGameContent();
    ASSERT_TRUE(RunUntil([this] { return HasLogContaining("All contents checked"); }, 3000));
    RunFrames(30);
    // No box is open to confirm, so a walk without failures reports its end in the log alone.
    EXPECT_FALSE(PopupMes::PressConfirm());
}

// A failed fetch does not stop the track's other steps; the box shows the track's last failure.
TEST_F(DeveloperOperationsTest, AContentWalkShowsTheLastFailureOfTheFailingTrack) {
    auto stage = DataManager::StageDatas()->Find("neon_drift");
    DataManager::StageDatas()->list = {stage};
    // Leaves one track, so the last failure of the walk is also that track's last.
    stage->trackDatas.resize(1);
    // Loopback addresses make the fetches fail on this machine, with no outside network involved.
    stage->trackDatas.front()->urlMp3 = "https://127.0.0.1:1/no_song.mp3";
    stage->trackDatas.front()->urlLevel = "https://127.0.0.1:1/no_level.csv";
    manager->DownLoadAllGameContent();
    ASSERT_TRUE(RunUntil([] { return PopupMes::Status() == UIAnimStatus::IsShow; }, 3000));
    EXPECT_TRUE(HasLogContaining("neon_drift_Easy mp3 "));
    // The song fails first and is only logged. The level map fails after it, and that is the
    // message the box shows.
    EXPECT_TRUE(HasLogContaining("[PopupMes] Error: neon_drift_Easy levelMap Null"));
}

// Deleting the save belongs to the developer panel alone.
TEST_F(DeveloperOperationsTest, TheBuildResetRunsOnlyInDeveloperMode) {
    // Writes a save first, so that its later absence can only come from the reset.
    DataManager::Save();
    const std::string save = dataDir + "/GameData.gd";
    ASSERT_TRUE(std::filesystem::exists(save));
    DataManager::instance()->ResetAndUpdateData();
    EXPECT_TRUE(std::filesystem::exists(save));
    EXPECT_TRUE(HasLogContaining("runs only from the developer panel"));
    // The rest needs developer mode, which a release build never opens.
    if (!DebugMode::developerBuild) return;
    DebugMode::SetOn(true);
    // The same call as above now deletes the file before it returns, since no frame is run before
    // the check.
    DataManager::instance()->ResetAndUpdateData();
    EXPECT_FALSE(std::filesystem::exists(save));
}

}  // namespace
