// The stage editor over the whole game, headless, in the menu.
#include "core/DataManager.h"
#include "core/GameScene.h"
#include "core/GameStateManager.h"
#include "core/GameUIManager.h"
#include "core/StageData.h"
#include "core/StageDatas.h"
#include "core/TrackData.h"
#include "devtools/PopupStageEditor.h"
#include "level/LevelGenerateExtention.h"
#include "level/LevelMap.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Paths.h"
#include "platform/ui/InputField.h"
#include "tests/support/HeadlessGameTest.h"
#include "ui/PopupMes.h"
#include "ui/UIAnimation.h"
#include "ui/UIToast.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using Velora::Data::StageData;

// Boots the whole game to the idle menu for each test, then works on the editor's public fields as
// a player's input would. The outcome is read back from the live stage list, the toast, the
// message box or the exported file.
class PopupStageEditorTest : public HeadlessGameTest {
protected:
    void SetUp() override {
        HeadlessGameTest::SetUp();
        // Apart from the data, as on a desktop: an export must not land among caches a player may delete.
        engine::Paths::SetCachePath(engine::Paths::persistentDataPath() + "/cache");
        // Set before the scene is built, so that start-up settles in the Idle state the wait below
        // looks for.
        GameUIManager::playFirstStageOnFirstStart = false;
        GameScene::Build();
        // A failed assertion here keeps the test body from running, so no test meets a null
        // editor; TearDown still runs.
        ASSERT_TRUE(RunUntil([] { return DataManager::IsLoaded() && GameStateManager::CurrentState() == GameState::Idle; }));
        editor = PopupStageEditor::instance();
        ASSERT_NE(editor, nullptr);
    }
    void TearDown() override {
        // The cache path is set through a static call, so the override would otherwise outlive
        // this fixture.
        engine::Paths::SetCachePath("");
        HeadlessGameTest::TearDown();
    }

    // Waits both for the editor to hold this record and for its opening animation to end. The
    // wait's result is not asserted, so a timeout shows up in the caller's own checks. The
    // returned record comes from the live list, which lets a test see whether an edit reached it.
    std::shared_ptr<StageData> Open(const std::string& id) {
        std::shared_ptr<StageData> stage = DataManager::StageDatas()->Find(id);
        PopupStageEditor::Show(stage);
        RunUntil([this, stage] { return editor->stageData == stage && editor->anim->status == UIAnimStatus::IsShow; });
        return stage;
    }

    // The save asks first; the box's confirm runs it.
    bool SaveConfirmed() {
        // The frames before the press let the box appear, those after it let the confirmed save
        // run. False means there was no box to confirm, which is how a refused save looks.
        editor->RequestSave();
        RunFrames(30);
        if (!PopupMes::PressConfirm()) return false;
        RunFrames(30);
        return true;
    }

    // A file that cannot be opened gives an empty string.
    static std::string ReadAll(const std::filesystem::path& path) {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    PopupStageEditor* editor = nullptr;
};

TEST_F(PopupStageEditorTest, SavingKeepsAMediumOrExpertLevelMode) {
    // The mode is set before the editor opens, so the editor starts from an Expert record. The
    // changed name proves that the save really ran; without it the mode check could pass on a save
    // that did nothing.
    const std::shared_ptr<StageData> stage = DataManager::StageDatas()->Find("sunrise_run");
    stage->SetLevelMode(LevelMode::Expert);
    Open("sunrise_run");
    editor->nameStage->SetText("Sunrise Again");
    ASSERT_TRUE(SaveConfirmed());
    EXPECT_EQ(stage->name, "Sunrise Again");
    EXPECT_EQ(stage->levelMode(), LevelMode::Expert);
}

TEST_F(PopupStageEditorTest, AnIdOfAnotherStageInAnyCaseIsRefusedForNewAndEditedStages) {
    const std::shared_ptr<StageData> stage = Open("neon_drift");
    // Differs from the other stage's id only in case. The refusal comes as a toast in place of the
    // confirm box, and the record keeps its old id.
    editor->idStage->SetText("SUNRISE_RUN");
    editor->RequestSave();
    RunFrames(30);
    EXPECT_NE(UIToast::CurrentText().find("Please change another Id"), std::string::npos) << UIToast::CurrentText();
    EXPECT_FALSE(PopupMes::PressConfirm());
    EXPECT_EQ(stage->id, "neon_drift");

    editor->New();
    RunFrames(30);
    editor->idStage->SetText("Neon_Drift");
    // Both files are filled in, so that an empty field cannot be the reason for this refusal.
    editor->mp3Url->SetText("song.mp3");
    editor->midiUrl->SetText("song.mid");
    editor->RequestSave();
    RunFrames(30);
    EXPECT_FALSE(PopupMes::PressConfirm());
}

TEST_F(PopupStageEditorTest, AnIdThatCannotNameAFileIsRefused) {
    Open("neon_drift");
    // Used as a file name, this would climb out of its folder. Going back to the stage's own id
    // must pass, so a stage does not count as a duplicate of itself.
    editor->idStage->SetText("../outside");
    EXPECT_FALSE(editor->IsValidate());
    editor->idStage->SetText("neon_drift");
    EXPECT_TRUE(editor->IsValidate());
}

TEST_F(PopupStageEditorTest, ANewStageIsSavedFirstInTheListOnce) {
    editor->New();
    RunFrames(30);
    editor->idStage->SetText("my_song");
    editor->nameStage->SetText("My Song");
    editor->mp3Url->SetText("my_song.mp3");
    editor->midiUrl->SetText("my_song.mid");
    ASSERT_TRUE(SaveConfirmed());
    const auto& list = DataManager::StageDatas()->list;
    // Asserted, not just expected: the lines below read the front record as the new stage.
    ASSERT_EQ(list.front()->id, "my_song");
    EXPECT_EQ(list.front()->index, 0);
    ASSERT_TRUE(list.front()->track());
    EXPECT_EQ(list.front()->track()->urlMid, "my_song.mid");
    // Counted after the first save, so the second save of the same stage must update its entry and
    // not add another.
    const std::size_t count = list.size();
    PopupStageEditor::Show(list.front());
    RunFrames(30);
    ASSERT_TRUE(SaveConfirmed());
    EXPECT_EQ(DataManager::StageDatas()->list.size(), count);
}

TEST_F(PopupStageEditorTest, APickedNoteFileIsAMidiFileByItsExtensionInAnyCase) {
    Open("neon_drift");
    struct Case {
        const char* path;
        int index;
    };
    // The last case follows one that left the dropdown at 2, so it shows the index being set back
    // to 0 and not merely left alone. The path goes into the field unchanged, whatever its
    // extension.
    for (const Case& c : {Case{"/songs/a.mid", 2}, Case{"/songs/B.MID", 2}, Case{"/songs/chart.bin", 0}}) {
        editor->pickType = PopupStageEditor::FileType::Mid;
        editor->OnPickerCompleted(c.path);
        EXPECT_EQ(editor->midiDropdown->value(), c.index) << c.path;
        EXPECT_EQ(editor->midiUrl->text(), c.path);
    }
}

TEST_F(PopupStageEditorTest, ExportWritesTheLevelFileAndChangesNoLiveRecord) {
    const std::shared_ptr<StageData> stage = Open("neon_drift");
    // Typed but never saved: the name check at the end would catch an export that wrote the
    // editor's fields into the live record.
    editor->nameStage->SetText("Not saved");
    editor->ExportCSV();
    const std::filesystem::path file = std::filesystem::path(engine::Paths::persistentDataPath()) / "neon_drift_tmp.csv";
    ASSERT_TRUE(RunUntil([&file] { return std::filesystem::exists(file); }, 1200));
    // The file can exist before its content is complete, so a few more frames pass before it is
    // parsed.
    RunFrames(10);
    std::unique_ptr<LevelMap> map;
    EXPECT_TRUE(LevelGenerateExtention::TryParse(ReadAll(file), map) && map && !map->roadDatas.empty());
    EXPECT_EQ(stage->name, "Neon Drift");
}

TEST_F(PopupStageEditorTest, SimpleExportIsNamedAfterTheTrack) {
    Open("neon_drift");
    // The option changes the file's name as well: the plain export of this stage goes to
    // neon_drift_tmp.csv, this one carries the mode.
    editor->exportOptionSimple = true;
    editor->ExportCSV();
    const std::filesystem::path file =
        std::filesystem::path(engine::Paths::persistentDataPath()) / "neon_drift_Easy_simple.csv";
    ASSERT_TRUE(RunUntil([&file] { return std::filesystem::exists(file); }, 1200));
    RunFrames(10);
    std::unique_ptr<LevelMap> map;
    EXPECT_TRUE(LevelGenerateExtention::TryParse(ReadAll(file), map) && map && !map->roadDatas.empty());
}

TEST_F(PopupStageEditorTest, ChoosingAMissingModeAsksToCreateIt) {
    editor->New();
    RunUntil([this] { return editor->anim->status == UIAnimStatus::IsShow; });
    const std::shared_ptr<StageData> stage = editor->stageData;
    // Entry 1 is Hard, which a new stage lacks. Cancelling must put the dropdown back to 0 and
    // create no track; that return to 0 also makes the second SetValue(1) a real change that asks
    // again.
    editor->levelDropdown->SetValue(1);
    RunFrames(30);
    ASSERT_TRUE(PopupMes::PressCancel());
    RunFrames(30);
    EXPECT_EQ(editor->levelDropdown->value(), 0);
    EXPECT_FALSE(stage->getTrack(LevelMode::Hard));
    editor->levelDropdown->SetValue(1);
    RunFrames(30);
    ASSERT_TRUE(PopupMes::PressConfirm());
    RunFrames(30);
    ASSERT_TRUE(stage->getTrack(LevelMode::Hard));
    EXPECT_EQ(stage->levelMode(), LevelMode::Hard);
    // The created track starts without a song, and the editor already shows that track.
    EXPECT_EQ(editor->mp3Url->text(), "");
}

TEST_F(PopupStageEditorTest, APickedSongNamesANewStage) {
    editor->New();
    RunUntil([this] { return editor->anim->status == UIAnimStatus::IsShow; });
    // The file name feeds three fields: "My Song_Artist" gives the id with its space turned into
    // an underscore, and the underscore splits it into the name "My Song" and the description
    // "Artist".
    const std::string picked = dataDir + "/My Song_Artist.mp3";
    std::filesystem::copy_file(std::string(GAME_RESOURCES_DIR) + "/tracks/neon_drift_Easy.mp3", picked);
    editor->pickType = PopupStageEditor::FileType::Mp3;
    editor->OnPickerCompleted(picked);
    // The song field stays empty until the pick has been handled, so its text is the signal that
    // the other fields can be read.
    ASSERT_TRUE(RunUntil([this] { return !editor->mp3Url->text().empty(); }, 1200));
    EXPECT_EQ(editor->mp3Url->text(), "file://" + picked);
    EXPECT_EQ(editor->idStage->text(), "My_Song_Artist");
    EXPECT_EQ(editor->nameStage->text(), "My Song");
    EXPECT_EQ(editor->descStage->text(), "Artist");
}

TEST(PopupStageEditorVibration, AnythingButAWholeNumberReadsZero) {
    EXPECT_EQ(PopupStageEditor::ParseVibration("7"), 7);
    EXPECT_EQ(PopupStageEditor::ParseVibration("abc"), 0);
    // The whole text must be a number; a parser that stops at the first bad character would return
    // 3.
    EXPECT_EQ(PopupStageEditor::ParseVibration("3x"), 0);
}

}  // namespace
