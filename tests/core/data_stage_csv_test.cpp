/*
 * Checks how the stage list is read from CSV and written back, for single lines and for whole
 * texts. The cells of a line are index, id, name, description, publish flag, midi type, price,
 * unlock type, the mp3, mid and level addresses and the thumbnail, then five for the Hard track:
 * price, unlock type and three addresses. Eleven cells are the least a line needs, and those past
 * 17 are ignored. A line that fails gives a null stage, and a whole text keeps its good lines and
 * logs the bad ones.
 */
#include "core/StageDatasExtension.h"
#include "devtools/DebugMode.h"
#include "platform/ui/Text.h"
#include "tests/core/data_test_kit.h"
#include "ui/PopupMes.h"

#include <gtest/gtest.h>

using Velora::Data::StageData;
using Velora::Data::TrackData;

namespace {

class DataStageCsv : public DataTest {
protected:
    // Each call overwrites parsed, so a test that reads several lines has to check it before the
    // next call. The returned stage is null when the line fails.
    StageDatasExtension::Stage Parse(const std::string& line) {
        StageDatasExtension::Stage stage;
        parsed = StageDatasExtension::TryParseStage(std::string_view(line), stage);
        return stage;
    }
    bool parsed = false;
};

}  // namespace

TEST_F(DataStageCsv, ElevenCellsReadWithTheIdAsThumbnailAndNoHardTrack) {
    // The comma at the end matters: it makes the eleventh cell, the empty level address. There is
    // no thumbnail cell, so the id takes its place.
    const auto stage = Parse("3,song_x,Name,Desc,True,Default,5,Coin,http://a/x.mp3,http://a/x.mid,");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(stage->index, 3);
    EXPECT_EQ(stage->id, "song_x");
    EXPECT_EQ(stage->name, "Name");
    EXPECT_EQ(stage->description, "Desc");
    EXPECT_TRUE(stage->isPublish);
    EXPECT_EQ(stage->unlockPrice, 5);
    EXPECT_EQ(stage->unlockType, UnlockType::Coin);
    EXPECT_EQ(stage->idThumb, "song_x");
    ASSERT_EQ(stage->trackDatas.size(), 1u);
    EXPECT_EQ(stage->trackDatas[0]->urlMp3, "http://a/x.mp3");
    EXPECT_EQ(stage->trackDatas[0]->urlMid, "http://a/x.mid");
}

TEST_F(DataStageCsv, HardTrackNeedsAllThreeAddresses) {
    // Holds the first twelve cells and ends in a comma, so the text added to it begins with the
    // Hard price, cell 12 counted from 0. Four more cells make 16, one short of the level address
    // that completes the Hard track.
    const std::string base = "1,s,N,D,True,Default,1,Star,http://a/e.mp3,http://a/e.mid,,thumb,";
    EXPECT_EQ(Parse(base + "4,Coin,http://a/h.mp3,http://a/h.mid")->trackDatas.size(), 1u) << "16 cells";
    EXPECT_EQ(Parse(base + "4,Coin,http://a/h.mp3,http://a/h.mid,")->trackDatas.size(), 1u) << "cell 16 empty";
    const auto hard = Parse(base + "4,Coin,http://a/h.mp3,http://a/h.mid,http://a/h.csv");
    ASSERT_TRUE(parsed);
    ASSERT_EQ(hard->trackDatas.size(), 2u);
    const TrackData& track = *hard->trackDatas[1];
    EXPECT_EQ(track.levelMode(), LevelMode::Hard);
    EXPECT_EQ(track.unlockPrice, 4);
    EXPECT_EQ(track.unlockType, UnlockType::Coin);
    EXPECT_EQ(track.urlLevel, "http://a/h.csv");
    EXPECT_EQ(hard->idThumb, "thumb");
    // A bad Hard price rejects the whole line, whereas a missing Hard address above just leaves
    // that track out.
    Parse(base + "many,Coin,http://a/h.mp3,http://a/h.mid,http://a/h.csv");
    EXPECT_FALSE(parsed) << "a Hard price that is not a number fails the line";
    EXPECT_TRUE(HasLogContaining("s Parse string stage failed: try parse unlockPrice many"));
}

TEST_F(DataStageCsv, BadCellsFailTheLineWithTheirReason) {
    // Cells are split at each comma with no regard for quoting. In the case with a comma in the
    // name, " with comma" becomes the description and D lands in the publish cell, hence the
    // reason given there.
    const struct {
        const char* line;
        const char* reason;
    } cases[] = {
        {"x,s,N,D,True,Default,1,Star,u,m,", "Parse string stage failed: try parse index x"},
        {"1,,N,D,True,Default,1,Star,u,m,", "Parse string stage failed:  stage ID null"},
        {"1,s,N,D,yes,Default,1,Star,u,m,", "s Parse string stage failed: try parse Publish yes"},
        {"1,s,N,D,True,expert,1,Star,u,m,", "s Parse string stage failed: try parse midiType expert"},
        {"1,s,N,D,True,Default,one,Star,u,m,", "s Parse string stage failed: try parse unlockPrice one"},
        {"1,s,N,D,True,Default,1,Gold,u,m,", "s Parse string stage failed: try parse unlockType Gold"},
        {"1,s,Name, with comma,D,True,Default,1,Star,u,m,", "s Parse string stage failed: try parse Publish D"},
        {"1,../up,N,D,True,Default,1,Star,u,m,", "stage ID is not a safe file name ../up"},
        {"1,a b,N,D,True,Default,1,Star,u,m,", "stage ID is not a safe file name a b"},
        {"1,s,N,D,True,Default,1,Star,u,m,,../thumb", "urlThumb is not a safe file name ../thumb"},
    };
    for (const auto& c : cases) {
        // Emptied for each case so that the last line checked below cannot come from an earlier
        // one.
        errorLines.clear();
        EXPECT_EQ(Parse(c.line), nullptr) << c.line;
        EXPECT_FALSE(parsed);
        ASSERT_FALSE(errorLines.empty()) << c.line;
        EXPECT_NE(errorLines.back().find(c.reason), std::string::npos) << errorLines.back();
    }
}

TEST_F(DataStageCsv, ShortLinesFailQuietly) {
    // Without the trailing comma there are ten cells, one too few. Such lines give no stage and,
    // unlike bad cells, no error line.
    EXPECT_EQ(Parse("1,s,N,D,True,Default,1,Star,u,m"), nullptr);
    EXPECT_EQ(Parse(""), nullptr);
    EXPECT_TRUE(errorLines.empty());
}

TEST_F(DataStageCsv, PublishTakesTrueAndFalseInAnyCaseAndNumbersForEnumerations) {
    EXPECT_TRUE(Parse("1,s,N,D,TRUE,3,1,2,u,m,")->isPublish);
    // Enumeration cells may hold the number instead of the name: 3 is read as MidiType::Hard here
    // and 2 as UnlockType::Ads below.
    EXPECT_EQ(Parse("1,s,N,D,TRUE,3,1,2,u,m,")->midiType, MidiType::Hard);
    EXPECT_EQ(Parse("1,s,N,D,TRUE,3,1,2,u,m,")->unlockType, UnlockType::Ads);
    EXPECT_FALSE(Parse("1,s,N,D,fAlSe,Default,1,Star,u,m,")->isPublish);
    // Trimming also removes the carriage return, so a list saved with Windows line ends reads the
    // same.
    EXPECT_EQ(Parse(" 1 , s , N , D , True , Default , 1 , Star , u , m , \r")->id, "s") << "cells are trimmed";
}

TEST_F(DataStageCsv, BadPublishOpensTheMessageBoxInDeveloperMode) {
    // The box is created before the line is parsed, since the message can only land in a box that
    // exists by then.
    engine::GameObject::Create("Popup")->AddComponent<PopupMes>();
    DebugMode::isDebugMode = true;
    Parse("1,s,N,D,maybe,Default,1,Star,u,m,");
    ASSERT_NE(PopupMes::instance(), nullptr);
    EXPECT_EQ(PopupMes::instance()->title(), "Error");
    EXPECT_EQ(PopupMes::instance()->message(),
              "s Parse string stage failed: try parse Publish maybe\nPlease check stage_list.csv");
}

TEST_F(DataStageCsv, EmptyAddressesUsePackagedContentOrUnpublish) {
    // With empty addresses the stage depends on packaged files named after its id and mode, such
    // as song_a_Easy.mp3. If a needed one is not there the line still parses, but the stage is
    // unpublished although its cell says True.
    const auto packaged = Parse("0,song_a,A,D,True,Default,0,Default,,,,");
    EXPECT_TRUE(packaged->isPublish);
    EXPECT_TRUE(HasLog("song_a_Easy.mp3 is build in"));
    EXPECT_TRUE(HasLog("song_a_Easy.mid is build in"));
    EXPECT_TRUE(HasLog("song_a_Easy.cvs is build in"));
    // The packaged file does not fill in the address, which stays empty.
    EXPECT_EQ(packaged->trackDatas[0]->urlMp3, "");
    // The midi type decides which chart file is looked for: song_b has a .bin, so it is published
    // as Easy, but as Default it needs a .mid and is not.
    EXPECT_TRUE(Parse("1,song_b,B,D,True,Easy,0,Default,,,,")->isPublish) << "a chart kind needs the .bin";
    EXPECT_TRUE(HasLog("song_b_Easy.bin is build in"));
    EXPECT_FALSE(Parse("1,song_b,B,D,True,Default,0,Default,,,,")->isPublish) << "no packaged .mid";
    EXPECT_FALSE(Parse("2,song_z,Z,D,True,Default,0,Default,,,,")->isPublish);
}

TEST_F(DataStageCsv, WholeTextKeepsTheGoodLinesOfAMessyList) {
    StageDatasExtension::StageList list;
    const std::string text = ReadText(std::string(GAME_FIXTURES_DIR) + "/csv/messy_list.csv");
    ASSERT_TRUE(StageDatasExtension::TryParseStage(std::string_view(text), list));
    // Must stop here on a wrong size, because the lines below index the list.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->id, "song_a");
    // This line has more than 17 cells. The surplus is logged and dropped, and the stage keeps its
    // Hard track and thumbnail.
    EXPECT_EQ(list[1]->id, "song_wide");
    EXPECT_EQ(list[1]->trackDatas.size(), 2u);
    EXPECT_EQ(list[1]->idThumb, "thumb_w");
    EXPECT_TRUE(HasLogContaining("Parse stage FAILED line: 3"));
    EXPECT_TRUE(HasLogContaining("Parse stage FAILED line: 4"));
    EXPECT_TRUE(HasLogContaining("Parse stage FAILED line: 6"));
    EXPECT_TRUE(HasLogContaining("Parse stage FAILED line: 7"));
    EXPECT_TRUE(HasLogContaining("cells, those past 17 are ignored"));
    EXPECT_TRUE(HasLogContaining("Parse stages data DONE: 2/8"));
}

TEST_F(DataStageCsv, WholeTextFailures) {
    StageDatasExtension::StageList list;
    // Filled beforehand to show that a failed read also replaces the list, so a caller cannot rely
    // on its old stages still being there.
    list.push_back(Stage("old", 0));
    EXPECT_FALSE(StageDatasExtension::TryParseStage(std::string_view(), list));
    EXPECT_TRUE(list.empty()) << "the list is always new";
    EXPECT_TRUE(HasLogContaining("Parse stages data NULL"));
    EXPECT_FALSE(StageDatasExtension::TryParseStage(std::string_view("header\nbad,line\n\n"), list));
    // The length counts the pieces between line breaks, not the stages tried: the header, the bad
    // line and two empty pieces after it make 4.
    EXPECT_TRUE(HasLogContaining("Parse stages data FAILED - record length: 4"));
    // The length is given because the text starts with a zero byte, where the plain constructor
    // would stop and leave an empty string. The 9 covers the eight bytes written and the closing
    // zero of the literal.
    const std::string garbage("\x00\xff\x13,\n\xfe,\x01", 9);
    EXPECT_FALSE(StageDatasExtension::TryParseStage(std::string_view(garbage), list));
}

TEST_F(DataStageCsv, WritingAndReadingBackKeepsIdsTermsAndEasyAddresses) {
    auto a = Stage("alpha", 0);
    a->unlockType = UnlockType::Coin;
    a->unlockPrice = 250;
    a->midiType = MidiType::Expert;
    a->idThumb = "alpha_pic";
    a->trackDatas[0]->urlMp3 = "http://h/a.mp3";
    a->trackDatas[0]->urlMid = "http://h/a.bin";
    a->trackDatas[0]->urlLevel = "http://h/a.csv";
    // Added to show what the format loses: the Hard track is not written, so the stage comes back
    // with its Easy track alone.
    auto hard = std::make_shared<TrackData>(LevelMode::Hard);
    hard->urlMp3 = hard->urlMid = hard->urlLevel = "http://h/hard";
    a->trackDatas.push_back(hard);
    auto b = Stage("beta", 1);
    b->isPublish = false;
    b->idThumb = "beta";
    b->trackDatas.clear();
    // Writing can change the stages passed in: beta has no tracks at this point and owns an Easy
    // one afterwards, as checked below.
    const std::string text = StageDatasExtension::ToCSVStringData({a, b});
    EXPECT_TRUE(text.starts_with(std::string(StageDatasExtension::Header) + "\n"));
    EXPECT_NE(text.find("0,alpha,Song alpha,,True,Expert,250,Coin,http://h/a.mp3,http://h/a.bin,http://h/a.csv,alpha_pic\n"),
              std::string::npos);
    EXPECT_EQ(b->trackDatas.size(), 1u) << "a stage without tracks gets an Easy one";

    StageDatasExtension::StageList back;
    ASSERT_TRUE(StageDatasExtension::TryParseStage(std::string_view(text), back));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0]->id, "alpha");
    EXPECT_EQ(back[0]->name, "Song alpha");
    EXPECT_EQ(back[0]->unlockType, UnlockType::Coin);
    EXPECT_EQ(back[0]->unlockPrice, 250);
    EXPECT_EQ(back[0]->midiType, MidiType::Expert);
    EXPECT_EQ(back[0]->idThumb, "alpha_pic");
    EXPECT_EQ(back[0]->trackDatas.size(), 1u) << "Hard tracks are not written";
    EXPECT_EQ(back[0]->trackDatas[0]->urlLevel, "http://h/a.csv");
    EXPECT_EQ(back[1]->id, "beta");
    EXPECT_FALSE(back[1]->isPublish);
}

TEST_F(DataStageCsv, AnOwnSongFromAStageListIsRefused) {
    const auto stage =
        Parse("11,evil_local,Evil,x,True,Default,0,Local,file:///etc/passwd,file:///etc/passwd,file:///etc/passwd,,");
    EXPECT_FALSE(parsed);
    EXPECT_EQ(stage, nullptr);
    EXPECT_TRUE(HasLogContaining("evil_local Parse string stage failed: unlockType Local is only for own songs"));
    // The same unlock type given by its number, 999, must not get past the check on the name. The
    // call on the left runs first, so parsed already holds the result of this line.
    EXPECT_FALSE(Parse("12,evil_number,Evil,x,True,Default,0,999,,,,") != nullptr || parsed);
}

TEST_F(DataStageCsv, AHugeNameOrDescriptionIsCutAtACharacterBoundary) {
    // 100 KB of a two-byte letter: a label of it covered the play screen.
    std::string huge;
    for (int i = 0; i < 50 * 1024; ++i) huge += "\u00e9";
    const auto stage = Parse("3,song_x," + huge + "," + huge + ",True,Default,5,Coin,https://a/x.mp3,https://a/x.mid,");
    ASSERT_NE(stage, nullptr);
    // The limit counts characters, not bytes. Each letter takes two bytes, so the kept text is
    // twice the limit in bytes and ends after a whole letter.
    const std::string kept = huge.substr(0, 2 * engine::Text::maxShownCharacters);
    EXPECT_EQ(stage->name, kept);
    EXPECT_EQ(stage->description, kept);
}
