// The difficulty panel in the game, and the note conversion test on files.
#include "core/DataManager.h"
#include "core/GameConfig.h"
#include "core/GameScene.h"
#include "core/GameStateManager.h"
#include "core/GameUIManager.h"
#include "devtools/AdminGameDiffcult.h"
#include "devtools/DebugMode.h"
#include "devtools/MidiTest.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiBuilder.h"
#include "tests/support/HeadlessGameTest.h"
#include "ui/UIManager.h"

#include <filesystem>
#include <fstream>

namespace {

// Finds the difficulty panel in the built scene and opens developer mode, which the panel needs in
// order to run.
class DifficultyPanelTest : public HeadlessGameTest {
protected:
    void SetUp() override {
        HeadlessGameTest::SetUp();
        GameUIManager::playFirstStageOnFirstStart = false;
        GameScene::Build();
        ASSERT_TRUE(RunUntil([] { return DataManager::IsLoaded() && GameStateManager::CurrentState() == GameState::Idle; }));
        // The search runs before developer mode is on, so it asks for hidden objects as well. If
        // several panels were found, the last would be kept.
        for (AdminGameDiffcult* found : UIManager::instance()->gameObject().GetComponentsInChildren<AdminGameDiffcult>(true))
            admin = found;
        ASSERT_NE(admin, nullptr);
        // A skip in SetUp also keeps the test's body from running.
        if (!DebugMode::developerBuild) GTEST_SKIP() << "the panel opens only in developer mode";
        // The panel runs only while it is shown.
        DebugMode::SetOn(true);
        RunFrames(2);
    }
    AdminGameDiffcult* admin = nullptr;
};

TEST_F(DifficultyPanelTest, AValueOverTheCapIsStoredAsTheCap) {
    // 2.5 lies above the cap of 2.0, and the capped value must reach the configuration, the slider
    // itself and the label alike.
    admin->slider->SetValue(2.5f);
    EXPECT_FLOAT_EQ(DataManager::GameConfig()->gameDifficult(), 2.0f);
    EXPECT_FLOAT_EQ(admin->slider->value(), 2.0f);
    EXPECT_EQ(admin->text->text, "Game Difficult: 2.0");
}

TEST_F(DifficultyPanelTest, ReadoutsFollowTheLoadedSave) {
    RunFrames(2);
    EXPECT_EQ(admin->winScoreText->text, "WinScore: " + std::to_string(DataManager::UserData().winStart()));
    EXPECT_EQ(admin->playScoreText->text, "PlayScore: " + std::to_string(DataManager::GameConfig()->playStart()));
    // Only the label's start is compared; the number after it is left open.
    EXPECT_EQ(admin->realDifficultText->text.rfind("Real: ", 0), 0u);
}

class MidiTestTest : public HeadlessGameTest {};

TEST_F(MidiTestTest, AFileThatIsNotMidiGivesNoNotes) {
    const std::string path = dataDir + "/not_midi.mid";
    // MThd is the tag a real MIDI file starts with, so looking at the first four bytes alone would
    // not reject this file. A missing file must give the same empty list.
    std::ofstream(path) << "MThd but not really";
    MidiTest* test = engine::GameObject::Create("MidiTest")->AddComponent<MidiTest>();
    EXPECT_TRUE(test->GetNotes(path, 0.1f, 1.0f).empty());
    EXPECT_TRUE(test->GetNotes(dataDir + "/missing.mid", 0.1f, 1.0f).empty());
}

TEST_F(MidiTestTest, APackagedSongGivesItsNotesAndTempo) {
    MidiTest* test = engine::GameObject::Create("MidiTest")->AddComponent<MidiTest>();
    const NoteList& notes = test->GetNotes(std::string(GAME_RESOURCES_DIR) + "/tracks/neon_drift_Easy.mid", 0.1f, 1.0f);
    ASSERT_GT(notes.size(), 10u);
    // The first note sits at exactly zero, so the note times count from the song's first note.
    EXPECT_EQ(notes.front()->atTime, 0.0f);
    EXPECT_GT(test->BPM, 0);
    EXPECT_TRUE(HasLogContaining("Total notes: " + std::to_string(notes.size())));
}

}  // namespace
