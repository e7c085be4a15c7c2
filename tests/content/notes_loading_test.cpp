/*
 * Checks where note loading takes a song's bytes from: a packaged file, a web address cached in
 * the data folder, or a device path read where it lies. The fixture's Load starts a request and
 * runs frames until the callback has counted an answer, and the test then looks at what was
 * captured. That captured answer is shared by successive loads in one test, so it has to be reset
 * between them. Expected list sizes are one more than the notes written, because a placeholder
 * leads the list.
 */
#include "content/MidiHelper.h"
#include "platform/media/ChartWriter.h"
#include "platform/media/MidiWriter.h"
#include "tests/content/files_test_support.h"

#include <gtest/gtest.h>

namespace {

// Twelve notes half a second apart from 3 s on.
std::vector<std::uint8_t> Song(int key = 72) {
    engine::MidiWriter writer;
    const int track = writer.AddTrack();
    for (int i = 0; i < 12; ++i) writer.AddNote(track, 0, key, 100, 2880 + i * 480, 240);
    return writer.Build();
}

std::vector<std::uint8_t> EasyChartBytes() {
    engine::ChartFile chart;
    chart.tabs = {{1, {{3.0f, 7, 0, 0}, {3.5f, 8, 1, 0}, {4.0f, 9, 2, 0}}}};
    return engine::ChartWriter::Write(chart);
}

}  // namespace

class NotesLoadingTest : public ContentTest {
protected:
    CapturedNotes answer;

    void Load(const std::string& url, const std::string& fileId, MidiType type) {
        MidiHelper::Load(answer.Callback(), url, fileId, type);
        // A count left over from an earlier load would end this wait at once, so tests set answer
        // to {} before loading again.
        RunUntil([&] { return answer.calls > 0; });
        RunFrames(3);  // a second answer would show up here
    }
};

struct ResourceCase {
    MidiType type;
    std::string file;
    std::vector<std::uint8_t> bytes;
    std::size_t notes;
};

TEST_F(NotesLoadingTest, PackagedFilesAreFoundByTypeExtension) {
    // Local shares the .bin extension with Easy although its bytes are MIDI, so the type decides
    // how the content is read, not the extension.
    const std::vector<ResourceCase> cases = {
        {MidiType::Default, "song_Easy.mid", Song(), 13},
        {MidiType::Easy, "song_Easy.bin", EasyChartBytes(), 4},
        {MidiType::Local, "song_Easy.bin", Song(74), 13},
    };
    for (const ResourceCase& c : cases) {
        SCOPED_TRACE(c.file);
        // Clearing the folder keeps the first case's song_Easy.mid from standing in for the .bin
        // file that the later types must open.
        std::filesystem::remove_all(resourcesDir() / "tracks");
        WriteFile(resourcesDir() / "tracks" / c.file, c.bytes);
        answer = {};
        Load("", "song_Easy", c.type);
        EXPECT_EQ(answer.calls, 1);
        ASSERT_EQ(answer.status, FileStatus::Success) << answer.error;
        EXPECT_EQ(answer.notes.size(), c.notes);
    }
}

TEST_F(NotesLoadingTest, MissingPackagedFileAnswersTheFileLayersStatus) {
    // The bytes are a valid song, so NotFound here means that Default wants the .mid name and does
    // not fall back to .bin.
    WriteFile(resourcesDir() / "tracks" / "song_Easy.bin", Song());
    Load("", "song_Easy", MidiType::Default);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.status, FileStatus::NotFound);
    EXPECT_EQ(answer.error, "Not found");
}

TEST_F(NotesLoadingTest, OnlineFileIsDownloadedOnceThenReadFromTheCache) {
    auto web = InstallFakeWeb();
    const std::vector<std::uint8_t> song = Song();
    web->Route("http://cdn.test/songs/song.mid", engine::FakeWeb::Body(Text(song)));
    Load("http://cdn.test/songs/song.mid", "song_Easy", MidiType::Default);
    ASSERT_EQ(answer.status, FileStatus::Success) << answer.error;
    EXPECT_EQ(answer.notes.size(), 13u);
    // The cache name is the file id plus the type's extension; the song.mid of the address plays
    // no part in it.
    EXPECT_EQ(ReadFile(DataPath("song_Easy.mid")), Text(song));
    answer = {};
    Load("http://cdn.test/songs/song.mid", "song_Easy", MidiType::Default);
    EXPECT_EQ(answer.status, FileStatus::Success);
    EXPECT_EQ(web->sent().size(), 1u);
}

TEST_F(NotesLoadingTest, OnlineChartIsCachedAsBin) {
    auto web = InstallFakeWeb();
    // The address carries no extension, so .bin can only come from the type.
    web->Route("http://cdn.test/chart", engine::FakeWeb::Body(Text(EasyChartBytes())));
    Load("http://cdn.test/chart", "song_Easy", MidiType::Easy);
    ASSERT_EQ(answer.status, FileStatus::Success) << answer.error;
    EXPECT_TRUE(Exists(DataPath("song_Easy.bin")));
}

TEST_F(NotesLoadingTest, FailedDownloadAnswersFailAndCachesNothing) {
    auto web = InstallFakeWeb();
    web->Route("http://cdn.test/missing.mid", engine::FakeWeb::Body("no such song", 404));
    Load("http://cdn.test/missing.mid", "song_Easy", MidiType::Default);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.status, FileStatus::Fail);
    EXPECT_FALSE(Exists(DataPath("song_Easy.mid")));
    EXPECT_FALSE(Exists(DataPath("song_Easy.mid.part")));
}

TEST_F(NotesLoadingTest, DevicePathIsReadInPlace) {
    const auto picked = outsideDir() / "My Song.mid";
    WriteFile(picked, Song(76));
    Load(picked.string(), "my_song", MidiType::Local);
    ASSERT_EQ(answer.status, FileStatus::Success) << answer.error;
    // Entry 0 is the placeholder. Key 76 differs from Song's default 72, which ties the answer to
    // the picked file.
    EXPECT_EQ(answer.notes[1]->noteKey, 76);
}

TEST_F(NotesLoadingTest, UnreadableDeviceFileIsReportedButNeverDeleted) {
    const auto picked = outsideDir() / "broken.mid";
    // The text starts with the MIDI header tag, so it fails in parsing and gives Exception, while
    // the empty file below is turned down for its size and gives NotFound.
    WriteFile(picked, std::string("MThd broken"));
    Load(picked.string(), "broken", MidiType::Default);
    EXPECT_EQ(answer.status, FileStatus::Exception);
    EXPECT_TRUE(answer.error.starts_with("MidiFile: Null (")) << answer.error;
    EXPECT_TRUE(Exists(picked));
    const auto empty = outsideDir() / "empty.mid";
    WriteFile(empty, std::string());
    answer = {};
    Load(empty.string(), "empty", MidiType::Default);
    EXPECT_EQ(answer.status, FileStatus::NotFound);
    EXPECT_EQ(answer.error, "File size to small");
    EXPECT_TRUE(Exists(empty));
}

TEST_F(NotesLoadingTest, WithoutTheComponentLoadersAnswerFailAtOnce) {
    engine::Object::DestroyImmediate(midiHelper);
    // Called directly, since the fixture's Load would run frames and hide an answer that came
    // late.
    MidiHelper::Load(answer.Callback(), "", "song_Easy", MidiType::Default);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.status, FileStatus::Fail);
    int clipAnswers = 0;
    MidiHelper::GetNotesByClip([&](NoteList, FileStatus status) {
        ++clipAnswers;
        EXPECT_EQ(status, FileStatus::Fail);
    }, nullptr);
    EXPECT_EQ(clipAnswers, 1);
}
