/*
 * Checks how a game save turns into text, comes back from text, and lives on disk with its backup.
 * The first tests work on text alone: they write a filled record, read it back, and feed in text
 * that is broken, edited by hand or too long. The later ones go through SaveData and LoadData and
 * look at the files beside the save path: the backup, the temporary file and the copies set aside
 * as corrupt. Log lines gathered by the fixture class serve as evidence along with the returned
 * data, so some tests clear them just before the call they examine.
 */
#include "content/SaveSerializer.h"
#include "platform/ui/Text.h"
#include "tests/core/data_test_kit.h"
#include "ui/DateTimeConverter.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

using Velora::Data::ItemSave;
using Velora::Data::StageData;
using Velora::Data::TrackData;

namespace {

class SaveSerializerTest : public DataTest {
protected:
    // Reads from the save folder under GAME_FIXTURES_DIR, a path set by the build, so the result
    // does not depend on the working directory.
    static std::string Fixture(const std::string& name) {
        return ReadText(std::string(GAME_FIXTURES_DIR) + "/save/" + name);
    }
    // Every field away from its default.
    static GameData Filled() {
        GameData data;
        // Both config and user are dereferenced straight after construction, so a default GameData
        // has to own one of each. A record read from text gives no such promise: ListsAreCapped
        // gets null for both.
        GameConfig& c = *data.config;
        c.timePlayToShowAds = 31;
        c.timePlayRedueToShowAds = 16;
        c.completeGameToShowAds = 2;
        c.rebornType = RebornType::Checkpoint;
        c.rebornBy = RebornBy::Diamond;
        c.rebornShowOnHyperMode = 1;
        c.remoteData = "{\"allABTests\":[]}";
        c.gameStageUrl = "http://h/list.csv";
        c.gameStageData = "index,id\n0,a";
        c.gamePlayAtFirstTime = 0;
        c.suggestUpdateVersion = 77;
        c.SetGameFlow(GameMode::HyperCasual);
        c.SetGameShowLevelMode(ShowGameLevelMode::Popup);
        c.showPauseInGame = 1;
        c.showScaleOnReward = 1;
        c.gameVisualVibration = 3;
        c.SetGameDifficult(1.25f);
        c.SetGameDifficultMax(1.9f);
        c.SetGameSpeedMin(7.5f);
        c.SetGameSpeedMax(13.25f);
        c.SetGameVibrate(1);
        c.SetGameTileMoveIn(0.3f);
        c.SetGameShowTutorialControl(0.07f);
        c.SetGameShowTutorialOnLoading(2.5f);
        c.SetGameShowProcessReward(0);
        c.SetWinStreakMode(0);
        c.SetPlayStart(120);
        c.SetRemoveObstacle(0);
        c.SetRemoveObstacleStep(4);
        c.SetLiveAtStart(5);
        c.SetLiveAtReborn(2);
        c.SetRebornCountDown(6);
        c.SetRebornCountMax(2);
        c.SetRebornFree(3);
        c.SetRebornAutoHide(0);
        c.SetRebornNoThanks(2);
        c.rebornOnlyProcess = 0.2f;

        UserData& u = *data.user;
        u.name = "Ana";
        u.id = "u-1";
        u.email = "ana@example.invalid";
        u.SetCountryCode("PT");
        u.SetVersionInstall(100);
        u.SetVersionCurrent(101);
        u.isNew = true;
        u.SetSession(4);
        // 5000000000 is larger than 4294967295, the highest unsigned 32-bit value, so a narrower
        // type anywhere between writer and reader would change it. The two play times use
        // 7000000000 and 8000000000 for the same check.
        u.SetTotalPlay(5000000000LL);
        u.SetTotalWin(6);
        u.SetTotalTimePlay(7000000000LL);
        u.SetWinStart(8);
        u.SetTotalAdInterstitial(9);
        u.SetTotalAdRewarded(10);
        u.SetTotalAdBanner(11);
        u.SetAbTesting("B");
        u.SetSource("ads");
        u.SetCountry("Portugal");
        u.SetIpAddress("10.0.0.1");
        u.user_id = "device";
        u.advertising_id = "adid";
        u.attribution_id = "attr";
        u.mediation_id = "med";
        u.live = 12;
        u.liveCountDown = 13;
        u.latencyUser = 0.125f;
        u.level = 14;
        u.SetLastTimeUpdate(DateTimeConverter::ToDateTime("2023-12-31 23:59:58"));
        u.SetFistTimeOpen(DateTimeConverter::ToDateTime("2020-02-29 12:00:00"));
        // The two calls are needed together. Going from 0 to 900 counts as 900 earned, and going
        // down to 850 counts as 50 spent, so balance, earned and spent end as three different
        // numbers and a mix-up between them shows.
        u.SetTotalCoin(900);
        u.SetTotalCoin(850);
        u.SetTotalDiamond(40);
        u.SetTotalStar(17);
        u.lastClaimTime = "2024-01-02 07:00:00";
        u.lastClaimIndex = 3;

        // A new StageData already holds one track for the mode it is given. The hard track pushed
        // below is therefore the second, which is the count the round trip expects.
        auto s = std::make_shared<StageData>(LevelMode::Easy);
        s->name = "Song";
        s->id = "song_1";
        s->idThumb = "thumb_1";
        s->index = 3;
        s->description = "desc";
        s->unlockType = UnlockType::Coin;
        s->unlockBy = UnlockType::Ads;
        s->unlockPrice = 250;
        s->isUnlocked = true;
        s->isSelected = true;
        s->count = 21;
        s->countHit = 22;
        s->unlockPay = 23;
        s->isSuggestion = true;
        s->isPublish = false;
        s->totalPlay = 24;
        s->star = 3;
        s->process = 88;
        s->score = 9999;
        s->accurate = 97;
        s->combo = 50;
        s->totalTimePlay = 8000000000LL;
        s->totalRestart = 25;
        s->totalReborn = 26;
        s->totalPass = 27;
        s->totalFail = 28;
        s->totalComplete = 29;
        s->isFavorite = true;
        s->midiType = MidiType::Hard;
        auto hard = std::make_shared<TrackData>(LevelMode::Hard);
        hard->unlockType = UnlockType::Notice;
        hard->unlockBy = UnlockType::Coin;
        hard->unlockPrice = 30;
        hard->unlockPay = 31;
        hard->isUnlocked = true;
        hard->star = 2;
        hard->totalPlay = 32;
        hard->urlMp3 = "http://h/hard.mp3";
        hard->urlMid = "http://h/hard.bin";
        hard->urlLevel = "http://h/hard.csv";
        s->trackDatas.push_back(hard);
        // Selects the track that track() returns. The mode differs from the Easy one given to the
        // constructor, so a reader that dropped it would return the wrong track.
        s->SetLevelMode(LevelMode::Hard);
        s->location = Location::Replay;  // not saved
        data.stages.push_back(s);

        ItemSave ball;
        ball.name = "Ball";
        ball.id = "ball_9";
        ball.idThumb = "pic";
        ball.index = 2;
        ball.description = "shiny";
        ball.unlockType = UnlockType::Ads;
        ball.unlockBy = UnlockType::Ads;
        ball.unlockPrice = 3;
        ball.isUnlocked = true;
        ball.isSelected = true;
        ball.count = 33;
        ball.countHit = 34;
        ball.unlockPay = 35;
        data.balls.push_back(ball);
        return data;
    }
};

}  // namespace

// Compares the two texts first, which covers whatever ToText writes. That alone would miss a field
// the writer leaves out, since it would be absent from both texts, so the checks after it read
// chosen fields from the loaded record.
TEST_F(SaveSerializerTest, EveryFieldRoundTrips) {
    const GameData original = Filled();
    const std::string text = SaveSerializer::ToText(original);
    std::string error;
    std::vector<std::string> problems;
    const auto back = SaveSerializer::FromText(text, &error, &problems);
    ASSERT_NE(back, nullptr) << error;
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(SaveSerializer::ToText(*back), text) << "nothing lost or changed on the way";

    GameConfig& c = *back->config;
    EXPECT_EQ(c.rebornBy, RebornBy::Diamond);
    EXPECT_EQ(c.gameFlow(), GameMode::HyperCasual);
    EXPECT_FLOAT_EQ(c.gameSpeedMax(), 13.25f);
    EXPECT_FLOAT_EQ(c.gameShowTutorialControl(), 0.07f);
    EXPECT_EQ(c.rebornNoThanks(), 2);
    EXPECT_EQ(c.gameStageData, "index,id\n0,a");
    UserData& u = *back->user;
    EXPECT_EQ(u.countryCode(), "PT");
    EXPECT_EQ(u.totalPlay(), 5000000000LL);
    EXPECT_EQ(u.abTesting(), "B");
    EXPECT_EQ(u.totalCoin(), 850);
    // These three values follow from the two SetTotalCoin calls in Filled: 900 earned, 50 spent,
    // 850 left. Reading the balance back must not count as earning again, or the earned total
    // would no longer be 900.
    EXPECT_EQ(u.totalCoinEarn, 900);
    EXPECT_EQ(u.totalCoinSpend, 50);
    EXPECT_EQ(u.star, 17);
    EXPECT_FLOAT_EQ(u.latencyUser, 0.125f);
    EXPECT_EQ(u.lastTimeUpdate(), DateTimeConverter::ToDateTime("2023-12-31 23:59:58"));
    EXPECT_EQ(u.fistTimeOpen(), DateTimeConverter::ToDateTime("2020-02-29 12:00:00"));
    EXPECT_EQ(u.lastClaimTime, "2024-01-02 07:00:00") << "a daily claim is saved with the wallet";
    EXPECT_EQ(u.lastClaimIndex, 3);
    ASSERT_EQ(back->stages.size(), 1u);
    const StageData& s = *back->stages[0];
    EXPECT_EQ(s.totalTimePlay, 8000000000LL);
    EXPECT_EQ(s.midiType, MidiType::Hard);
    EXPECT_FALSE(s.isPublish);
    EXPECT_EQ(s.levelMode(), LevelMode::Hard);
    EXPECT_EQ(s.location, Location::Home) << "location is not saved";
    // The list in the text stands for the whole list. If the reader added the saved tracks to the
    // one a new stage starts with, there would be three here.
    ASSERT_EQ(s.trackDatas.size(), 2u);
    EXPECT_EQ(s.track()->urlLevel, "http://h/hard.csv");
    EXPECT_EQ(s.track()->unlockType, UnlockType::Notice);
    ASSERT_EQ(back->balls.size(), 1u);
    EXPECT_EQ(back->balls[0].unlockPay, 35);
    EXPECT_EQ(back->balls[0].countHit, 34);
}

// The searched strings include the space after the colon, so a change in the writer's spacing
// fails this test even though the JSON would mean the same. The other searches keep C++ type names
// out of the file, so that renaming a class cannot make old saves unreadable.
TEST_F(SaveSerializerTest, TheFileNamesNoTypes) {
    const std::string text = SaveSerializer::ToText(Filled());
    EXPECT_NE(text.find("\"format\": \"velora-save\""), std::string::npos);
    EXPECT_NE(text.find("\"version\": 1"), std::string::npos);
    EXPECT_EQ(text.find("Velora::"), std::string::npos);
    EXPECT_EQ(text.find("\"StageData\""), std::string::npos);
    EXPECT_EQ(text.find("$type"), std::string::npos);
}

TEST_F(SaveSerializerTest, TextThatIsNoSaveReadsAsNone) {
    // Each row is refused as a whole, unlike a single bad field, which costs only that field. The
    // rows go from text that is no JSON to well-formed JSON with the wrong format, version or kind
    // of gameData. The last row nests 100000 lists, where a reader that calls itself once per
    // level without a limit could run out of stack.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"truncated", Fixture("truncated.gd")},
        {"binary garbage", Fixture("garbage.gd")},
        {"a list", "[1,2,3]"},
        {"another format", R"({"format":"other","version":1,"gameData":{}})"},
        {"a newer version", R"({"format":"velora-save","version":2,"gameData":{}})"},
        {"no version", R"({"format":"velora-save","gameData":{}})"},
        {"no game data", R"({"format":"velora-save","version":1,"gameData":[]})"},
        {"deep nesting", std::string(100000, '[') + std::string(100000, ']')},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that a reason left by an earlier row cannot satisfy the
        // check for this one.
        std::string error;
        EXPECT_EQ(SaveSerializer::FromText(c.text, &error), nullptr) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

// Damage inside a valid save is handled field by field: a value of the wrong kind or out of range
// falls back, an unusable stage is dropped, and the rest is kept. The error argument is null here,
// so callers may leave it out and still collect the problems.
TEST_F(SaveSerializerTest, AHandEditedSaveKeepsWhatItCan) {
    std::vector<std::string> problems;
    const auto data = SaveSerializer::FromText(Fixture("hand_edited.gd"), nullptr, &problems);
    ASSERT_NE(data, nullptr);
    EXPECT_FLOAT_EQ(data->config->gameSpeedMin(), 8.0f) << "the wrong kind keeps the default";
    EXPECT_FLOAT_EQ(data->config->gameSpeedMax(), 14.5f);
    EXPECT_EQ(data->config->rebornType, RebornType::Continue) << "7 is no reborn type";
    EXPECT_EQ(data->config->gameStageUrl, "http://example.invalid/list.csv");
    EXPECT_EQ(data->user->totalCoin(), 0);
    EXPECT_EQ(data->user->session(), 0);
    EXPECT_EQ(data->user->totalPlay(), 12);
    EXPECT_FALSE(data->user->isNew);
    EXPECT_EQ(data->user->star, 0) << "out of range for its type";
    EXPECT_EQ(data->user->name, "Player");
    EXPECT_EQ(data->user->lastTimeUpdate(), DateTimeConverter::Fallback()) << "unreadable date text";
    ASSERT_EQ(data->stages.size(), 2u) << "the unsafe id and the null are left out";
    EXPECT_EQ(data->stages[0]->id, "song_a");
    EXPECT_EQ(data->stages[0]->star, 2);
    EXPECT_EQ(data->stages[0]->unlockType, UnlockType::Star);
    ASSERT_EQ(data->stages[0]->trackDatas.size(), 1u);
    EXPECT_EQ(data->stages[0]->trackDatas[0]->levelMode(), LevelMode::Hard);
    EXPECT_EQ(data->stages[1]->totalTimePlay, 99);
    EXPECT_EQ(data->stages[1]->trackDatas.size(), 1u) << "a track list that is not one keeps the default track";
    ASSERT_EQ(data->balls.size(), 1u);
    // A lower bound, so that reporting one more problem does not break the test. The texts that
    // matter are looked up one by one below.
    EXPECT_GE(problems.size(), 11u);
    const auto mentions = [&problems](const std::string& text) {
        return std::any_of(problems.begin(), problems.end(),
                           [&text](const std::string& p) { return p.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(mentions("config._gameSpeedMin"));
    EXPECT_TRUE(mentions("user._totalCoin"));
    // The index counts entries in the file, not in the loaded list. Entries 1 and 2 were dropped,
    // so the loaded stages[1] checked above comes from a later entry of the file.
    EXPECT_TRUE(mentions("stages[1] has an id that is not a safe file name"));
    EXPECT_TRUE(mentions("stages[2] is not a record"));
}

// The save, the packaged stage catalogue and texts at the edges of what the
// plain reader takes read into the same records, problems and reasons as
// the general reading, which a member name with an escape sends them to.
TEST_F(SaveSerializerTest, ThePlainReaderReadsWhatTheGeneralReadingReads) {
    const auto generalWay = [](const std::string& text) {
        const std::size_t open = text.find('{');
        return open == std::string::npos ? text : text.substr(0, open + 1) + R"("\u0078": 0, )" + text.substr(open + 1);
    };
    // Stops just before the value of gameData. Each case built on it supplies that value and also
    // the brace that closes the outer object, which is why most of them end with an extra "}".
    const std::string head = R"({"format":"velora-save","version":1,"gameData":)";
    // The edges include numbers (-0, 1e1, 2147483647 as the largest signed 32-bit value,
    // 4294967296 as one more than unsigned 32 bits can hold), a repeated id, a bracket and an
    // escaped quote inside a name, a brace too many, a repeated version and text after the end. In
    // these places a shortcut reader could easily differ from a full one.
    const std::string cases[] = {
        SaveSerializer::ToText(Filled()),
        ReadText(std::string(GAME_RESOURCES_DIR) + "/tuning/stage_datas.json"),
        Fixture("hand_edited.gd"),
        head + R"({"config":{"_gameSpeedMin":-0,"_gameSpeedMax":1e1,"rebornType":1},"user":{"_totalCoin":4294967296}})" + "}",
        head + R"({"user":{"_totalCoin":-3,"name":"P"},"balls":[{"id":"b","count":2147483647}]})" + "}",
        head + R"({"stages":[{"id":"s","star":1.5},{"id":"t","trackDatas":null}],"other":[[{"x":"\t"}]]})" + "}",
        head + R"({"stages":[{"id":"s","trackDatas":[{"name":"Hard","_levelMode":2},{}]},{"id":"s","id":"u"}]})" + "}",
        head + R"({"stages":[{"id":"../up"}],"balls":{}})" + "}",
        head + R"({"stages":[{"id":"s","trackDatas":[{"name":"a]\"}b"},5]}]})" + "}",
        head + R"({"stages":[{"id":"s","trackDatas":[{"name":"x"}}],"star":1}]})" + "}",
        head + R"({"stages":[{"id":"s","name":")" + std::string(engine::Text::maxShownCharacters + 5, 'n') + R"("}]})" + "}",
        head + R"({},"version":1})",
        head + R"({"stages":[]}} trailing)",
    };
    for (const std::string& text : cases) {
        std::string plainError;
        std::string generalError;
        std::vector<std::string> plainProblems;
        std::vector<std::string> generalProblems;
        const auto plain = SaveSerializer::FromText(text, &plainError, &plainProblems);
        const auto general = SaveSerializer::FromText(generalWay(text), &generalError, &generalProblems);
        const std::string what = text.substr(0, 80);
        // Stops the test when only one of the two readings succeeds. After this line, checking
        // plain for null also covers general, so both can be dereferenced.
        ASSERT_EQ(plain == nullptr, general == nullptr) << what;
        if (plain) {
            EXPECT_EQ(SaveSerializer::ToText(*plain), SaveSerializer::ToText(*general)) << what;
        }
        EXPECT_EQ(plainProblems, generalProblems) << what;
        // Where a syntax error lies moves with the added member.
        const auto reason = [](const std::string& error) { return error.substr(0, error.find(" at line")); };
        // An error without " at line" is compared whole: find then returns npos, and substr takes
        // that as everything to the end.
        EXPECT_EQ(reason(plainError), reason(generalError)) << what;
    }
}

TEST_F(SaveSerializerTest, ListsAreCapped) {
    std::string stages = "[";
    // The condition is <=, so the list holds one stage more than the limit. With a limit of 2 it
    // would read [{},{},{}]. The comma goes in front of each entry but the first, since a trailing
    // one would be a syntax error.
    for (std::size_t i = 0; i <= SaveSerializer::maxStages; ++i) stages += i ? ",{}" : "{}";
    stages += "]";
    std::vector<std::string> problems;
    const auto data = SaveSerializer::FromText(
        R"({"format":"velora-save","version":1,"gameData":{"stages":)" + stages + "}}", nullptr, &problems);
    ASSERT_NE(data, nullptr);
    // The surplus entry is dropped and the load still succeeds; a long list does not make the save
    // unreadable.
    EXPECT_EQ(data->stages.size(), SaveSerializer::maxStages);
    // The reader leaves these pointers null and does not fill in defaults, so code that uses a
    // loaded record has to check them before dereferencing.
    EXPECT_EQ(data->user, nullptr) << "no profile in the file";
    EXPECT_EQ(data->config, nullptr) << "no configuration in the file";
}

TEST_F(SaveSerializerTest, LoadingAMissingFileCreatesNothing) {
    EXPECT_EQ(SaveSerializer::LoadData("GameData"), nullptr);
    EXPECT_TRUE(HasDebugLog("[LoadData] Error GameData NOT found"));
    EXPECT_FALSE(Exists(SavePath()));
}

// The long save goes first, so that a writer which overwrote the file in place without shortening
// it would leave the tail of the long text behind. Comparing the whole file with the short text
// catches that, and the check for .tmp shows that the working file is gone once the save is done.
TEST_F(SaveSerializerTest, AShorterSaveReplacesALongerFileWhole) {
    GameData big = Filled();
    // Built by appending: g++ 12 at -O3 warns falsely (-Wrestrict) on "s" + text.
    for (int i = 0; i < 50; ++i) big.stages.push_back(Stage(std::string("s").append(std::to_string(i)), i, true));
    ASSERT_TRUE(SaveSerializer::SaveData("GameData", big));
    GameData small;
    small.user->SetTotalCoin(3);
    ASSERT_TRUE(SaveSerializer::SaveData("GameData", small));
    EXPECT_EQ(ReadText(SavePath()), SaveSerializer::ToText(small));
    const auto back = SaveSerializer::LoadData("GameData");
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->stages.empty());
    EXPECT_EQ(back->user->totalCoin(), 3);
    EXPECT_FALSE(Exists(SavePath() + ".tmp"));
    EXPECT_TRUE(HasLog("[LoadData] Done: GameData"));
}

TEST_F(SaveSerializerTest, ThePreviousFileIsKeptAsTheBackup) {
    GameData first;
    first.user->SetTotalCoin(1);
    ASSERT_TRUE(SaveSerializer::SaveData("GameData", first));
    // The first save has no earlier file to keep, so there is no backup yet. The second save turns
    // the first text into the backup.
    EXPECT_FALSE(Exists(SavePath() + ".bak"));
    GameData second;
    second.user->SetTotalCoin(2);
    ASSERT_TRUE(SaveSerializer::SaveData("GameData", second));
    EXPECT_EQ(ReadText(SavePath() + ".bak"), SaveSerializer::ToText(first));
    EXPECT_TRUE(HasLogContaining("[SaveData] Done: GameData 20"));
}

// The same save again leaves the file and its backup as they are (no new
// file replaces either, so no flush waits for the disk); a change writes again.
TEST_F(SaveSerializerTest, TheSameSaveAgainWritesNothing) {
    // Identifies the file behind a path by its inode number, which changes when another file takes
    // its place even if the content is equal. A path that cannot be read gives 0.
    const auto inode = [](const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? info.st_ino : ino_t{0};
    };
    GameData first;
    first.user->SetTotalCoin(1);
    ASSERT_TRUE(SaveSerializer::SaveData("GameData", first));
    // This second save is what makes the backup exist. Only after it are there two files whose
    // inodes the third save must leave alone.
    ASSERT_TRUE(SaveSerializer::SaveData("GameData", first));
    const ino_t file = inode(SavePath());
    const ino_t backup = inode(SavePath() + ".bak");
    // Without this check a missing backup would give 0 before and after, and the comparison below
    // would pass without proving anything.
    ASSERT_NE(backup, ino_t{0});
    ASSERT_TRUE(SaveSerializer::SaveData("GameData", first));
    EXPECT_EQ(inode(SavePath()), file);
    EXPECT_EQ(inode(SavePath() + ".bak"), backup);
    EXPECT_EQ(ReadText(SavePath()), SaveSerializer::ToText(first));
    EXPECT_EQ(ReadText(SavePath() + ".bak"), SaveSerializer::ToText(first));
    GameData second;
    second.user->SetTotalCoin(2);
    ASSERT_TRUE(SaveSerializer::SaveData("GameData", second));
    // A changed save arrives as a new file put in place of the old one. The old content is then
    // found under the backup name.
    EXPECT_NE(inode(SavePath()), file);
    EXPECT_EQ(ReadText(SavePath()), SaveSerializer::ToText(second));
    EXPECT_EQ(ReadText(SavePath() + ".bak"), SaveSerializer::ToText(first));
}

TEST_F(SaveSerializerTest, AnUnreadableMainFileFallsBackToTheBackupWithAWarning) {
    for (const std::string& damage : {Fixture("truncated.gd"), Fixture("garbage.gd"), Fixture("empty.gd")}) {
        GameData first;
        first.user->SetTotalCoin(1);
        ASSERT_TRUE(SaveSerializer::SaveData("GameData", first));
        // The order of the two saves puts 1 coin in the backup and a default record in the main
        // file. When the load returns 1 coin, it can only have come from the backup.
        ASSERT_TRUE(SaveSerializer::SaveData("GameData", GameData()));
        WriteText(SavePath(), damage);
        // Clears what the saves logged, so that the warning and the error checked below come from
        // the load.
        warningLines.clear();
        errorLines.clear();
        const auto back = SaveSerializer::LoadData("GameData");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->user->totalCoin(), 1);
        EXPECT_FALSE(errorLines.empty());
        EXPECT_TRUE(std::any_of(warningLines.begin(), warningLines.end(),
                                [](const std::string& l) { return l.find("loaded the backup") != std::string::npos; }));
        EXPECT_EQ(ReadText(SavePath()), damage) << "a load never touches the file";
        // Removes the damaged save so that the next pass does not start with it in place.
        SaveSerializer::DeleteData("GameData");
    }
}

// No main file is ever written here, only the backup, as might be left if the game stopped between
// moving the old file away and putting the new one in its place.
TEST_F(SaveSerializerTest, AMissingMainFileFallsBackToTheBackup) {
    WriteText(SavePath() + ".bak", SaveSerializer::ToText(Filled()));
    const auto back = SaveSerializer::LoadData("GameData");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->user->name, "Ana");
}

TEST_F(SaveSerializerTest, BothUnreadableReadsAsNone) {
    WriteText(SavePath(), Fixture("garbage.gd"));
    WriteText(SavePath() + ".bak", Fixture("truncated.gd"));
    EXPECT_EQ(SaveSerializer::LoadData("GameData"), nullptr);
    // Allows for at least one error line for each of the two files that failed.
    EXPECT_GE(errorLines.size(), 2u);
}

// Saving over unreadable files must not destroy them, since a player's data might still be
// recovered from them. The damaged main file and the damaged backup each move to a name of their
// own. Neither becomes the new backup, as that would leave a fallback that cannot be loaded.
TEST_F(SaveSerializerTest, AnUnreadableFileIsKeptAsideBeforeAWrite) {
    const std::string damaged = Fixture("garbage.gd");
    WriteText(SavePath(), damaged);
    WriteText(SavePath() + ".bak", Fixture("truncated.gd"));
    ASSERT_TRUE(SaveSerializer::SaveData("GameData", GameData()));
    EXPECT_EQ(ReadText(SavePath() + ".corrupt"), damaged);
    EXPECT_EQ(ReadText(SavePath() + ".bak.corrupt"), Fixture("truncated.gd"));
    EXPECT_FALSE(Exists(SavePath() + ".bak")) << "no readable save existed to keep";
    EXPECT_NE(SaveSerializer::LoadData("GameData"), nullptr);
}

TEST_F(SaveSerializerTest, AFailedWriteIsReportedNotThrown) {
    // An ordinary file takes the place of the data folder. Nothing can be created beneath a file,
    // so the write fails whatever permissions the test runs with.
    const std::string blocker = DataFile("not_a_folder");
    WriteText(blocker, "x");
    engine::Paths::SetPersistentDataPath(blocker);
    std::string reported;
    EXPECT_FALSE(SaveSerializer::SaveData("GameData", GameData(), [&](const std::string& e) { reported = e; }));
    EXPECT_FALSE(reported.empty());
    EXPECT_TRUE(HasLogContaining("[SaveData] Exception: GameData "));
    EXPECT_FALSE(SaveSerializer::SaveData("GameData", GameData())) << "without a callback it only logs";
}

TEST_F(SaveSerializerTest, BrokenTextFromOutsideIsWrittenReplaced) {
    GameData data;
    // The bytes 0xFF and 0xFE never occur in valid UTF-8. Writing them unchanged would give text
    // that a strict JSON reader refuses, so the writer has to replace them. The test checks only
    // that the readable part survives and leaves the replacement open.
    data.user->name = std::string("bad\xff\xfe name");
    const auto back = SaveSerializer::FromText(SaveSerializer::ToText(data));
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back->user->name.find("name"), std::string::npos);
}

TEST_F(SaveSerializerTest, ASaveIsReadWithinWhatTheGameHoldsAndSavedBackSo) {
    // A negative wallet and negative lives, and a 10 MB name, as a tampered
    // file had them: each was kept and written back by the next save.
    const std::string huge(10 * 1024 * 1024, 'n');
    const std::string longer(1000, 'd');
    WriteText(SavePath(), R"({"format":"velora-save","version":1,"gameData":{"user":{"_totalCoin":-500,"live":-3,)"
                          R"("_totalDiamond":-1,"name":")" + longer + R"("},"stages":[{"id":"song_a","name":")" + huge +
                              R"(","description":")" + longer + R"("}]}})");
    warningLines.clear();
    const auto back = SaveSerializer::LoadData("GameData");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->user->totalCoin(), 0);
    EXPECT_EQ(back->user->totalDiamond(), 0);
    EXPECT_EQ(back->user->live, 0);
    // The strings are plain ASCII, one byte per character, so size() can be compared with a limit
    // counted in characters.
    EXPECT_EQ(back->user->name.size(), engine::Text::maxShownCharacters);
    ASSERT_EQ(back->stages.size(), 1u);
    EXPECT_EQ(back->stages[0]->name.size(), engine::Text::maxShownCharacters);
    EXPECT_EQ(back->stages[0]->description.size(), engine::Text::maxShownCharacters);
    const auto warned = [this](const std::string& text) {
        return std::any_of(warningLines.begin(), warningLines.end(),
                           [&text](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(warned("user._totalCoin was -500, below what the game holds: 0 is kept"));
    EXPECT_TRUE(warned("user.live was -3"));
    EXPECT_TRUE(warned("stages[0].name is longer than 300 characters and was cut"));
    ASSERT_TRUE(SaveSerializer::SaveData("GameData", *back));
    // Three texts cut to 300 characters add up to 900, so the file stays far below 64 KiB. The 10
    // MB name would exceed it at once if the uncut text were written back.
    EXPECT_LT(ReadText(SavePath()).size(), 64u * 1024);
}
