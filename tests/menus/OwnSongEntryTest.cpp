// The own-song entry of the song list in the whole game scene: the picker's
// answer imported into a Local stage, the entry's price, the row's texts,
// the refusals of files that cannot be songs, and deleting an own song.
// The analysis is a stand-in that finds as many onsets as a test asks.
#include "content/MidiCreator.h"
#include "content/OwnSong.h"
#include "content/SongAnalyzer.h"
#include "core/DataManager.h"
#include "core/GameScene.h"
#include "core/GameStateManager.h"
#include "core/GameUIManager.h"
#include "core/StageDatas.h"
#include "menus/songs/PopupStage.h"
#include "menus/songs/StageUI.h"
#include "platform/sdk/FilePicker.h"
#include "platform/store/FileSystem.h"
#include "services/LocalizedManager.h"
#include "services/PickerHelper.h"
#include "tests/support/HeadlessGameTest.h"
#include "ui/PopupMes.h"
#include "ui/UIToast.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sndfile.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Velora::Data::StageData;

// Imports files through the first row of the song list in a fully built scene, then checks the
// stage, the row, the files on disk and the save against each other. A test installs a
// CountedAnalyzer, writes a file outside the game's data folder and queues it as the picker's
// answer; the entry's own handler starts the import, and frames run until the list reports its
// end. Analyzer and answer must be in place before the handler is called. Catalogue, list and
// message box are reached through statics, so what one import leaves there is seen by the next.
constexpr const char* Tutorial = "sunrise_run";

// Finds `onsets` strong onsets half a second apart; holds its answer while `hold` is set.
class CountedAnalyzer final : public SongAnalyzer {
public:
    explicit CountedAnalyzer(int onsets) {
        // Onset i lies at 3.0 + 0.5 x i seconds: eleven of them run from 3.0 to 8.0 s, well inside
        // the default tone of 40 s.
        for (int i = 0; i < onsets; ++i) found.onsets.push_back({3.0f + 0.5f * static_cast<float>(i), 0.5f, 1.0f});
    }
    bool Start(const engine::AudioClip&, float) override { return true; }
    float progress() const override { return hold ? 0.5f : 1.0f; }
    bool isDone() const override { return !hold; }
    // Null while held, in step with isDone. The pointer leads into this object, so it is good only
    // as long as the analyzer lives.
    const engine::AudioAnalysisResult* result() const override { return hold ? nullptr : &found; }

    bool hold = false;
    engine::AudioAnalysisResult found;
};

// The defaults make a file the import accepts: 40 s is above the 30 s limit, and one channel at a
// low rate keeps it small, 40 x 11025 x 2 = 882,000 bytes of samples.
struct Shape {
    double seconds = 40.0;
    int rate = 11025;
    int channels = 1;
};

// A quiet tone of that shape; the stand-in analysis does not listen to it.
void WriteSong(const fs::path& path, const Shape& shape) {
    SF_INFO info{};
    info.samplerate = shape.rate;
    info.channels = shape.channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // There is no handle to ask after a failed open, so the null argument fetches the library's
    // last open error.
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    const auto frames = static_cast<std::size_t>(shape.seconds * shape.rate);
    // Samples are interleaved, so the buffer holds frames times channels, while the write below
    // counts frames. For 31 s at 8000 Hz in nine channels that is 248,000 frames and 2,232,000
    // samples.
    std::vector<short> samples(frames * static_cast<std::size_t>(shape.channels));
    // The sign flips every 20 samples, a square wave of about 276 Hz in mono at 11025 Hz.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<short>((i / 20) % 2 ? 800 : -800);
    sf_writef_short(file, samples.data(), static_cast<sf_count_t>(frames));
    // Closing completes the header and flushes the data; the file must not be picked before that.
    sf_close(file);
}

class OwnSongEntryTest : public HeadlessGameTest {
protected:
    void SetUp() override {
        HeadlessGameTest::SetUp();
        // Beside the data folder, not inside it, so a picked file is a stranger to the game and
        // its removal is up to TearDown. The name is derived from the data folder's, which ties it
        // to this run.
        picked = fs::path(dataDir).parent_path() / (fs::path(dataDir).filename().string() + "_picked");
        fs::create_directories(picked);
        GameUIManager::playFirstStageOnFirstStart = false;
        GameScene::Build();
        // Idle alone is not enough: the tests take rows by index, so the list must exist and have
        // been filled.
        ASSERT_TRUE(RunUntil([] {
            return GameStateManager::CurrentState() == GameState::Idle && PopupStage::instance() != nullptr &&
                   !PopupStage::instance()->objList.empty();
        }));
    }
    void TearDown() override {
        HeadlessGameTest::TearDown();
        // With an error code remove_all reports a failure here and does not throw out of TearDown.
        std::error_code ignored;
        fs::remove_all(picked, ignored);
    }

    // The creator takes ownership, so the returned reference is good until the analyzer is
    // replaced, for instance by another call. It needs the scene built, as it goes through
    // MidiCreator's instance.
    CountedAnalyzer& Analysis(int onsets) {
        auto analyzer = std::make_unique<CountedAnalyzer>(onsets);
        CountedAnalyzer& kept = *analyzer;
        MidiCreator::instance()->songAnalyzer = std::move(analyzer);
        return kept;
    }
    fs::path Song(const std::string& name, const Shape& shape = {}) {
        const fs::path path = picked / name;
        WriteSong(path, shape);
        return path;
    }
    static PopupStage& List() { return *PopupStage::instance(); }
    // Looked up on each call, because after an import row 0 shows a new entry and no longer the
    // one that was picked on.
    static StageUI* Entry() { return List().GetStageUI(0); }
    static StageDatas& Stages() { return *DataManager::StageDatas(); }
    static std::string EntryText() { return Entry()->descriptionInfo->text; }
    // The entry's own button with the picker answering `path`; runs until the import has ended.
    bool PickOnEntry(const fs::path& path) {
        sdk::FilePicker::QueueAnswer({true, path.string()});
        StageUI* entry = Entry();
        // Refuses a first row that is not the own-song entry, so the handler is never run on an
        // ordinary stage.
        if (entry == nullptr || !PopupStage::IsLocalEntry(*entry->data)) return false;
        entry->OnLocalSong();
        // The answer needs a moment to arrive and start the import. Without these frames
        // isImporting could still be false and the wait below would end at once. A true result
        // says that the import ended, not that it succeeded.
        RunFrames(2);
        return RunUntil([] { return !List().isImporting(); }, 1200);
    }
    void CloseMessageBox() {
        PopupMes::PressConfirm();
        ASSERT_TRUE(RunUntil([] { return PopupMes::Status() == UIAnimStatus::IsHide; }));
    }
    int OwnSongCount() const {
        return static_cast<int>(std::count_if(Stages().list.begin(), Stages().list.end(),
                                              [](const auto& s) { return s->unlockType == UnlockType::Local; }));
    }
    // The save's stage of that id, or null.
    nlohmann::json Saved(const std::string& id) const {
        std::ifstream in(dataDir + "/GameData.gd", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // Read from the file, so a change held only in memory does not count. With exceptions off,
        // a missing or broken save parses to a discarded value, which is not an object and gives
        // null.
        const nlohmann::json save = nlohmann::json::parse(text.str(), nullptr, false);
        if (!save.is_object()) return nullptr;
        for (const nlohmann::json& stage : save["gameData"]["stages"])
            if (stage.value("id", "") == id) return stage;
        return nullptr;
    }
    bool SongFolderEmpty() const {
        const fs::path folder = fs::path(dataDir) / OwnSong::CopyFolder;
        // A folder that no import has made yet counts as empty.
        return !fs::exists(folder) || fs::is_empty(folder);
    }

    fs::path picked;
};

TEST_F(OwnSongEntryTest, APickedSongBecomesALocalStageAfterTheTutorialAndStartsPlaying) {
    StageUI* entry = Entry();
    ASSERT_TRUE(PopupStage::IsLocalEntry(*entry->data)) << "the entry heads the list";
    EXPECT_TRUE(entry->data->isUnlocked) << "the first entry is free";
    EXPECT_EQ(entry->imageLocalSong->sprite, entry->spriteAddLocalSong);
    EXPECT_EQ(PopupStage::FreeLocalSong(), 1) << "making the entry spends nothing";
    EXPECT_EQ(Stages().Find(Tutorial)->index, 0);

    // Eleven is the least that passes: the test with ten notes is refused.
    Analysis(11);
    ASSERT_TRUE(PickOnEntry(Song("Night Walk - Home Band.wav")));
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::LoadGame) << "the new song starts at once";

    // The id comes from the file name without its extension: spaces become underscores, and the "
    // - " shrinks to a single one. The part before the dash gives the name, the part after it the
    // description.
    const auto stage = Stages().Find("Night_Walk_Home_Band");
    ASSERT_TRUE(stage);
    EXPECT_EQ(DataManager::CurrentStage(), stage);
    EXPECT_EQ(stage->name, "Night Walk");
    EXPECT_EQ(stage->description, "Home Band");
    EXPECT_EQ(stage->unlockType, UnlockType::Local);
    EXPECT_EQ(stage->midiType, MidiType::Local);
    EXPECT_EQ(Stages().Find(Tutorial)->index, 0) << "index 0 stays the tutorial's";
    EXPECT_GT(stage->index, 0);
    ASSERT_EQ(stage->trackDatas.size(), 1u);
    const fs::path copy = fs::path(dataDir) / OwnSong::CopyFolder / "Night Walk - Home Band.wav";
    EXPECT_EQ(stage->trackDatas[0]->urlMp3, "file://" + fs::absolute(copy).string());
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_TRUE(fs::exists(stage->trackDatas[0]->urlMid));

    const nlohmann::json saved = Saved(stage->id);
    ASSERT_TRUE(saved.is_object()) << "saved at once";
    // The catalogue's index is checked above; this one is from the save, so a restart does not put
    // the own song in the tutorial's place either.
    EXPECT_GT(saved["index"].get<int>(), 0);

    EXPECT_EQ(PopupStage::FreeLocalSong(), 0) << "spent by the import";
    StageUI* next = Entry();
    // Row 0 is fetched again: the stage picked on has become the song, and another entry has taken
    // its place.
    ASSERT_TRUE(next && PopupStage::IsLocalEntry(*next->data)) << "a new entry heads the list";
    EXPECT_FALSE(next->data->isUnlocked) << "the next one costs a video";
    EXPECT_EQ(next->imageLocalSong->sprite, next->spriteVideoLocalSong);
    EXPECT_GT(next->data->index, 0);
}

// An entry made again before any import (one that was never saved) is free again.
TEST_F(OwnSongEntryTest, TheFreeEntryIsSpentByAnImportNotByMakingIt) {
    const auto first = Entry()->data;
    PopupStage::ResetData();
    // Taken out of the catalogue too, so InitData has to make a new entry. `first` keeps the old
    // stage alive, so the new one cannot have the same address and pass for it.
    std::erase(Stages().list, first);
    PopupStage::InitData();
    ASSERT_NE(Entry()->data, first);
    EXPECT_TRUE(Entry()->data->isUnlocked);
    EXPECT_EQ(PopupStage::FreeLocalSong(), 1);
}

TEST_F(OwnSongEntryTest, TooFewNotesEmptyTheEntryAgainAndTheErrorFollowsASecondLater) {
    // One short of the eleven that make a song.
    Analysis(10);
    const std::size_t stages = Stages().list.size();
    ASSERT_TRUE(PickOnEntry(Song("Ten Notes.wav")));
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Idle);
    // The entry is itself a stage in the catalogue, so an unchanged count means that it was
    // emptied and kept, neither removed nor doubled.
    EXPECT_EQ(Stages().list.size(), stages);
    EXPECT_EQ(Entry()->data->name, OwnSong::EntryName);
    EXPECT_TRUE(Entry()->data->id.empty());
    EXPECT_EQ(EntryText(), "Something wrong... try another song!");
    // The row says it at once and the toast about a second later, so the toast is checked on both
    // sides of that second.
    EXPECT_NE(UIToast::CurrentText(), "Something wrong... try another song!") << "not before a second";
    RunSeconds(1.1);
    EXPECT_EQ(UIToast::CurrentText(), "Something wrong... try another song!");
    EXPECT_TRUE(SongFolderEmpty()) << "the copy goes with the failure";
    EXPECT_EQ(PopupStage::FreeLocalSong(), 1);
}

// Outside input: whatever the file, the player reads why in words of their
// own and no stage is made.
TEST_F(OwnSongEntryTest, FilesThatCannotBeSongsAreRefusedOnTheRow) {
    struct Case {
        std::string name;
        std::string file;
        std::optional<Shape> shape;  // else the bytes
        std::string bytes;
        std::string title;
        std::string message;
    };
    const std::string fail = "Cannot add this song";
    const std::string notASong =
        "This file is not a song the game can play. Please choose an MP3, WAV, OGG or FLAC file.";
    // Each file has one fault. Exactly 30 s is refused, so the limit itself is not enough. The
    // nine-channel file lasts 31 s and the low-rate one the default 40 s, so their length is not
    // what stops them. A message starting with a blank is compared only at its end, as the id in
    // front of it is not fixed by the test.
    const std::vector<Case> cases = {
        {"thirty seconds", "short.wav", Shape{.seconds = 30.0}, {}, fail,
         "This song is too short. Please choose one longer than 30 seconds."},
        {"nine channels", "wide.wav", Shape{.seconds = 31.0, .rate = 8000, .channels = 9}, {}, fail, notASong},
        {"rate too low", "low.wav", Shape{.rate = 800}, {}, fail, notASong},
        {"not audio", "letter.mp3", std::nullopt, "Dear player, this is no song.", fail, notASong},
        {"empty", "empty.ogg", std::nullopt, "", fail, notASong},
        {"a packaged song's id", "sunrise_run.wav", Shape{}, {}, "Song is exit",
         "sunrise_run is exit! Please choose another song!"},
        {"no extension", "noextension", std::nullopt, "x", "Song is exit", " is exit! Please choose another song!"},
        // A file of the game's own is read, never moved or taken away.
        {"the save itself", "", std::nullopt, {}, fail, notASong},
    };
    // Twenty onsets are more than enough, so a refusal below is due to the file and not to too few
    // notes.
    Analysis(20);
    const std::size_t stages = Stages().list.size();
    // The last case picks the save itself, so it has to be on disk before the loop.
    DataManager::Save();
    ASSERT_TRUE(fs::exists(fs::path(dataDir) / "GameData.gd"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path save = fs::path(dataDir) / "GameData.gd";
        // An empty file name stands for the save; nothing is written in that case.
        const fs::path path = c.file.empty() ? save : picked / c.file;
        if (c.shape) WriteSong(path, *c.shape);
        else if (!c.file.empty()) std::ofstream(path, std::ios::binary) << c.bytes;
        ASSERT_TRUE(PickOnEntry(path));
        ASSERT_TRUE(RunUntil([] { return PopupMes::Status() == UIAnimStatus::IsShow; }));
        EXPECT_EQ(PopupMes::instance()->title(), c.title);
        // The whole text is the player's: no loader's or decoder's words in it.
        if (c.message.front() == ' ') EXPECT_TRUE(PopupMes::instance()->message().ends_with(c.message));
        else EXPECT_EQ(PopupMes::instance()->message(), c.message);
        // The row repeats the box's message word for word, so the reason can still be read once
        // the box is closed.
        EXPECT_EQ(EntryText(), PopupMes::instance()->message());
        EXPECT_EQ(Stages().list.size(), stages);
        EXPECT_TRUE(Entry()->data->id.empty());
        EXPECT_TRUE(SongFolderEmpty());
        EXPECT_TRUE(fs::exists(save));
        // The next case waits for a box to show; one left open would meet that wait at once with
        // the old text.
        CloseMessageBox();
    }
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Idle);
}

// The refusal is the player's to read, in the player's language.
TEST_F(OwnSongEntryTest, ARefusedFileIsExplainedInThePlayersLanguage) {
    LocalizedManager::Table russian;
    const auto text = engine::FileSystem::ReadAll(std::string(GAME_RESOURCES_DIR) + "/localization/ru-RU.json",
                                                  LocalizedManager::maxFileBytes);
    ASSERT_TRUE(text && LocalizedManager::ParseTable(*text, russian));
    // Swapped in after the scene was built, so the refusal has to look its words up when it is
    // made. The expected texts come from the same table, and a reworded translation does not break
    // the test.
    LocalizedManager::localizedData = russian;
    Analysis(20);
    const fs::path path = picked / "letter.mp3";
    std::ofstream(path, std::ios::binary) << "Dear player, this is no song.";
    ASSERT_TRUE(PickOnEntry(path));
    ASSERT_TRUE(RunUntil([] { return PopupMes::Status() == UIAnimStatus::IsShow; }));
    EXPECT_EQ(PopupMes::instance()->title(), russian.at("base_CannotAddSong"));
    EXPECT_EQ(PopupMes::instance()->message(), russian.at("base_SongNotAudio"));
    EXPECT_EQ(EntryText(), russian.at("base_SongNotAudio"));
    CloseMessageBox();
}

// Songs no stage owns (an import killed before its stage was saved) go at
// the next import; what a stage owns, the copies this program is making and
// whatever a link in the folder names stay.
TEST_F(OwnSongEntryTest, TheNextImportSweepsSongsNoStageOwns) {
    Analysis(11);
    ASSERT_TRUE(PickOnEntry(Song("Kept.wav")));
    ASSERT_TRUE(Stages().Find("Kept"));
    // The import has moved on to loading the song; the list and its new entry are wanted again for
    // a second pick.
    GameStateManager::Idle(true);
    ASSERT_TRUE(RunUntil([] { return List().PositionOf("Kept") >= 0 && PopupStage::IsLocalEntry(*Entry()->data); }));
    // As a watched video unlocks it.
    Entry()->data->isUnlocked = true;
    const fs::path songs = fs::path(dataDir) / OwnSong::CopyFolder;
    const fs::path outside = picked / "outside.wav";
    std::ofstream(outside) << "a file of the player's";
    // Temporaries carry a process id. With this program's own id the file counts as a copy in the
    // making and stays; the one numbered 4242 counts as left over and goes.
    const std::string mine = "Mine.wav." + std::to_string(getpid()) + "-999999.tmp";
    for (const std::string& name : {std::string("Stray.wav"), std::string("Cut.wav.4242-7.tmp"), mine})
        std::ofstream(songs / name) << "left";
    fs::create_symlink(outside, songs / "Link.wav");
    // A directory is not a song, so the sweep has to leave it alone.
    fs::create_directory(songs / "folder");

    ASSERT_TRUE(PickOnEntry(Song("Next.wav")));
    ASSERT_TRUE(Stages().Find("Next"));
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(songs)) left.insert(entry.path().filename().string());
    // Stray.wav, Cut.wav.4242-7.tmp and Link.wav are gone. A set is compared because directory
    // iteration has no fixed order.
    EXPECT_EQ(left, (std::set<std::string>{"Kept.wav", "Next.wav", mine, "folder"}));
    EXPECT_TRUE(fs::exists(outside)) << "a link goes, not what it names";
}

// A save the game could not read is kept aside, and may own songs the
// catalogue lost with it: only temporaries go then.
TEST_F(OwnSongEntryTest, WhileASaveIsKeptAsideOnlyTemporariesAreSwept) {
    const fs::path songs = fs::path(dataDir) / OwnSong::CopyFolder;
    fs::create_directories(songs);
    std::ofstream(fs::path(dataDir) / "GameData.gd.corrupt") << "unreadable";
    // No stage in the catalogue owns this file, so without the kept-aside save it would be swept
    // like Stray.wav in the test above.
    std::ofstream(songs / "Old.wav") << "the kept-aside save's";
    std::ofstream(songs / "Cut.wav.4242-7.tmp") << "left";
    Analysis(11);
    ASSERT_TRUE(PickOnEntry(Song("New.wav")));
    EXPECT_TRUE(fs::exists(songs / "Old.wav"));
    EXPECT_FALSE(fs::exists(songs / "Cut.wav.4242-7.tmp"));
    EXPECT_TRUE(fs::exists(songs / "New.wav"));
}

// A picker that fails says why; an answer that comes while another row is
// current is dropped without a word.
TEST_F(OwnSongEntryTest, AFailedPickOrOneForAnotherRowImportsNothing) {
    sdk::FilePicker::QueueAnswer({false, "Cancelled"});
    Entry()->OnLocalSong();
    RunFrames(2);
    EXPECT_EQ(UIToast::CurrentText(), "Cancelled");
    EXPECT_FALSE(List().isImporting());

    const std::size_t stages = Stages().list.size();
    // The completion is raised directly, without the entry's handler, to play an answer that
    // arrives when row 1 has become the current one.
    PopupStage::SetCurrentUI(List().GetStageUI(1));
    PickerHelper::OnPickCompleted.Invoke(Song("Elsewhere.wav").string());
    // Gives a wrongly accepted answer time to start an import before the checks that nothing
    // happened.
    RunFrames(30);
    EXPECT_FALSE(List().isImporting());
    EXPECT_EQ(Stages().list.size(), stages);
    EXPECT_EQ(PopupMes::Status(), UIAnimStatus::IsHide);
    EXPECT_TRUE(SongFolderEmpty());
}

// The analysis texts go to the entry being imported, and the import fills
// that entry's stage, whichever row the player taps meanwhile.
TEST_F(OwnSongEntryTest, TheImportWritesOnlyToItsEntry) {
    CountedAnalyzer& analysis = Analysis(12);
    // Held before the pick, so the import stops in its analysis for as long as the test needs.
    analysis.hold = true;
    sdk::FilePicker::QueueAnswer({true, Song("Slow One.wav").string()});
    // The stage is kept, not the row: once the import is done row 0 shows another entry, while
    // this stage has become the song.
    const auto entry = Entry()->data;
    // PickOnEntry is not used here, as it waits for the end of an import that cannot end while the
    // analysis is held.
    Entry()->OnLocalSong();
    // Only the start of the text is compared, so whatever follows it while the analysis runs is
    // left open.
    ASSERT_TRUE(RunUntil([] { return EntryText().rfind("Analyzing", 0) == 0; }, 900)) << EntryText();
    EXPECT_EQ(Entry()->data->name, "Slow One") << "the row shows the song while it is analysed";
    StageUI* other = List().GetStageUI(2);
    PopupStage::SetCurrentUI(other);
    EXPECT_EQ(EntryText().rfind("Analyzing", 0), 0u);
    analysis.hold = false;
    ASSERT_TRUE(RunUntil([] { return !List().isImporting(); }));
    EXPECT_EQ(entry->id, "Slow_One");
    EXPECT_NE(other->data->id, "Slow_One");
    EXPECT_EQ(DataManager::CurrentStage(), entry);
}

TEST_F(OwnSongEntryTest, ADeletedOwnSongLeavesTheSaveAndItsFiles) {
    Analysis(11);
    ASSERT_TRUE(PickOnEntry(Song("Gone Soon.wav")));
    const auto stage = Stages().Find("Gone_Soon");
    ASSERT_TRUE(stage);
    const std::string copy = stage->trackDatas[0]->urlMp3.substr(std::string("file://").size());
    const std::string notes = stage->trackDatas[0]->urlMid;
    // Back on the list, as after the run.
    GameStateManager::Idle(true);
    ASSERT_TRUE(RunUntil([&] { return List().PositionOf("Gone_Soon") >= 0 && PopupMes::Status() == UIAnimStatus::IsHide; }));
    StageUI* row = List().GetStageUI(List().PositionOf("Gone_Soon"));
    ASSERT_TRUE(row->buttonDelete->gameObject().activeSelf());

    row->OnDelete();
    ASSERT_TRUE(RunUntil([] { return PopupMes::Status() == UIAnimStatus::IsShow; }));
    EXPECT_EQ(PopupMes::instance()->title(), "Delete song");
    EXPECT_EQ(PopupMes::instance()->message(), "Are you sure to delete Gone Soon?");
    // In this box the confirm button keeps the song and the cancel button, labelled Delete,
    // removes it. Both are tried, so swapping them fails the test.
    PopupMes::PressConfirm();
    ASSERT_TRUE(RunUntil([] { return PopupMes::Status() == UIAnimStatus::IsHide; }));
    EXPECT_TRUE(Stages().Find("Gone_Soon")) << "the first button keeps the song";

    row->OnDelete();
    ASSERT_TRUE(RunUntil([] { return PopupMes::Status() == UIAnimStatus::IsShow; }));
    EXPECT_EQ(PopupMes::instance()->cancelLabel(), "Delete");
    PopupMes::PressCancel();
    ASSERT_TRUE(RunUntil([] { return !DataManager::StageDatas()->Find("Gone_Soon"); }));
    EXPECT_EQ(List().PositionOf("Gone_Soon"), -1);
    // The save on disk is read here, as a song gone only from the catalogue would return with the
    // next start.
    EXPECT_TRUE(Saved("Gone_Soon").is_null()) << "saved at once: a restart does not bring it back";
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(fs::exists(notes));
    EXPECT_TRUE(PopupStage::IsLocalEntry(*Entry()->data));
    EXPECT_EQ(Stages().Find(Tutorial)->index, 0);
}

}  // namespace
