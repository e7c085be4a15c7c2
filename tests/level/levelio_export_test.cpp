// Level exports for the developer tools, read against the packaged songs,
// and their import back into a stage.
#include "core/GameConfig.h"
#include "level/LevelMaths.h"
#include "platform/engine/Paths.h"
#include "tests/level/levelio_support.h"

#include <filesystem>

namespace {

// The callback holds a pointer to this object, so it must outlive the run that answers; Export
// keeps it on its stack and pumps frames until the count rises. Counting the calls, not only
// keeping the path, lets an empty answer be told from none at all.
struct CapturedPath {
    int calls = 0;
    std::string path;

    LevelGenerate::PathCallback Callback() {
        return [this](const std::string& p) {
            ++calls;
            path = p;
        };
    }
};

// The id and the mode together name a packaged level: "neon_drift" with Hard is expected at
// Tracks/neon_drift_Hard.csv. No level address is set here, so the exports find their source by
// that name alone.
Velora::Data::StageData PackagedStage(const std::string& id, LevelMode mode) {
    Velora::Data::StageData stage;
    stage.id = id;
    stage.trackDatas = {std::make_shared<Velora::Data::TrackData>(mode)};
    stage.SetLevelMode(mode);
    return stage;
}

}  // namespace

// Keeps the base fixture's service and helpers but works on the game's own resources, so the songs
// come from LoadMidi and not from the small rhythm in `notes`.
class LevelExportTest : public LevelIoTest {
protected:
    void SetUp() override {
        LevelIoTest::SetUp();
        // Set after the base set-up so that this is the resources path in force while the test
        // runs.
        engine::Paths::SetResourcesPath(GAME_RESOURCES_DIR);
    }

    // Gives the notes of a packaged song, pumping frames until the loader answers. The callback
    // writes to locals by reference, so the wait must finish before they go out of scope; `done`
    // is set last, when the list is already in place.
    NoteList SongNotes(const Velora::Data::StageData& song) {
        NoteList loaded;
        bool done = false;
        LoadGameContent::LoadMidi(song, [&](NoteList list, FileStatus status, std::string) {
            EXPECT_EQ(status, FileStatus::Success);
            loaded = std::move(list);
            done = true;
        });
        EXPECT_TRUE(RunUntil([&] { return done; }));
        EXPECT_FALSE(loaded.empty());
        return loaded;
    }

    // Runs one export to its answer and returns the path, which is empty when the export failed.
    // The count must be exactly one, so an export that answers twice before the wait ends is
    // caught too.
    std::string Export(const std::function<void(LevelGenerate::PathCallback)>& run) {
        CapturedPath answer;
        run(answer.Callback());
        EXPECT_TRUE(RunUntil([&] { return answer.calls > 0; }));
        EXPECT_EQ(answer.calls, 1);
        return answer.path;
    }

    // Parses an exported file against the notes it was made from. A parse failure is recorded here
    // without ending the test, which is why callers assert the map before they use it.
    std::unique_ptr<LevelMap> ReadFileLevel(const std::string& path, const NoteList& song) {
        std::unique_ptr<LevelMap> map;
        std::string error;
        EXPECT_TRUE(LevelGenerateExtention::TryParse(ReadFile(path), map, song, &error)) << error;
        return map;
    }

    // The automatic level of the export: its difficulty, the configured speeds.
    static std::unique_ptr<LevelMap> AutoLevel(const NoteList& song, float difficult) {
        auto map = std::make_unique<LevelMap>();
        // Generation works through this global raw pointer, so it is set to the new map first and
        // cleared before the map is handed over. Left set, it would dangle once the caller drops
        // the map.
        LevelMaths::workingMap = map.get();
        GameConfig& config = LevelMaths::Config();
        map->MidiAutoGenerate(song, difficult, config.gameSpeedMin(), config.gameSpeedMax(),
                              LevelMaths::configs.minNoteSpaceWithMinDeltaTime(), LevelMaths::configs.roadPieceScale,
                              0.0f);
        LevelMaths::workingMap = nullptr;
        return map;
    }
};

TEST_F(LevelExportTest, PackagedLevelIsCopiedFromTheTrackFileIdToTheStageTmpFile) {
    const auto hard = PackagedStage("neon_drift", LevelMode::Hard);
    // The 1.5 difficulty has no effect on this path: a packaged file exists, so the result must
    // equal it byte for byte.
    const std::string path = Export([&](auto done) { levelGenerate->ExportBuildInOrDefault(hard, 1.5f, done); });
    EXPECT_EQ(path, DataPath("neon_drift_tmp.csv"));
    EXPECT_EQ(ReadFile(path), ReadFile(std::string(GAME_RESOURCES_DIR) + "/Tracks/neon_drift_Hard.csv"));
    EXPECT_TRUE(HasLog("[LevelGenerate] Path : " + path));
}

TEST_F(LevelExportTest, StageWithoutPackagedLevelExportsTheAutomaticLevelWithoutItsBonus) {
    const auto easy = PackagedStage("neon_drift", LevelMode::Easy);
    const NoteList song = SongNotes(easy);
    const std::string path = Export([&](auto done) { levelGenerate->ExportBuildInOrDefault(easy, 1.5f, done); });
    ASSERT_EQ(path, DataPath("neon_drift_tmp.csv"));
    EXPECT_TRUE(HasLog("[LevelGenerate] Difficult: 1.5 Path : " + path));
    const auto expected = AutoLevel(song, 1.5f);
    const auto read = ReadFileLevel(path, song);
    ASSERT_TRUE(read);
    // The bonus segment is the last one of a generated map and is not written to the file. A map
    // of 10 segments must therefore read back as 9, hence the minus one.
    ExpectSameLevel(*read, *expected, expected->roadDatas.size() - 1, song);
}

TEST_F(LevelExportTest, SimpleLevelIsWrittenWholeUnderTheTrackFileId) {
    const auto easy = PackagedStage("tidal_steps", LevelMode::Easy);
    const NoteList song = SongNotes(easy);
    const std::string path =
        Export([&](auto done) { levelGenerate->ExporLevelSimpleData(easy, done, true, 1); });
    ASSERT_EQ(path, DataPath("tidal_steps_Easy_simple.csv"));
    EXPECT_TRUE(HasLogContaining("Export Path: " + path));
    LevelMap expected;
    LevelMaths::workingMap = &expected;
    // The expected map is built by the same call with the same flag and number as the export. It
    // lives on the stack, so the global pointer to it is cleared straight after.
    expected.CreateSimpleDataNow(song, true, 1);
    LevelMaths::workingMap = nullptr;
    const auto read = ReadFileLevel(path, song);
    ASSERT_TRUE(read);
    // Unlike the automatic level, the simple one has no segment left out, so the full count is
    // compared.
    ExpectSameLevel(*read, expected, expected.roadDatas.size(), song);
}

TEST_F(LevelExportTest, ExportsAnswerAnEmptyPathWhenTheNotesFail) {
    const auto unknown = PackagedStage("no_such_song", LevelMode::Easy);
    // Both exports need the song's notes first, and this id has none. Each must still answer once,
    // with an empty path, and leave no file behind; otherwise a tool waiting for the callback
    // would hang.
    const std::vector<std::function<void(LevelGenerate::PathCallback)>> exports{
        [&](auto done) { levelGenerate->ExportBuildInOrDefault(unknown, 1.5f, done); },
        [&](auto done) { levelGenerate->ExporLevelSimpleData(unknown, done, false, 1); },
    };
    for (const auto& run : exports) EXPECT_EQ(Export(run), "");
    EXPECT_TRUE(HasLogContaining("[LevelGenerate] Path Empty: "));
    EXPECT_FALSE(Exists(DataPath("no_such_song_tmp.csv")));
    EXPECT_FALSE(Exists(DataPath("no_such_song_Easy_simple.csv")));
}

TEST_F(LevelExportTest, ExportedLevelImportsBackToTheSameMap) {
    auto easy = PackagedStage("paper_lanterns", LevelMode::Easy);
    const NoteList song = SongNotes(easy);
    const std::string path = Export([&](auto done) { levelGenerate->ExportBuildInOrDefault(easy, 1.0f, done); });
    ASSERT_FALSE(path.empty());

    // Import only has to point the first track at the exported file; the normal level load then
    // reads it as a local file.
    LevelGenerate::Import(easy, path);
    EXPECT_EQ(easy.trackDatas.front()->urlLevel, path);
    // LoadLevelPattern is not handed any notes, and the base set-up registered the small rhythm.
    // The packaged song's notes must replace it before the load, or the level would be matched
    // with the wrong song.
    MidiHelper::SetNoteDatas(song);
    stage = easy;
    const CapturedLevel answer = LoadLevel();
    ASSERT_TRUE(answer.map) << answer.error;
    const auto expected = AutoLevel(song, 1.0f);
    ExpectSameLevel(*answer.map, *expected, expected->roadDatas.size() - 1, song);
}

TEST_F(LevelExportTest, ImportGivesATracklessStageAnEasyTrack) {
    Velora::Data::StageData bare;
    // A default stage already comes with a track, so the list is emptied to reach the case where
    // Import has to add one.
    bare.trackDatas.clear();
    LevelGenerate::Import(bare, "levels/mine");
    ASSERT_EQ(bare.trackDatas.size(), 1u);
    EXPECT_EQ(bare.trackDatas.front()->levelMode(), LevelMode::Easy);
    EXPECT_EQ(bare.trackDatas.front()->urlLevel, "levels/mine");
}

TEST_F(LevelExportTest, DefaultNoteObjectsCarryTheNoteTypeInTheMiddleLane) {
    const auto objects = LevelGenerate::CreateDefaultNoteObjectDatas(notes);
    ASSERT_EQ(objects.size(), notes.size());
    // Entry i belongs to note i, with the silent placeholder at 0 included, so the two lists must
    // have equal length before they are walked together. Of the five lanes 0 to 4, lane 2 is the
    // middle one and takes the note's type cast to an object type.
    for (std::size_t i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(objects[i].index, notes[i]->index);
        EXPECT_EQ(objects[i].atTime, notes[i]->atTime);
        EXPECT_EQ(objects[i].deltaTimeWithNext, notes[i]->deltaTimeWithNext);
        EXPECT_EQ(objects[i].deltaTimeWithPrev, notes[i]->deltaTimeWithPrev);
        EXPECT_EQ(objects[i].noteType, notes[i]->noteType);
        EXPECT_EQ(objects[i].objectTypes[2], static_cast<NoteObjectType>(notes[i]->noteType));
        EXPECT_EQ(objects[i].objectTypes[0], NoElement);
        EXPECT_EQ(objects[i].objectTypes[4], NoElement);
    }
}
