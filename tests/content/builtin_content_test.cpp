// The packaged songs: the built-in catalogue lists every mode of every
// stage and each of its tracks loads with the game's own loaders, the
// published stage list merges without losing a mode, the modes grow denser
// from Easy up and mix their gaps, the road notes sit on onsets of the rendered audio, and the
// Hard level files fit their notes. The tests that decode a recording run
// once per stage, so that the stages run side by side.
#include "content/FileExtend.h"
#include "content/LoadGameContent.h"
#include "content/MidiHelper.h"
#include "content/MidiUtils.h"
#include "content/ResourceFinder.h"
#include "content/TextAsset.h"
#include "core/DataManager.h"
#include "core/StageDatas.h"
#include "core/StageDatasExtension.h"
#include "level/LevelGenerateExtention.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Paths.h"
#include "platform/media/ChartReader.h"
#include "platform/media/MidiFile.h"
#include "platform/media/OnsetDetector.h"
#include "platform/media/FftFrames.h"
#include "platform/store/FileSystem.h"
#include "tests/support/GameTest.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Velora::Data::StageData;
using Velora::Data::TrackData;

// Order matters, from the easiest up: ModesOf returns its modes in this order, and the tests on
// growing density and on the first three modes rely on it.
constexpr std::array<const char*, 4> Modes = {"Easy", "Medium", "Hard", "Expert"};
// Seconds to either side of a note: one at 10.00 s needs an onset between 9.97 s and 10.03 s.
constexpr float OnsetTolerance = 0.03f;

fs::path Resources() { return fs::path(GAME_RESOURCES_DIR); }

// A failed read gives an empty vector and its message is dropped, so callers meet it later as a
// failed parse or an empty note list. The limit handed to the read is 1u << 20, or 1048576 bytes.
std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    std::string error;
    const auto text = engine::FileSystem::ReadAll(path.string(), 1u << 20, &error);
    return text ? std::vector<std::uint8_t>(text->begin(), text->end()) : std::vector<std::uint8_t>{};
}

bool IsChart(const StageData& stage) { return stage.midiType != MidiType::Default; }

// Builds the path without looking at the disk; ModesOf tests whether it exists to learn which
// modes a stage ships. A MIDI stage "sunrise_run" in Easy gives tracks/sunrise_run_Easy.mid, a
// chart stage the same name with .bin.
fs::path NoteFile(const StageData& stage, const std::string& mode) {
    return Resources() / "tracks" / (stage.id + "_" + mode + (IsChart(stage) ? ".bin" : ".mid"));
}

// Road notes as the game reads them, placeholder excluded.
NoteList LoadNotes(const StageData& stage, const std::string& mode) {
    const std::vector<std::uint8_t> bytes = ReadBytes(NoteFile(stage, mode));
    NoteList notes;
    if (IsChart(stage)) {
        // The notes come through a callback that writes to the local list, which is used as soon
        // as Read returns. The error callback does nothing, so an unreadable chart ends as an
        // empty list.
        engine::ChartReader::Read(
            bytes, static_cast<int>(stage.midiType),
            [&](const engine::ChartNotes& chart) { notes = MidiUtils::ConvertNotesTo(chart.notes); },
            [](const std::string&) {});
    } else {
        const engine::MidiParseResult parsed = engine::MidiFile::Parse(bytes);
        if (parsed.Ok()) notes = MidiUtils::ToNoteData(*parsed.file, 0.125f, 3.0f);
    }
    // The first entry is the placeholder, not a road note. Erasing at begin() of an empty list is
    // undefined, hence the check for files that gave no notes.
    if (!notes.empty()) notes.erase(notes.begin());
    return notes;
}

// The notes as the game reads them when it matches a level file to them.
NoteList GameNotes(const StageData& stage, const std::string& mode) {
    NoteList notes;
    MidiHelper::GetNotesFromBytes(
        [&](const NoteList& list, FileStatus status, const std::string&) {
            // Any other status leaves the list empty. Unlike in LoadNotes nothing is erased from a
            // delivered list, since the level parser and GetMainNoteDatas are to get what the game
            // would give them.
            if (status == FileStatus::Success) notes = list;
        },
        ReadBytes(NoteFile(stage, mode)), stage.midiType);
    return notes;
}

// Splits at every comma and knows no quoting. The result has at least one cell, even for an empty
// line, so cells[0] can be read without a check; "a,,b" gives "a", "" and "b".
std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t from = 0;
    for (std::size_t comma = line.find(','); comma != std::string::npos; comma = line.find(',', from)) {
        cells.push_back(line.substr(from, comma - from));
        from = comma + 1;
    }
    cells.push_back(line.substr(from));
    return cells;
}

// Index and time cells of the segment lines, in file order.
std::vector<std::pair<std::string, float>> SegmentCells(const std::string& text) {
    std::vector<std::pair<std::string, float>> segments;
    // Starts after the header line. In a text without any line break npos + 1 wraps to 0, the
    // search below finds nothing and the result is empty. A last line that lacks its line break is
    // not read either.
    std::size_t from = text.find('\n') + 1;
    for (std::size_t end = text.find('\n', from); end != std::string::npos; end = text.find('\n', from)) {
        const std::vector<std::string> cells = Cells(text.substr(from, end - from));
        float time = -1;
        // Lines with an empty first cell, with a single cell or with a time that does not parse
        // are left out. The size is tested before cells[1] is touched.
        if (!cells[0].empty() && cells.size() > 1 && LevelGenerateExtention::ParseFloat(cells[1], time)) {
            segments.emplace_back(cells[0], time);
        }
        from = end + 1;
    }
    return segments;
}

// Returns the first Hard track, or null when the stage has none, so callers assert on the result
// before they use it.
std::shared_ptr<Velora::Data::TrackData> HardTrack(const StageData& stage) {
    for (const auto& track : stage.trackDatas) {
        if (track && track->levelMode() == LevelMode::Hard) return track;
    }
    return nullptr;
}

// Keeps the order of the track list, so comparing two results also compares the order of the
// modes. Each track must be non-null here.
std::vector<LevelMode> ModesOfTracks(const StageData& stage) {
    std::vector<LevelMode> modes;
    for (const auto& track : stage.trackDatas) modes.push_back(track->levelMode());
    return modes;
}

// The packaged resource a track address names, as the loaders resolve it:
// empty is the given default, a bare name is a packaged file.
std::string Packaged(const std::string& url, const std::string& byDefault) { return url.empty() ? byDefault : url; }

// The ids of the published stages, read before any test starts: each stage
// is a test of its own where a recording is decoded.
std::vector<std::string> PublishedStageIds() {
    // Runs while the test suites are being registered, before a fixture has set the game's
    // resource path, so it reads the list from the build's own folder. An unreadable list gives no
    // ids and therefore no tests per stage.
    std::vector<std::string> ids;
    std::ifstream list(Resources() / "stage_list.csv");
    std::string line;
    std::getline(list, line);  // the header
    while (std::getline(list, line)) {
        const std::vector<std::string> cells = Cells(line);
        // The id is the second cell: a line that begins "0,listed,L" gives "listed". Shorter lines
        // and empty ids are passed over.
        if (cells.size() > 1 && !cells[1].empty()) ids.push_back(cells[1]);
    }
    return ids;
}

// Names each test after its stage instead of a running number. GoogleTest takes only letters,
// digits and underscores in such a name and needs it to be unique, which binds the stage ids too.
std::string StageName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

// The stage list as published (the packaged CSV) and the catalogue the data
// manager builds into the game.
class BuiltinContentTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The path has to be set before the data manager is asked for its stages below, because
        // the catalogue is built from the resources. A failed assertion in here makes GoogleTest
        // leave out the test body, so tests may use the catalogue without a null check.
        engine::Paths::SetResourcesPath(Resources().string());
        const auto text = engine::FileSystem::ReadAll((Resources() / "stage_list.csv").string(), 1u << 20, nullptr);
        ASSERT_TRUE(text.has_value());
        ASSERT_TRUE(StageDatasExtension::TryParseStage(*text, stages));
        engine::GameObject* managers = engine::GameObject::Create("Managers");
        dataManager = managers->AddComponent<DataManager>();
        catalogue = dataManager->BuiltInStages();
        ASSERT_NE(catalogue, nullptr);
    }

    // Tells the shipped modes by the note files on disk, not by the tracks a stage lists, which
    // gives the tests something independent to compare the catalogue with.
    std::vector<std::string> ModesOf(const StageData& stage) const {
        std::vector<std::string> modes;
        for (const char* mode : Modes) {
            if (fs::exists(NoteFile(stage, mode))) modes.emplace_back(mode);
        }
        return modes;
    }

    // The catalogue's record of a stage, null when it has none.
    std::shared_ptr<StageData> CatalogueStage(const std::string& id) const {
        for (const auto& stage : catalogue->list) {
            if (stage->id == id) return stage;
        }
        return nullptr;
    }

    StageDatasExtension::StageList stages;
    DataManager* dataManager = nullptr;
    std::shared_ptr<StageDatas> catalogue;
};

TEST_F(BuiltinContentTest, ListHoldsSixPublishedStagesWithVariedUnlockTerms) {
    ASSERT_GE(stages.size(), 6u);
    std::set<UnlockType> unlocks;
    std::set<std::string> ids;
    for (const auto& stage : stages) {
        EXPECT_TRUE(stage->isPublish) << stage->id << ": packaged audio or notes missing";
        EXPECT_FALSE(stage->name.empty());
        EXPECT_FALSE(stage->description.empty());
        EXPECT_TRUE(StageDatasExtension::PackagedPictureExists(stage->idThumb)) << stage->id;
        unlocks.insert(stage->unlockType);
        ids.insert(stage->id);
    }
    // The set drops duplicates, so equal sizes mean that no two stages share an id.
    EXPECT_EQ(ids.size(), stages.size());
    for (const UnlockType kind : {UnlockType::Default, UnlockType::Coin, UnlockType::Ads, UnlockType::Star,
                                  UnlockType::Notice}) {
        EXPECT_TRUE(unlocks.contains(kind)) << static_cast<int>(kind);
    }
}

TEST_F(BuiltinContentTest, EveryStageShipsEasyMediumHardAndSomeExpert) {
    int withExpert = 0;
    bool anyChart = false;
    for (const auto& stage : stages) {
        const std::vector<std::string> modes = ModesOf(*stage);
        ASSERT_GE(modes.size(), 3u) << stage->id;
        // The size assertion above keeps begin() + 3 within the vector. As Modes has four entries,
        // a fourth mode after these three can only be Expert.
        EXPECT_EQ(std::vector<std::string>(modes.begin(), modes.begin() + 3),
                  (std::vector<std::string>{"Easy", "Medium", "Hard"}))
            << stage->id;
        withExpert += modes.size() == 4 ? 1 : 0;
        anyChart = anyChart || IsChart(*stage);
    }
    EXPECT_GE(withExpert, 2);
    EXPECT_TRUE(anyChart);
}

TEST_F(BuiltinContentTest, NoteFilesReadAsTypedRoadNotesOnTheMainKeys) {
    for (const auto& stage : stages) {
        for (const std::string& mode : ModesOf(*stage)) {
            SCOPED_TRACE(stage->id + "_" + mode);
            const NoteList notes = LoadNotes(*stage, mode);
            ASSERT_GT(notes.size(), 10u);
            for (const NoteDataPtr& note : notes) {
                EXPECT_GE(note->noteKey, 72);
                EXPECT_LE(note->noteKey, 76);
                EXPECT_NE(note->noteType, NoteType::START);
                EXPECT_GE(note->atTime, 3.0f);
            }
        }
    }
}

TEST_F(BuiltinContentTest, MidiNoteFilesKeepTheRoadInTheFirstTrackWithNotes) {
    for (const auto& stage : stages) {
        if (IsChart(*stage)) continue;
        for (const std::string& mode : ModesOf(*stage)) {
            const auto parsed = engine::MidiFile::Parse(ReadBytes(NoteFile(*stage, mode)));
            ASSERT_TRUE(parsed.Ok()) << parsed.error;
            const auto& tracks = parsed.file->tracks;
            // The road is taken to be the first track with more than ten notes; tracks before it
            // with fewer are passed over, whatever their names.
            const auto road = std::find_if(tracks.begin(), tracks.end(), [](const auto& t) { return t.notes.size() > 10; });
            ASSERT_NE(road, tracks.end());
            EXPECT_EQ(road->name, "Road");
            EXPECT_GE(parsed.file->FirstTempoBpm(), 90.0);
            EXPECT_LE(parsed.file->FirstTempoBpm(), 150.0);
        }
    }
}

TEST_F(BuiltinContentTest, ModesGrowDenserFromEasyUp) {
    for (const auto& stage : stages) {
        // Starting from 0 makes the first mode prove that it has notes at all, as an unreadable
        // file counts 0. Equal counts in neighbouring modes fail as well.
        std::size_t previous = 0;
        for (const std::string& mode : ModesOf(*stage)) {
            const std::size_t count = LoadNotes(*stage, mode).size();
            EXPECT_GT(count, previous) << stage->id << "_" << mode;
            previous = count;
        }
    }
}

// Gaps between road notes, as sorted groups that lie within 30 ms.
std::vector<float> GapKinds(const NoteList& notes) {
    std::vector<float> gaps;
    // Counting from 1 leaves the result empty for a list of no notes or one note.
    for (std::size_t i = 1; i < notes.size(); ++i) gaps.push_back(notes[i]->atTime - notes[i - 1]->atTime);
    std::sort(gaps.begin(), gaps.end());
    std::vector<float> kinds;
    for (const float gap : gaps) {
        // Each gap is compared with the first one of its group, not with its neighbour, so a slow
        // drift cannot stretch a group. Sorted gaps of 0.20, 0.22 and 0.24 s give the kinds 0.20
        // and 0.24. The first kind is the shortest gap of the road.
        if (kinds.empty() || gap - kinds.back() > 0.03f) kinds.push_back(gap);
    }
    return kinds;
}

// One repeated gap lays a whole road in one lane: every mode mixes its
// gaps, and a mode below Hard has none shorter than Hard's.
TEST_F(BuiltinContentTest, EveryModeMixesItsGapsAndNoneBelowHardHasAShorterOne) {
    for (const auto& stage : stages) {
        const std::vector<float> hard = GapKinds(LoadNotes(*stage, "Hard"));
        ASSERT_FALSE(hard.empty()) << stage->id;
        for (const std::string& mode : ModesOf(*stage)) {
            SCOPED_TRACE(stage->id + "_" + mode);
            const std::vector<float> kinds = GapKinds(LoadNotes(*stage, mode));
            EXPECT_GE(kinds.size(), 2u);
            if ((mode == "Easy" || mode == "Medium") && !kinds.empty()) {
                // Leaves 15 ms for rounding of note times: when Hard's shortest gap is 0.250 s,
                // Easy may go down to 0.235 s.
                EXPECT_GE(kinds.front(), hard.front() - 0.015f);
            }
        }
    }
}

TEST_F(BuiltinContentTest, ChartFilesHoldEveryDifficultyTab) {
    for (const auto& stage : stages) {
        if (!IsChart(*stage)) continue;
        for (const std::string& mode : ModesOf(*stage)) {
            const auto parsed = engine::ChartReader::Parse(ReadBytes(NoteFile(*stage, mode)));
            ASSERT_TRUE(parsed.Ok()) << parsed.error;
            EXPECT_EQ(parsed.file->tabs.size(), 5u);
        }
    }
}

TEST_F(BuiltinContentTest, EveryStageListsAHardTrackOnItsRecordingNotesAndLevelFile) {
    for (const auto& stage : stages) {
        SCOPED_TRACE(stage->id);
        // A stage of the published list carries two tracks here, the first without a level file
        // and the other Hard. The catalogue may hold more, one for each mode with a note file.
        ASSERT_EQ(stage->trackDatas.size(), 2u);
        EXPECT_TRUE(stage->trackDatas[0]->urlLevel.empty());
        const auto hard = HardTrack(*stage);
        ASSERT_NE(hard, nullptr);
        EXPECT_GT(hard->unlockPrice, 0);
        // Hard plays the recording stored under the Easy name, while its notes and level file are
        // its own.
        EXPECT_EQ(hard->urlMp3, stage->id + "_Easy");
        EXPECT_EQ(hard->urlMid, stage->id + "_Hard");
        EXPECT_EQ(hard->urlLevel, stage->id + "_Hard");
        // A bare name is a packaged resource under Tracks/.
        EXPECT_TRUE(StageDatasExtension::PackagedLevelExists(hard->urlLevel));
        EXPECT_TRUE(fs::exists(NoteFile(*stage, "Hard")));
    }
}

TEST_F(BuiltinContentTest, LevelFilesReadWithOneSegmentPerMainNoteAtItsTime) {
    for (const auto& stage : stages) {
        const auto hard = HardTrack(*stage);
        ASSERT_NE(hard, nullptr) << stage->id;
        SCOPED_TRACE(hard->urlLevel);
        const auto text = engine::FileSystem::ReadAll((Resources() / "Tracks" / (hard->urlLevel + ".csv")).string(),
                                                      LevelGenerateExtention::MaxFileBytes, nullptr);
        ASSERT_TRUE(text.has_value());
        // The same list goes to GetMainNoteDatas and to TryParse, so that the segment count and
        // the main note count speak of the same notes.
        const NoteList notes = GameNotes(*stage, "Hard");
        const NoteList main = LevelGenerateExtention::GetMainNoteDatas(notes);
        ASSERT_GT(main.size(), 10u);

        std::unique_ptr<LevelMap> map;
        std::string error;
        ASSERT_TRUE(LevelGenerateExtention::TryParse(*text, map, notes, &error)) << error;
        EXPECT_EQ(map->roadDatas.size(), main.size());

        // The game matches segments to main notes by position; the time cell
        // is how a developer sees that they still line up.
        const auto segments = SegmentCells(*text);
        // Has to stop the test on a mismatch, because the loop below uses one index for both
        // lists.
        ASSERT_EQ(segments.size(), main.size());
        int late = 0;
        for (std::size_t i = 0; i < segments.size(); ++i) {
            EXPECT_EQ(segments[i].first, std::to_string(i));
            // Counts segments off by 20 ms or more in either direction, so that one wrong file
            // fails with a single number. For a main note at 5.00 s a cell of 5.03 counts and one
            // of 4.99 does not.
            late += std::abs(segments[i].second - main[i]->atTime) >= 0.02f ? 1 : 0;
        }
        EXPECT_EQ(late, 0);
    }
}

TEST_F(BuiltinContentTest, CatalogueHoldsTheListedStagesWithEveryModeTheyShip) {
    // Both lists are walked with one index below, so the sizes must agree first; the comparison
    // also fixes the order of the stages.
    ASSERT_EQ(catalogue->list.size(), stages.size());
    for (std::size_t i = 0; i < stages.size(); ++i) {
        const StageData& built = *catalogue->list[i];
        const StageData& listed = *stages[i];
        SCOPED_TRACE(listed.id);
        EXPECT_EQ(built.id, listed.id);
        EXPECT_EQ(built.index, listed.index);
        EXPECT_EQ(built.name, listed.name);
        EXPECT_EQ(built.description, listed.description);
        EXPECT_EQ(built.idThumb, listed.idThumb);
        EXPECT_EQ(built.isPublish, listed.isPublish);
        EXPECT_EQ(built.midiType, listed.midiType);
        EXPECT_EQ(built.unlockType, listed.unlockType);
        EXPECT_EQ(built.unlockPrice, listed.unlockPrice);
        std::vector<LevelMode> shipped;
        // The parse result is dereferenced unchecked, so every name in Modes has to be a name of
        // LevelMode as well.
        for (const std::string& mode : ModesOf(listed)) shipped.push_back(*ParseEnum<LevelMode>(mode));
        EXPECT_EQ(ModesOfTracks(built), shipped);
        // The tracks a list line carries are the same in both.
        for (const auto& track : listed.trackDatas) {
            // Looked up by mode and not by position, since the catalogue's record may have further
            // tracks between those of the list line.
            const auto own = built.getTrack(track->levelMode());
            ASSERT_NE(own, nullptr);
            EXPECT_EQ(own->unlockType, track->unlockType);
            EXPECT_EQ(own->unlockPrice, track->unlockPrice);
            EXPECT_EQ(own->urlMp3, track->urlMp3);
            EXPECT_EQ(own->urlMid, track->urlMid);
            EXPECT_EQ(own->urlLevel, track->urlLevel);
        }
    }
    // The message after the check is evaluated only on failure, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errorLines.empty()) << errorLines.front();
    EXPECT_TRUE(warningLines.empty()) << warningLines.front();
}

TEST_F(BuiltinContentTest, MergingThePublishedListKeepsEveryShippedMode) {
    // Copied before the merge, which works on the catalogue itself and would otherwise change what
    // it is compared with. An id that the merge brought in anew finds an empty entry here and
    // fails the comparison.
    std::map<std::string, std::vector<LevelMode>> before;
    for (const auto& stage : catalogue->list) before[stage->id] = ModesOfTracks(*stage);
    StageDatasExtension::UpdateStageToDatas(stages, *catalogue);
    ASSERT_EQ(catalogue->list.size(), before.size());
    for (const auto& stage : catalogue->list) {
        SCOPED_TRACE(stage->id);
        EXPECT_EQ(ModesOfTracks(*stage), before[stage->id]);
        for (const LevelMode mode : before[stage->id]) {
            // The current track and the file name follow the mode set on the stage, so it has to
            // be set before either is asked for.
            stage->SetLevelMode(mode);
            ASSERT_NE(stage->track(), nullptr);
            EXPECT_EQ(stage->fileNameById(), stage->id + "_" + std::string(ToString(mode)));
        }
        stage->SetLevelMode(LevelMode::Easy);
    }
}

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Points the game at resources of its own; the packaged ones come back after.
class BuiltinCatalogueFallbackTest : public GameTest {
protected:
    // The resources path is shared by the whole process, so it is noted before the test body
    // changes it and restored in TearDown; later tests would otherwise look into a folder made for
    // this one.
    void SetUp() override {
        GameTest::SetUp();
        packaged = engine::Paths::resourcesPath();
    }
    void TearDown() override {
        engine::Paths::SetResourcesPath(packaged);
        GameTest::TearDown();
    }

    std::string packaged;
};

TEST_F(BuiltinCatalogueFallbackTest, WithoutAReadableCatalogueAssetTheStageListIsTheCatalogue) {
    struct Case {
        const char* name;
        const char* asset;  // null: none packaged
        bool logsError;
        std::vector<std::string> ids;
        std::size_t tracks;
    };
    // Ids and track counts show which source was used: "listed" with 2 tracks comes from the CSV
    // line, "built" with 3 from the asset. A missing asset is passed over in silence, while one
    // that is present but unusable must log an error before the list takes over.
    const std::vector<Case> cases = {
        {"no asset", nullptr, false, {"listed"}, 2},
        {"not JSON", "{\"format\": \"velora-save\", \"vers", true, {"listed"}, 2},
        {"no stages", R"({"format":"velora-save","version":1,"gameData":{"stages":[]}})", true, {"listed"}, 2},
        {"the asset",
         R"({"format":"velora-save","version":1,"gameData":{"stages":[{"id":"built","trackDatas":[{"_levelMode":0},{"_levelMode":1},{"_levelMode":3}]}]}})",
         false, {"built"}, 3},
    };
    const fs::path resources = fs::path(dataDir) / "resources";
    engine::Paths::SetResourcesPath(resources.string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from an empty folder, cleared error lines and a manager of its own, so
        // neither an asset nor a message of the case before can decide the result.
        fs::remove_all(resources);
        fs::create_directories(resources / "tuning");
        WriteText(resources / "stage_list.csv", "header\n0,listed,L,D,True,Default,0,Default,,,,,1,Star,a,b,c\n");
        if (c.asset != nullptr) WriteText(resources / "tuning" / "stage_datas.json", c.asset);
        errorLines.clear();
        DataManager* manager = engine::GameObject::Create("Managers")->AddComponent<DataManager>();
        const auto built = manager->BuiltInStages();
        std::vector<std::string> ids;
        for (const auto& stage : built->list) ids.push_back(stage->id);
        EXPECT_EQ(ids, c.ids);
        // Stops before front() is called on an empty list.
        ASSERT_FALSE(built->list.empty());
        EXPECT_EQ(built->list.front()->trackDatas.size(), c.tracks);
        EXPECT_EQ(!errorLines.empty(), c.logsError);
    }
}

// The loaders of a running game: files, notes and the level tools' note load.
class BuiltinLoadTest : public BuiltinContentTest {
protected:
    // The base class goes first: it sets the resources path these loaders read from.
    void SetUp() override {
        BuiltinContentTest::SetUp();
        engine::GameObject* loaders = engine::GameObject::Create("Loaders");
        fileExtend = loaders->AddComponent<FileExtend>();
        loaders->AddComponent<MidiHelper>();
        loaders->AddComponent<LoadGameContent>();
    }

    // Decoding runs on worker threads in real time: each frame gives them a moment.
    template <class Done>
    bool RunRealUntil(Done done, double realSeconds = 30.0) {
        // A steady clock keeps the wait right when the system time is changed.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asks once more, so work that finished just as the time ran out still counts. False means
        // that it did not finish in time.
        return done();
    }

    // Turns a load that answers through a callback into a plain call by running frames until the
    // answer arrives. The status is not kept: when nothing was loaded the caller gets what the
    // loader handed over, or a default T if no answer came, which is null for the pointer types
    // used here.
    template <class T>
    T LoadResource(const std::string& name) {
        T value{};
        bool answered = false;
        fileExtend->StartRoutine(FileExtend::DOLoadRes<T>(
            [&](T loaded, FileStatus, const std::string&) {
                value = std::move(loaded);
                answered = true;
            },
            name));
        EXPECT_TRUE(RunRealUntil([&] { return answered; })) << name;
        return value;
    }

    // The status starts as Download, so a load that never answers fails the success check as well
    // as the wait.
    NoteList LoadStageNotes(const StageData& stage) {
        NoteList notes;
        FileStatus status = FileStatus::Download;
        std::string error;
        bool answered = false;
        LoadGameContent::LoadMidi(stage, [&](NoteList list, FileStatus s, std::string e) {
            notes = std::move(list);
            status = s;
            error = std::move(e);
            answered = true;
        });
        EXPECT_TRUE(RunRealUntil([&] { return answered; }));
        EXPECT_EQ(status, FileStatus::Success) << error;
        return notes;
    }

    FileExtend* fileExtend = nullptr;
};

class BuiltinStageLoadTest : public BuiltinLoadTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(BuiltinStageLoadTest, EveryTrackOfTheStageLoadsWithTheGamesLoaders) {
    std::map<std::string, double> secondsOf;  // each recording is decoded once
    const auto stage = CatalogueStage(GetParam());
    ASSERT_NE(stage, nullptr) << "not in the built-in catalogue";
    for (const auto& track : stage->trackDatas) {
        // LoadMidi is given only the stage, so the mode must be chosen on it before the file name,
        // the track and the notes are asked for.
        stage->SetLevelMode(track->levelMode());
        const std::string fileId = stage->fileNameById();
        SCOPED_TRACE(fileId);
        // Compares the pointers: the stage has to select this very track, not another one with
        // equal values.
        ASSERT_EQ(stage->track(), track);

        const NoteList notes = LoadStageNotes(*stage);
        // More than 11 entries are the placeholder and at least 11 road notes.
        ASSERT_GT(notes.size(), 11u) << "the placeholder and more than ten notes";
        EXPECT_EQ(notes.front()->noteType, NoteType::START);
        for (std::size_t i = 1; i < notes.size(); ++i) {
            EXPECT_NE(notes[i]->noteType, NoteType::START) << i;
            EXPECT_TRUE(IsDefined(notes[i]->noteType)) << i;
        }
        // LoadNotes has dropped the placeholder, hence the 1 added. As the counts grow strictly
        // from mode to mode, an equal count tells this mode's file from those of the others.
        EXPECT_EQ(notes.size(), LoadNotes(*stage, std::string(ToString(track->levelMode()))).size() + 1)
            << "not the note file of its own mode";

        const std::string audio = "tracks/" + Packaged(track->urlMp3, fileId);
        if (!secondsOf.contains(audio)) {
            const auto clip = LoadResource<AudioClipPtr>(audio);
            // A recording that did not load is entered as 0 seconds, so the length check below
            // fails instead of a null clip being used.
            secondsOf[audio] = clip ? clip->length() : 0.0;
        }
        EXPECT_GT(secondsOf[audio], 30.0) << audio;

        // Comes after the notes and the audio were checked, so a track without a level file skips
        // the level part alone.
        if (track->urlLevel.empty()) continue;
        const auto level = LoadResource<TextAssetPtr>("Tracks/" + track->urlLevel);
        ASSERT_NE(level, nullptr) << track->urlLevel;
        std::unique_ptr<LevelMap> map;
        std::string error;
        ASSERT_TRUE(LevelGenerateExtention::TryParse(level->text(), map, notes, &error)) << error;
        EXPECT_EQ(map->roadDatas.size(), LevelGenerateExtention::GetMainNoteDatas(notes).size());
    }
    stage->SetLevelMode(LevelMode::Easy);
}

INSTANTIATE_TEST_SUITE_P(Stages, BuiltinStageLoadTest, ::testing::ValuesIn(PublishedStageIds()), StageName);

// Averages the channels of each sample: 0.5 on the left and -0.1 on the right give 0.2. The clip
// delivers its channels interleaved, so sample i of channel c lies at i * channels + c, and the
// buffer needs room for all channels.
std::vector<float> Mono(const engine::AudioClip& clip) {
    std::vector<float> interleaved(static_cast<std::size_t>(clip.samples()) * static_cast<std::size_t>(clip.channels()));
    clip.GetData(interleaved, 0);
    std::vector<float> mono(static_cast<std::size_t>(clip.samples()));
    const auto channels = static_cast<std::size_t>(clip.channels());
    for (std::size_t i = 0; i < mono.size(); ++i) {
        float sum = 0;
        for (std::size_t c = 0; c < channels; ++c) sum += interleaved[i * channels + c];
        mono[i] = sum / static_cast<float>(channels);
    }
    return mono;
}

std::vector<float> OnsetTimes(const engine::AudioClip& clip) {
    const std::vector<float> mono = Mono(clip);
    engine::FftFrames spectra(mono, clip.frequency(), 1024, 256);
    // The detector gets the same frequency and the same 1024 as the spectra it is fed from;
    // changing one alone would make them disagree. All frames go in, in order, before Detect is
    // called.
    engine::OnsetDetector detector(engine::OnsetOptions{}, clip.frequency(), 1024);
    std::vector<float> magnitudes;
    for (int frame = 0; frame < spectra.Count(); ++frame) {
        spectra.Magnitudes(frame, magnitudes);
        detector.AddFrame(magnitudes);
    }
    std::vector<float> times;
    for (const engine::OnsetPeak& peak : detector.Detect(spectra.HopSeconds())) times.push_back(spectra.FrameTime(peak.frame));
    return times;
}

// A decoded recording and its onsets (found on first use), kept for the
// whole run: every mode of a stage plays the same one.
struct Recording {
    std::shared_ptr<engine::AudioClip> clip;
    std::optional<std::vector<float>> onsetTimes;

    // Needs a decoded clip, which ForEachTrack asserts before it hands the recording on. The
    // reference stays good as long as the recording does.
    const std::vector<float>& onsets() {
        if (!onsetTimes) onsetTimes = OnsetTimes(*clip);
        return *onsetTimes;
    }
};

// Decodes a file at its first use and returns the kept recording after that. The map lives until
// the program ends and std::map does not move its entries, so the reference stays valid while
// others are added.
Recording& RecordingOf(const std::string& resource) {
    static std::map<std::string, Recording> decoded;
    const std::string path = ResourceFinder::Find(resource, ResourceKind::Audio);
    // The canonical path makes different names or links for one file share one entry. It throws
    // for a path that does not exist, so a resource that was not found goes under its own name.
    const std::string key = path.empty() ? resource : fs::canonical(path).string();
    Recording& recording = decoded[key];
    // When the file is missing or does not decode, the clip stays null; the caller has to check
    // it.
    if (!recording.clip && !path.empty()) recording.clip = engine::AudioDecoder::Decode(fs::path(path), resource).clip;
    return recording;
}

class BuiltinAudioTest : public BuiltinContentTest, public ::testing::WithParamInterface<std::string> {
protected:
    // Every track of the stage under test with the recording it plays.
    template <class Check>
    void ForEachTrack(Check check) {
        // A failed assertion in this function ends the walk over the tracks, whereas one inside
        // check only leaves that call, so the next track is still examined.
        const auto stage = CatalogueStage(GetParam());
        ASSERT_NE(stage, nullptr) << "not in the built-in catalogue";
        for (const auto& track : stage->trackDatas) {
            const std::string mode(ToString(track->levelMode()));
            const std::string fileId = stage->id + "_" + mode;
            SCOPED_TRACE(fileId);
            Recording& recording = RecordingOf("tracks/" + Packaged(track->urlMp3, fileId));
            ASSERT_NE(recording.clip, nullptr);
            check(*stage, mode, recording);
        }
    }
};

TEST_P(BuiltinAudioTest, EveryTrackHasAudioOfOneToTwoMinutesThatOutlastsItsNotes) {
    ForEachTrack([](const StageData& stage, const std::string& mode, Recording& recording) {
        EXPECT_GE(recording.clip->length(), 60.0);
        EXPECT_LE(recording.clip->length(), 120.0);
        const NoteList notes = LoadNotes(stage, mode);
        ASSERT_FALSE(notes.empty());
        // Only the last note is compared, which relies on the notes being in time order.
        EXPECT_LT(notes.back()->atTime, recording.clip->length());
    });
}

TEST_P(BuiltinAudioTest, EveryRoadNoteSitsOnAnOnsetOfItsAudio) {
    ForEachTrack([](const StageData& stage, const std::string& mode, Recording& recording) {
        const std::vector<float>& onsets = recording.onsets();
        const NoteList notes = LoadNotes(stage, mode);
        ASSERT_GT(notes.size(), 10u);
        std::vector<float> missed;
        for (const NoteDataPtr& note : notes) {
            // Finds the first onset not earlier than the tolerance allows, which needs the onsets
            // in ascending order, then tests that it is not too late. For a note at 10.00 s and
            // onsets at 9.95 and 10.02 the search gives 10.02, which passes; with 10.05 instead
            // the note is missed.
            const auto near = std::lower_bound(onsets.begin(), onsets.end(), note->atTime - OnsetTolerance);
            if (near == onsets.end() || *near > note->atTime + OnsetTolerance) missed.push_back(note->atTime);
        }
        // Times are collected first so that one failure reports how many notes are off;
        // missed.front() is evaluated only when there is one.
        EXPECT_TRUE(missed.empty()) << missed.size() << " of " << notes.size() << " road notes off the audio, first at "
                                    << missed.front() << " s";
    });
}

INSTANTIATE_TEST_SUITE_P(Stages, BuiltinAudioTest, ::testing::ValuesIn(PublishedStageIds()), StageName);

}  // namespace
