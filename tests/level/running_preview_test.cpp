/*
 * Checks the editor's preview and edit modes, the controls for choosing a segment, and the
 * analysis of a song's notes. Switching the mode restarts a running level, while outside a run it
 * only changes settings. The slider, the index field and Goto work on the same road position, so
 * the tests change one of them and look at the others and at the ball. Maps made with UseMap have
 * segments half a second and five units apart, which makes the expected positions easy to work
 * out. The analysis tests need no run and work on notes or stages put together by hand.
 */
#include "tests/level/running_scene.h"

#include "content/NoteComboData.h"
#include "core/DataManager.h"
#include "core/StageDatas.h"
#include "devtools/EditorMode.h"
#include "ui/UISlider.h"

namespace {

// Adds the slider that the level uses for its preview position. The base set-up runs first because
// it builds the scene whose level receives the slider.
class RunningPreviewTest : public RunningSceneTest {
protected:
    UISlider* slider = nullptr;

    void SetUp() override {
        RunningSceneTest::SetUp();
        slider = engine::GameObject::Create("PreviewSlider")->AddComponent<UISlider>();
        // Keeps stored settings out of the test, so the slider holds only what the test or the
        // level gives it.
        slider->autoSaveLoad = false;
        scene.level->previewProcess = slider;
    }

    // Moves one segment's bone tile off the road line.
    static void LiftBone(LevelMap& map, int index, const glm::vec3& offset) {
        map.roadDatas[static_cast<std::size_t>(index)]->GetBoneTile()->position += offset;
    }
};

TEST_F(RunningPreviewTest, PreviewDuringPlayReloadsTheLevelWithTheWholeRoadAndTheMusicStopped) {
    ASSERT_NO_FATAL_FAILURE(SetUpRun(MakeRhythm(2.0f, {0.5f}, 10)));
    // Taken in normal mode as the measure for the preview, which has to stream more segments than
    // this from the same notes.
    const std::size_t normalRoad = scene.road->roadSegments.size();
    Play();
    RunFrames(5);
    EditorMode::SetEditType(EditorModeType::Preview);
    EXPECT_EQ(scene.level->editorMode, EditorModeType::Preview);
    EXPECT_FLOAT_EQ(scene.level->roadShowLength, 30000.0f);
    EXPECT_TRUE(LevelMaths::BlockControll);
    // Comparing the whole list demands exactly one stop, with a fade of zero.
    EXPECT_EQ(musicStops, std::vector<float>{0.0f});
    EXPECT_TRUE(IsState(GameState::Restart));
    EXPECT_TRUE(HasLog("[LevelManager] Preview Mode"));
    // The screen manager sets Init after a restart; the whole road is streamed.
    ASSERT_NO_FATAL_FAILURE(SetUpRun(MidiHelper::NoteDatas()));
    EXPECT_GT(scene.road->roadSegments.size(), normalRoad);
    // The road may hold one segment fewer than the map has entries, which is why one is added
    // before comparing.
    EXPECT_GE(scene.road->roadSegments.size() + 1, LevelManager::GetLevelMap()->roadDatas.size());
    // Moving the slider moves the ball along the road; play does not start.
    const float before = player->moveController->Position().z;
    slider->SetValue(0.5f);
    EXPECT_GT(player->moveController->Position().z, before + 1.0f);
    // StartLevel is ignored in preview: after half a second of frames the state is still Ready and
    // ballState has not moved on from 1.
    LevelManager::StartLevel();
    RunFrames(30);
    EXPECT_TRUE(IsState(GameState::Ready));
    EXPECT_EQ(LevelManager::ballState, 1);
}

TEST_F(RunningPreviewTest, BackToNormalModeFreesTheControlsAndReloads) {
    ASSERT_NO_FATAL_FAILURE(SetUpRun(MakeRhythm(2.0f, {0.5f}, 10)));
    EditorMode::SetEditType(EditorModeType::Preview);
    // The preview is set up completely first, so the switch back starts from a loaded level and
    // must ask for a restart of its own.
    ASSERT_NO_FATAL_FAILURE(SetUpRun(MidiHelper::NoteDatas()));
    EditorMode::SetEditType(EditorModeType::None);
    EXPECT_FLOAT_EQ(scene.level->roadShowLength, 30.0f);
    EXPECT_FALSE(LevelMaths::BlockControll);
    EXPECT_TRUE(IsState(GameState::Restart));
    EXPECT_TRUE(HasLog("[LevelManager] Normal Mode"));
}

TEST_F(RunningPreviewTest, ModeChangeOutsideARunningLevelOnlySwitches) {
    // UseMap installs a map without going through InitLevel. There is a level to switch on but no
    // run, so neither a restart nor a music stop is expected.
    UseMap(10);
    GameStateManager::Idle();
    EditorMode::SetEditType(EditorModeType::Preview);
    EXPECT_TRUE(LevelMaths::BlockControll);
    EXPECT_TRUE(IsState(GameState::Idle));
    EXPECT_TRUE(musicStops.empty());
    EditorMode::SetEditType(EditorModeType::Editor);
    EXPECT_TRUE(HasLog("[LevelManager] Edit Mode"));
    EXPECT_TRUE(LevelMaths::BlockControll);
}

// The segment is the index expected after clamping. It is not looked at when restarts is false,
// because the loop moves on before using it.
struct IndexCase {
    int indexToGo;
    bool restarts;
    int segment;
};

TEST_F(RunningPreviewTest, PlayIndexRestartsAtTheChosenSegmentWithTheSliderAtItsShareOfTheLevel) {
    // Segment 200 is the end segment of this map, and both it and anything beyond are refused. A
    // negative index is raised to 0 and still restarts.
    const IndexCase cases[] = {{12, true, 12}, {-5, true, 0}, {200, false, 0}, {250, false, 0}};
    UseMap(200);
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(c.indexToGo);
        GameStateManager::Ready();
        // The field is written directly instead of calling SetEditType, so the case begins in
        // preview without a mode change of its own adding a restart or a music stop.
        EditorMode::editType = EditorModeType::Preview;
        musicStops.clear();
        // A value no case produces, so a refused index can be shown to have left the start time
        // alone.
        GameCoreManager::LevelStartTime = -1.0f;
        scene.level->indexToGo = c.indexToGo;
        scene.level->PlayIndex();
        EXPECT_EQ(IsState(GameState::RebornContinue), c.restarts);
        if (!c.restarts) {
            EXPECT_FLOAT_EQ(GameCoreManager::LevelStartTime, -1.0f);
            EXPECT_TRUE(musicStops.empty());
            continue;
        }
        const float time = static_cast<float>(c.segment) * 0.5f;
        EXPECT_FLOAT_EQ(GameCoreManager::LevelStartTime, time);
        // The end segment lies at 200 * 0.5 = 100 seconds. Index 12 starts at 6 seconds, which
        // puts the slider at 0.06.
        EXPECT_FLOAT_EQ(slider->Value(), time / 100.0f);
        EXPECT_EQ(EditorMode::editType, EditorModeType::None);
        EXPECT_EQ(musicStops, std::vector<float>{0.0f});
    }
}

TEST_F(RunningPreviewTest, GotoPlacesTheBallBetweenTheBoneTilesAroundTheTime) {
    LevelMap& map = UseMap(10);
    // Moving bone 3 sideways and up makes all three coordinates differ between the bones, so each
    // one shows the interpolation.
    LiftBone(map, 3, {1.0f, 2.0f, 0.0f});
    scene.level->goIndexInputField = "";
    GameStateManager::Ready();
    // A quarter of the way from segment 2 (1.0 s) to segment 3 (1.5 s).
    scene.level->Goto(1.125f);
    const glm::vec3 a = map.roadDatas[2]->GetBoneTile()->position;
    const glm::vec3 b = map.roadDatas[3]->GetBoneTile()->position;
    const glm::vec3 at = player->moveController->Position();
    EXPECT_NEAR(at.x, a.x + (b.x - a.x) * 0.25f, 1e-4f);
    EXPECT_NEAR(at.y, a.y + (b.y - a.y) * 0.25f, 1e-4f);
    EXPECT_NEAR(at.z, a.z + (b.z - a.z) * 0.25f, 1e-4f);
    EXPECT_EQ(scene.level->indexToGo, 2);
    EXPECT_EQ(scene.level->goIndexInputField, "2");
    // On a segment's own time the ball stands on its bone.
    scene.level->Goto(1.5f);
    EXPECT_NEAR(player->moveController->Position().x, b.x, 1e-4f);
    // Past the last bone nothing moves.
    scene.level->Goto(50.0f);
    EXPECT_NEAR(player->moveController->Position().x, b.x, 1e-4f);
    // A time before the first segment gives no position at all instead of being clamped to the
    // start.
    EXPECT_FALSE(scene.level->PreviewPositionAt(-1.0f).has_value());
}

TEST_F(RunningPreviewTest, GotoSkipsSegmentsWithoutABoneAndNeverDividesByASharedDepth) {
    LevelMap& map = UseMap(10);
    // Both indexes are cleared so that GetBoneTile finds nothing for segment 3. The search then
    // has to reach on to segment 4 for the far end of the stretch.
    map.roadDatas[3]->mainTileIndex = -1;
    map.roadDatas[3]->boneIndex = -1;
    // Between segment 2 and 4 now.
    const std::optional<glm::vec3> across = scene.level->PreviewPositionAt(1.5f);
    ASSERT_TRUE(across.has_value());
    // 1.5 seconds is halfway between segment 2 at 1.0 and segment 4 at 2.0. Their bones are ten
    // units apart, so the ball lies five units on.
    EXPECT_NEAR(across->z, map.roadDatas[2]->GetBoneTile()->position.z + 5.0f, 1e-4f);
    // Two bones at one depth.
    LiftBone(map, 5, {0.0f, 0.0f, -5.0f});
    const std::optional<glm::vec3> flat = scene.level->PreviewPositionAt(2.25f);
    ASSERT_TRUE(flat.has_value());
    EXPECT_EQ(*flat, map.roadDatas[4]->GetBoneTile()->position);
}

struct TextCase {
    const char* text;
    int expected;
};

TEST_F(RunningPreviewTest, IndexInputIsParsedClampedBelowTheEndSegmentAndWrittenBack) {
    // The largest index accepted is 199, one below the end segment, so typed text cannot produce
    // an index that PlayIndex refuses for being too high. The text must be a number as a whole: 7x
    // gives 0, not 7.
    const TextCase cases[] = {{"12", 12}, {"-3", 0}, {"500", 199}, {"abc", 0}, {"", 0}, {"7x", 0}};
    UseMap(200);
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        scene.level->OnGoIndexChanged(c.text);
        EXPECT_EQ(scene.level->indexToGo, c.expected);
        // The field shows the index actually used, so a refused or clamped entry is replaced by
        // the corrected number.
        EXPECT_EQ(scene.level->goIndexInputField, std::to_string(c.expected));
    }
}

TEST_F(RunningPreviewTest, RestartClearsTheControlsAndRestartsTheLevel) {
    UseMap(10);
    GameStateManager::Ready();
    scene.level->indexToGo = 5;
    scene.level->goIndexInputField = "5";
    slider->SetValue(0.4f);
    scene.level->Restart();
    EXPECT_EQ(scene.level->indexToGo, 0);
    EXPECT_EQ(scene.level->goIndexInputField, "0");
    EXPECT_EQ(slider->Value(), 0.0f);
    EXPECT_TRUE(IsState(GameState::Restart));
}

// Notes 0..n at the given gaps with the given types; index = position.
NoteList Notes(const std::vector<std::pair<float, NoteType>>& gapsAndTypes) {
    NoteList notes;
    for (std::size_t i = 0; i < gapsAndTypes.size(); ++i) {
        auto note = std::make_shared<NoteData>();
        note->index = static_cast<int>(i);
        note->deltaTimeWithNext = gapsAndTypes[i].first;
        note->noteType = gapsAndTypes[i].second;
        notes.push_back(note);
    }
    return notes;
}

TEST_F(RunningPreviewTest, NoteAnalysisFindsTheShortestGapAndCountsFastCombosEnteredAndLeftAtOtherSpeeds) {
    const NoteList notes = Notes({{0.0f, NoteType::START},
                                  {0.5f, NoteType::X1},
                                  {0.25f, NoteType::X2S},
                                  {0.25f, NoteType::X2F},
                                  {0.5f, NoteType::X1},
                                  {0.25f, NoteType::X2S},
                                  {0.25f, NoteType::X2E},
                                  {0.25f, NoteType::X2},
                                  {0.0f, NoteType::END}});
    NoteComboData x2(NoteType::X2);
    // The first run, notes 2 and 3, has an X1 note on either side. The second, notes 5 and 6, is
    // entered from X1 but followed by the X2 note 7, so it does not count.
    x2.combos = {{notes[2], notes[3]}, {notes[5], notes[6]}};
    NoteComboData x1(NoteType::X1);
    x1.combos = {{notes[1]}};
    // The second X2 run is followed by X2: only the first counts.
    EXPECT_EQ(LevelManager::AnalyseNotes(notes, {x1, x2}),
              "AnalyticNote: minDeltaTime = 0.25 | Type =X2 Jump Combo Count: 1");
}

TEST_F(RunningPreviewTest, NoteAnalysisOfAClassWithoutATwoLetterNameIsAnError) {
    const NoteList notes = Notes({{0.0f, NoteType::START}, {0.05f, NoteType::X32}, {0.0f, NoteType::END}});
    // The shortest gap, 0.05, belongs to an X32 note. The answer is then empty and the problem
    // goes to the error log, so callers have to allow for an empty text.
    EXPECT_EQ(LevelManager::AnalyseNotes(notes, {}), "");
    EXPECT_FALSE(errorLines.empty());
}

// Uses the plain GameTest base, because the test depends on a LevelManager standing in a scene
// without a note loader.
class RunningAnalysisTest : public GameTest {};

TEST_F(RunningAnalysisTest, AllStageAnalysisKeepsAskingForNotesThatNeverLoad) {
    auto* level = engine::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
    auto catalogue = std::make_shared<StageDatas>();
    for (const char* id : {"first", "second", "last"}) {
        auto stage = std::make_shared<Velora::Data::StageData>();
        stage->id = id;
        catalogue->list.push_back(stage);
    }
    DataManager::SetStageDatas(catalogue);
    // No note loader in the scene: every ask fails at once.
    level->AnalyticNote();
    // 61 frames are just over a second. Ten or eleven asks in that time mean a retry about every
    // tenth of a second, neither one per frame nor a single try. No result line may appear, since
    // no stage ever gets its notes.
    RunFrames(61);
    int asks = 0;
    for (const std::string& line : errorLines) asks += line.find("Load: MidiHelper NULL") != std::string::npos ? 1 : 0;
    EXPECT_GE(asks, 10);
    EXPECT_LE(asks, 11);
    EXPECT_FALSE(HasLogContaining("AnalyticNote: Name"));
}

}  // namespace
