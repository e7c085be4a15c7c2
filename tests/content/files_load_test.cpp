/*
 * Checks how FileExtend loads bytes, text, audio clips and JSON from a device path, the data
 * folder, the packaged resources or the web, and how it saves and deletes files. Most tests put
 * small files in place, start a routine, run frames until its callback has answered, and then
 * compare status, value, error text and what is left on disk. Status values carry much of the
 * meaning: NotFound, Fail, TimeOut and Exception are kept apart. Deletion must stay within the
 * data folder, even when a load is asked to delete a file it could not use.
 */
#include "content/FileExtend.h"
#include "content/FileExtendJson.h"
#include "tests/content/files_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

namespace {

// A silent mono 16-bit WAV file of `frames` frames at 1000 Hz.
std::string Wav(std::uint32_t frames) {
    // At this rate the length in seconds is frames / 1000, so 30000 frames are exactly 30 seconds
    // and 30010 are 30.01.
    const std::uint32_t rate = 1000;
    // One channel of 16 bits makes two bytes a frame: 30000 frames give 60000 bytes.
    const std::uint32_t dataBytes = frames * 2;
    std::string out;
    // WAV numbers are little-endian, so the lowest byte goes first: 1000, or 0x3E8, is written as
    // E8 03 00 00. Shifting keeps this independent of the machine's own byte order.
    const auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const auto put16 = [&](std::uint16_t v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>(v >> 8));
    };
    out += "RIFF";
    // The RIFF size leaves out the first 8 bytes of the file. What follows is 4 for "WAVE", 24 for
    // the format chunk and 8 for the data header, 36 in all, plus the samples: 60036 for 30000
    // frames.
    put32(36 + dataBytes);
    // The trailing space belongs to the four-character chunk name "fmt ".
    out += "WAVEfmt ";
    put32(16);
    put16(1);  // PCM
    put16(1);  // mono
    put32(rate);
    // Bytes per second, which is 2000 here, followed by the bytes per frame and the bits per
    // sample. The three have to agree with the rate and the channel count.
    put32(rate * 2);
    put16(2);
    put16(16);
    out += "data";
    put32(dataBytes);
    out.append(dataBytes, '\0');
    return out;
}

struct Score {
    std::string name;
    int stars = 0;
};

// The JSON library finds this by argument-dependent lookup, so it must stay in the same namespace
// as Score. A missing key makes at() throw instead of leaving a default.
void from_json(const nlohmann::json& json, Score& score) {
    json.at("name").get_to(score.name);
    json.at("stars").get_to(score.stars);
}

// The nested braces become an object, not an array, because each inner pair starts with a string.
void to_json(nlohmann::json& json, const Score& score) { json = {{"name", score.name}, {"stars", score.stars}}; }

}  // namespace

class FilesLoadTest : public ContentTest {
protected:
    // Runs frames until the first answer, then three more to catch a callback that fires twice.
    // The ASSERT ends only this helper, so the calling test goes on to its own checks after a
    // failed wait.
    template <class T>
    void Await(Captured<T>& answer) {
        ASSERT_TRUE(RunUntil([&] { return answer.calls > 0; }));
        RunFrames(3);
        EXPECT_EQ(answer.calls, 1);
    }
};

// The rows go from the strongest source to the weakest. The picked file wins although the cache
// has the name, the cached file wins although the address has a reply, and the address is used
// when the name is not cached.
TEST_F(FilesLoadTest, BytesComeFromTheDevicePathThenTheCacheThenTheAddress) {
    auto web = InstallFakeWeb();
    web->Route("http://cdn.test/notes", engine::FakeWeb::Body("remote"));
    const auto picked = outsideDir() / "picked.mid";
    WriteFile(picked, std::string("picked"));
    WriteFile(DataPath("song_Easy.mid"), std::string("cached"));
    struct Source {
        std::string url;
        std::string name;
        std::string expected;
    };
    const std::vector<Source> sources = {
        {picked.string(), "song_Easy.mid", "picked"},
        {"http://cdn.test/notes", "song_Easy.mid", "cached"},
        {"http://cdn.test/notes", "other.mid", "remote"},
    };
    for (const Source& source : sources) {
        Captured<FileBytes> answer;
        Start(FileExtend::DOLoadBytes(answer.Callback(), source.url, source.name, true));
        Await(answer);
        EXPECT_EQ(answer.status, FileStatus::Success);
        EXPECT_EQ(Text(answer.value), source.expected);
    }
    // Only the last row may have reached the web.
    EXPECT_EQ(web->sent().size(), 1u);
}

TEST_F(FilesLoadTest, EmptyCachedFileIsNotFoundAndDeletedOnlyWhenAsked) {
    WriteFile(DataPath("empty.mid"), std::string());
    Captured<FileBytes> kept;
    // The last argument tells whether an unusable file is deleted. The first load passes false, so
    // the file is still there for the second, which passes true.
    Start(FileExtend::DOLoadBytes(kept.Callback(), "empty.mid", "empty.mid", false));
    Await(kept);
    EXPECT_EQ(kept.status, FileStatus::NotFound);
    EXPECT_EQ(kept.error, "File size to small");
    EXPECT_TRUE(Exists(DataPath("empty.mid")));
    Captured<FileBytes> deleted;
    Start(FileExtend::DOLoadBytes(deleted.Callback(), "empty.mid", "empty.mid", true));
    Await(deleted);
    EXPECT_EQ(deleted.status, FileStatus::NotFound);
    EXPECT_FALSE(Exists(DataPath("empty.mid")));
}

// An empty file makes the load fail with deletion asked for, the case in which a file the player
// picked elsewhere on the device could be lost. A direct Delete of the same path must leave it
// alone too.
TEST_F(FilesLoadTest, DeleteOnFailureNeverTouchesFilesOutsideTheDataFolder) {
    const auto picked = outsideDir() / "picked.mid";
    WriteFile(picked, std::string());
    Captured<FileBytes> answer;
    Start(FileExtend::DOLoadBytes(answer.Callback(), picked.string(), "picked.mid", true));
    Await(answer);
    EXPECT_EQ(answer.status, FileStatus::NotFound);
    EXPECT_TRUE(Exists(picked));
    FileExtend::Delete(picked.string());
    EXPECT_TRUE(Exists(picked));
}

// A web failure is Fail and carries the request's own error, unlike an empty file, which is
// NotFound.
TEST_F(FilesLoadTest, FailedRequestIsFailWithItsError) {
    auto web = InstallFakeWeb();
    web->Route("http://cdn.test/missing", engine::FakeWeb::Body("", 404));
    Captured<FileBytes> answer;
    Start(FileExtend::DOLoadBytes(answer.Callback(), "http://cdn.test/missing", "missing.mid", true));
    Await(answer);
    EXPECT_EQ(answer.status, FileStatus::Fail);
    EXPECT_EQ(answer.error, "HTTP error 404");
    EXPECT_TRUE(HasLog("[FileHelper] DOLoadBytes FAIL: HTTP error 404\nhttp://cdn.test/missing"));
}

TEST_F(FilesLoadTest, EmptyAddressAndUnknownTypesAnswerAtOnce) {
    Captured<FileBytes> bytes;
    Start(FileExtend::DOLoadBytes(bytes.Callback(), "", "a.mid", true));
    EXPECT_EQ(bytes.status, FileStatus::Fail);
    EXPECT_EQ(bytes.error, "Url is Null or empty");
    Captured<AudioClipPtr> clip;
    Start(FileExtend::DOLoadAudioClip(clip.Callback(), "", "a.mp3", true));
    EXPECT_EQ(clip.error, "Url is Null or empty");
    // int stands for a type that the loaders do not support; the call compiles and the refusal
    // comes at run time through the callback.
    Captured<int> other;
    Start(FileExtend::DOLoad<int>(other.Callback(), "a", "a", 10, true));
    EXPECT_EQ(other.status, FileStatus::Fail);
    EXPECT_EQ(other.error, "Unsupport file type");
    Captured<int> resource;
    Start(FileExtend::DOLoadRes<int>(resource.Callback(), "a"));
    EXPECT_EQ(resource.error, "Not support type");
    // No frame has been run, so a total of four shows that the answers came from within Start.
    EXPECT_EQ(bytes.calls + clip.calls + other.calls + resource.calls, 4);
}

TEST_F(FilesLoadTest, PackagedResourcesAnswerTheirBytesTextOrNotFound) {
    WriteFile(resourcesDir() / "tracks" / "song_Easy.mid", std::string("notes"));
    WriteFile(resourcesDir() / "Tracks" / "song_Easy.csv", std::string("level"));
    // A real file outside the resources folder for the "../../secret" request below, which must be
    // answered as not found.
    WriteFile(scratchDir() / "secret.txt", std::string("outside"));
    Captured<FileBytes> bytes;
    Start(FileExtend::DOLoadRes<FileBytes>(bytes.Callback(), "tracks/song_Easy.mid"));
    Captured<TextAssetPtr> text;
    // Text is asked for without its extension, while the bytes above are asked for by their full
    // file name.
    Start(FileExtend::DOLoadRes<TextAssetPtr>(text.Callback(), "Tracks/song_Easy"));
    Captured<TextAssetPtr> missing;
    Start(FileExtend::DOLoadRes<TextAssetPtr>(missing.Callback(), "Tracks/nothing"));
    Captured<TextAssetPtr> escaping;
    Start(FileExtend::DOLoadRes<TextAssetPtr>(escaping.Callback(), "../../secret"));
    Await(bytes);
    Await(text);
    Await(missing);
    Await(escaping);
    EXPECT_EQ(bytes.status, FileStatus::Success);
    EXPECT_EQ(Text(bytes.value), "notes");
    ASSERT_NE(text.value, nullptr);
    EXPECT_EQ(text.value->text(), "level");
    EXPECT_EQ(text.value->name, "song_Easy");
    // The name that climbs out of the folder gets the same status, error and null value as one
    // that does not exist, so the answer gives no hint that something is there.
    for (const auto* absent : {&missing, &escaping}) {
        EXPECT_EQ(absent->status, FileStatus::NotFound);
        EXPECT_EQ(absent->error, "Not found");
        EXPECT_EQ(absent->value, nullptr);
    }
}

// The limit is exclusive: 30000 frames at 1000 Hz are 30 seconds and fail, while 30010 frames
// pass. The files hold WAV data under an .mp3 name, so decoding has to go by content and not by
// extension.
TEST_F(FilesLoadTest, ClipMustBeLongerThanThirtySeconds) {
    WriteFile(DataPath("short_Easy.mp3"), Wav(30000));
    WriteFile(DataPath("long_Easy.mp3"), Wav(30010));
    Captured<AudioClipPtr> exact;
    Start(FileExtend::DOLoadAudioClip(exact.Callback(), "http://cdn.test/unused", "short_Easy.mp3", false));
    Captured<AudioClipPtr> longer;
    Start(FileExtend::DOLoadAudioClip(longer.Callback(), "http://cdn.test/unused", "long_Easy.mp3", true));
    Await(exact);
    Await(longer);
    EXPECT_EQ(exact.status, FileStatus::Fail);
    EXPECT_EQ(exact.error, "Clip samples 30000 length: 30");
    // This load was started with deletion switched off, so the rejected clip stays.
    EXPECT_TRUE(Exists(DataPath("short_Easy.mp3")));
    EXPECT_EQ(longer.status, FileStatus::Success);
    ASSERT_NE(longer.value, nullptr);
    EXPECT_EQ(longer.value->samples(), 30010);
}

// Five seconds are 300 frames. The checks sit at 280 and 320, leaving 20 frames of play on either
// side instead of pinning the exact frame.
TEST_F(FilesLoadTest, ClipWhoseLoadStallsTimesOutAfterFiveSeconds) {
    auto web = InstallFakeWeb();
    engine::FakeWeb::Reply stall;
    stall.chunks = {"RIFF"};
    stall.stall = true;
    stall.contentLength = 100000;
    web->Route("https://cdn.test/stall.mp3", stall);
    Captured<AudioClipPtr> answer;
    Start(FileExtend::DOLoadAudioClip(answer.Callback(), "https://cdn.test/stall.mp3", "stall.mp3", true));
    RunFrames(280);
    EXPECT_EQ(answer.calls, 0) << "still inside the five seconds";
    RunFrames(40);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.status, FileStatus::TimeOut);
    EXPECT_EQ(answer.error, "Time out");
    EXPECT_EQ(answer.value, nullptr);
}

// The name is cached, so the load reads the broken file and not the address. It must remove that
// file even though the last argument is false; otherwise each later load would find the same bad
// data in the cache.
TEST_F(FilesLoadTest, BrokenCachedClipIsDeletedSoThatItIsFetchedAgain) {
    WriteFile(DataPath("song_Easy.mp3"), std::string("not a sound at all"));
    Captured<AudioClipPtr> answer;
    Start(FileExtend::DOLoad<AudioClipPtr>(answer.Callback(), "http://cdn.test/song.mp3", "song_Easy.mp3", 10, false));
    Await(answer);
    EXPECT_EQ(answer.status, FileStatus::Fail);
    // Says what is wrong with which file, not that a file is missing.
    EXPECT_EQ(answer.error, "Cannot decode " + DataPath("song_Easy.mp3") +
                                ": not audio the game can decode (no MP3, WAV, OGG or FLAC data)");
    EXPECT_FALSE(Exists(DataPath("song_Easy.mp3")));
}

TEST_F(FilesLoadTest, ADamagedPackagedSongSaysItIsDamagedNotMissing) {
    const std::string path = (resourcesDir() / "tracks" / "song_Easy.mp3").string();
    WriteFile(path, std::string("not a sound at all"));
    Captured<AudioClipPtr> answer;
    Start(FileExtend::DOLoadRes<AudioClipPtr>(answer.Callback(), "tracks/song_Easy"));
    Await(answer);
    EXPECT_EQ(answer.status, FileStatus::Fail);
    // The full path stands in the middle of the message, so the parts before and after it are
    // looked for separately.
    EXPECT_NE(answer.error.find("The packaged song is damaged: Cannot decode "), std::string::npos) << answer.error;
    EXPECT_NE(answer.error.find("song_Easy.mp3: not audio the game can decode"), std::string::npos) << answer.error;
}

TEST_F(FilesLoadTest, JsonNumbersNoIntCanHoldAreRefusedWithAMessage) {
    // The largest int is 2147483647. The third number exceeds it by only a half and is refused,
    // although cutting off the fraction would make it fit; the last one hides the bad number two
    // levels deep.
    const std::string refused[] = {"[3.1e9]", "[-3.1e9]", "[2147483647.5]", R"({"a":[1,[1e308]]})"};
    for (const std::string& text : refused) {
        std::string error;
        EXPECT_FALSE(FileExtend::ReadJson<std::vector<int>>(text, &error)) << text;
        // The extra parentheses keep the commas between the template arguments from splitting the
        // macro's argument. Some of these texts do not have the shape of the type asked for, and
        // the message must still be about the number's range.
        EXPECT_FALSE((FileExtend::ReadJson<std::map<std::string, std::vector<int>>>(text, &error))) << text;
        EXPECT_NE(error.find("number out of range: "), std::string::npos) << text << ": " << error;
    }
    std::string error;
    const auto read = FileExtend::ReadJson<std::vector<int>>("[2.5, -7, 2147483647, 3e2]", &error);
    ASSERT_TRUE(read) << error;
    // Fractions in range are cut off, so 2.5 becomes 2; 3e2 is read as 300, and the largest int
    // itself is accepted.
    EXPECT_EQ(*read, (std::vector<int>{2, -7, 2147483647, 300}));
}

// Two files share the base name, so the search has to pass over the notes and pick the sound. At
// 31 seconds the clip also clears the length check.
TEST_F(FilesLoadTest, PackagedClipIsFoundWithoutItsExtension) {
    WriteFile(resourcesDir() / "tracks" / "song_Easy.mid", std::string("notes"));
    WriteFile(resourcesDir() / "tracks" / "song_Easy.wav", Wav(31000));
    Captured<AudioClipPtr> answer;
    Start(FileExtend::DOLoadRes<AudioClipPtr>(answer.Callback(), "tracks/song_Easy"));
    Await(answer);
    EXPECT_EQ(answer.status, FileStatus::Success);
    ASSERT_NE(answer.value, nullptr);
    EXPECT_EQ(answer.value->samples(), 31000);
}

TEST_F(FilesLoadTest, APackagedSongGetsTheSameLengthCheckAsADownloadedOne) {
    WriteFile(resourcesDir() / "tracks" / "short_Easy.wav", Wav(30000));
    Captured<AudioClipPtr> answer;
    Start(FileExtend::DOLoadRes<AudioClipPtr>(answer.Callback(), "tracks/short_Easy"));
    Await(answer);
    EXPECT_EQ(answer.status, FileStatus::Fail);
    EXPECT_EQ(answer.value, nullptr);
    EXPECT_EQ(answer.error, "Clip samples 30000 length: 30");
}

// An empty file counts as Fail here, where DOLoadBytes answers NotFound, and a missing file is
// Fail as well. With the third argument true, the empty file is removed and the removal is logged.
TEST_F(FilesLoadTest, CachedFileLoadsAsBytesOrTextAndAnEmptyOneIsDropped) {
    WriteFile(DataPath("level.csv"), std::string("Index,Attime"));
    WriteFile(DataPath("empty.csv"), std::string());
    Captured<FileBytes> bytes;
    Start(FileExtend::DoLoadFile<FileBytes>(bytes.Callback(), "level.csv", true, 5));
    Captured<std::string> text;
    Start(FileExtend::DoLoadFile<std::string>(text.Callback(), "level.csv", true, 5));
    Captured<std::string> empty;
    Start(FileExtend::DoLoadFile<std::string>(empty.Callback(), "empty.csv", true, 5));
    Captured<FileBytes> missing;
    Start(FileExtend::DoLoadFile<FileBytes>(missing.Callback(), "none.csv", true, 5));
    Await(bytes);
    Await(text);
    Await(empty);
    Await(missing);
    EXPECT_EQ(Text(bytes.value), "Index,Attime");
    EXPECT_EQ(text.value, "Index,Attime");
    EXPECT_EQ(text.status, FileStatus::Success);
    EXPECT_EQ(empty.status, FileStatus::Fail);
    EXPECT_FALSE(Exists(DataPath("empty.csv")));
    // The expected line ends with a space after the path.
    EXPECT_TRUE(HasLog("[FileHelper] DoLoadFileWWW Error Delete " + DataPath("empty.csv") + " "));
    EXPECT_EQ(missing.status, FileStatus::Fail);
}

TEST_F(FilesLoadTest, JsonDownloadReadsARecordOrFails) {
    auto web = InstallFakeWeb();
    web->Route("http://cdn.test/score", engine::FakeWeb::Body(R"({"name":"song12","stars":3})"));
    // This text is not valid JSON, so the download succeeds and the parse fails. That must give
    // Exception, while the 404 below gives Fail.
    web->Route("http://cdn.test/broken", engine::FakeWeb::Body("{name"));
    web->Route("http://cdn.test/missing", engine::FakeWeb::Body("", 404));
    struct Answer {
        int calls = 0;
        Score value;
        // Starts at a value that none of the expected answers has, so a status that was not set
        // cannot pass.
        FileStatus status = FileStatus::Download;
    };
    std::map<std::string, Answer> answers;
    for (const std::string name : {"score", "broken", "missing"}) {
        // The callback keeps this reference across frames. That works because adding entries to a
        // std::map does not move the ones already in it.
        Answer& slot = answers[name];
        Start(FileExtend::DODownloadJson<Score>(
            [&slot](Score value, FileStatus status) {
                ++slot.calls;
                slot.value = std::move(value);
                slot.status = status;
            },
            "http://cdn.test/" + name));
    }
    ASSERT_TRUE(RunUntil([&] {
        return std::all_of(answers.begin(), answers.end(), [](const auto& a) { return a.second.calls > 0; });
    }));
    EXPECT_EQ(answers["score"].status, FileStatus::Success);
    EXPECT_EQ(answers["score"].value.name, "song12");
    EXPECT_EQ(answers["score"].value.stars, 3);
    EXPECT_EQ(answers["broken"].status, FileStatus::Exception);
    EXPECT_EQ(answers["missing"].status, FileStatus::Fail);
    for (const auto& [name, answer] : answers) EXPECT_EQ(answer.calls, 1) << name;
}

// Save answers before it returns, so the status is checked without running frames.
TEST_F(FilesLoadTest, SaveWritesTheFileOrAnswersNotFound) {
    const std::vector<std::uint8_t> bytes = {'s', 'a', 'v', 'e'};
    FileStatus status = FileStatus::Download;
    const std::string path = (dataDir() / "saves" / "GameData.gd").string();
    FileExtend::Save([&](FileStatus s) { status = s; }, path, bytes);
    EXPECT_EQ(status, FileStatus::Success);
    EXPECT_EQ(ReadFile(path), "save");
    std::string backslashed = path;
    // The success line shows the path with backslashes, whichever separator the path was given
    // with.
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    EXPECT_TRUE(HasLog("Saved Data to: " + backslashed));
    // A plain file stands where the next path needs a folder, so the write cannot succeed. The
    // status still holds Success from the first save, so NotFound has to come from this one.
    WriteFile(dataDir() / "blocker", std::string("a file"));
    FileExtend::Save([&](FileStatus s) { status = s; }, (dataDir() / "blocker" / "x.gd").string(), bytes);
    EXPECT_EQ(status, FileStatus::NotFound);
    EXPECT_TRUE(HasLogContaining("Failed To Save Data to: "));
}

TEST_F(FilesLoadTest, SaveItemJsonWritesIndentedJson) {
    const std::string path = DataPath("score.json");
    FileExtend::SaveItemJson(Score{"song3", 2}, path);
    // Comparing parsed values ignores key order and spacing; the four-space indent is checked
    // separately below.
    EXPECT_EQ(nlohmann::json::parse(ReadFile(path)), nlohmann::json({{"name", "song3"}, {"stars", 2}}));
    EXPECT_NE(ReadFile(path).find("\n    \""), std::string::npos);
    EXPECT_TRUE(HasLog("File created: " + path));
    // An unwritable path throws here, whereas Save reports it through its callback. Callers
    // therefore have to catch.
    EXPECT_THROW(FileExtend::SaveItemJson(Score{}, (outsideDir() / "missing" / "x.json").string()), std::exception);
}

TEST_F(FilesLoadTest, DeleteRemovesOnlyFilesOfTheDataFolder) {
    WriteFile(DataPath("song_Easy.mp3"), std::string("x"));
    WriteFile(DataPath("song_Easy.mid"), std::string("x"));
    const auto outside = outsideDir() / "keep.mp3";
    WriteFile(outside, std::string("x"));
    FileExtend::Delete(DataPath("song_Easy.mp3"));
    FileExtend::DeleteData("song_Easy.mid");
    FileExtend::Delete(outside.string());
    // Joining an absolute path to a folder gives the absolute path itself, so DeleteData needs the
    // same boundary check as Delete.
    FileExtend::DeleteData(outside.string());
    // The folder itself is not one of its files and must survive.
    FileExtend::Delete(dataDir().string());
    EXPECT_FALSE(Exists(DataPath("song_Easy.mp3")));
    EXPECT_FALSE(Exists(DataPath("song_Easy.mid")));
    EXPECT_TRUE(Exists(outside));
    EXPECT_TRUE(Exists(dataDir()));
}

// The network number and type name must follow the override. "Unknow" is the exact text returned
// when there is no connection.
TEST_F(FilesLoadTest, NetworkStateFollowsReachability) {
    engine::Reachability::SetOverride(false);
    EXPECT_FALSE(FileExtend::IsConnected());
    EXPECT_EQ(FileExtend::network, 0);
    EXPECT_EQ(FileExtend::NetworkType(), "Unknow");
    engine::Reachability::SetOverride(true);
    EXPECT_TRUE(FileExtend::IsConnected());
    EXPECT_TRUE(FileExtend::isConnected);
    EXPECT_EQ(FileExtend::NetworkType(), "Wifi");
}
