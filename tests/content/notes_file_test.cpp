// An own song's note file: the analysed notes written as a Standard MIDI File
// in the data folder, and read back by the stage loader as the notes of a
// Local stage.
#include "content/MidiCreator.h"
#include "content/MidiUtils.h"
#include "content/OwnSong.h"
#include "platform/store/FileSystem.h"
#include "tests/content/load_game_content_support.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

namespace fs = std::filesystem;

struct Note {
    float time;
    std::string name;
    // The name read back, when the written one names no key.
    std::string readName = {};
};

// The placeholder, then the notes numbered from 1; notes at one time share an index.
NoteList Notes(const std::vector<Note>& notes) {
    NoteList list{std::make_shared<NoteData>()};
    for (const Note& note : notes) {
        auto data = std::make_shared<NoteData>();
        const NoteData& last = *list.back();
        data->index = last.index > 0 && last.atTime == note.time ? last.index : last.index + 1;
        data->atTime = note.time;
        data->noteName = note.name;
        data->noteKey = MidiCreator::OnsetKey;
        list.push_back(std::move(data));
    }
    return list;
}

// Evenly spread notes from 3.5 s on: as many as a test needs.
NoteList Spread(int count) {
    std::vector<Note> notes;
    for (int i = 0; i < count; ++i) notes.push_back({3.5f + 0.5f * static_cast<float>(i), "D5"});
    return Notes(notes);
}

class NoteFileTest : public LoadGameContentTest {
protected:
    struct Written {
        int calls = 0;
        std::string location;
        FileStatus status = FileStatus::Download;
    };

    static Written Write(const NoteList& notes, const std::string& fileName) {
        Written written;
        MidiUtils::ConvertToFileMidi(notes, fileName, [&written](const std::string& location, FileStatus status) {
            ++written.calls;
            written.location = location;
            written.status = status;
        });
        return written;
    }

    // The notes the stage loader reads from an own song with that note file.
    NoteList ReadAsOwnSong(const std::string& location) {
        auto stage = Stage("mine", {Track(LevelMode::Easy, "file://" + DataPath("songs/mine.mp3"), location)});
        stage->unlockType = UnlockType::Local;
        stage->midiType = MidiType::Local;
        std::optional<FileStatus> status;
        NoteList read;
        LoadGameContent::LoadMidi(*stage, [&](NoteList notes, FileStatus result, std::string) {
            read = std::move(notes);
            status = result;
        });
        EXPECT_TRUE(RunUntil([&] { return status.has_value(); }));
        EXPECT_EQ(status, FileStatus::Success);
        return read;
    }
};

}  // namespace

TEST_F(NoteFileTest, WrittenNotesReadBackAsTheSameTimesNamesAndInstants) {
    // Names the lanes read, names that name no key (those play as C5), and a chord.
    const std::vector<Note> song = {{3.0f, "C5"},  {3.07f, "E5"}, {3.5f, "D5"},  {3.93f, "C#5"},     {4.25f, "", "C5"},
                                    {4.6f, "D#5"}, {5.01f, "C6"}, {5.5f, "E5"},  {5.5f, "C5"},       {6.2f, "Z9", "C5"},
                                    {6.75f, "D5"}, {7.33f, "C5"}, {61.17f, "E5"}};
    const NoteList notes = Notes(song);
    const Written written = Write(notes, "night_ride.mid");
    EXPECT_EQ(written.calls, 1);
    ASSERT_EQ(written.status, FileStatus::Success);
    EXPECT_EQ(written.location, fs::absolute(DataPath("night_ride.mid")).string());

    const NoteList read = ReadAsOwnSong(written.location);
    ASSERT_EQ(read.size(), notes.size());
    EXPECT_EQ(read[0]->index, 0) << "the placeholder leads";
    for (std::size_t i = 1; i < notes.size(); ++i) {
        SCOPED_TRACE(i);
        const Note& note = song[i - 1];
        EXPECT_FLOAT_EQ(read[i]->atTime, note.time);
        EXPECT_EQ(read[i]->noteName, note.readName.empty() ? note.name : note.readName);
        EXPECT_EQ(read[i]->index, notes[i]->index);
    }
}

TEST_F(NoteFileTest, TheFileNameStaysASafeNameInsideTheDataFolder) {
    WriteFile(DataPath("GameData.gd"), std::string("the save"));
    struct Case {
        std::string fileName;
        // The written name; empty when the name is refused.
        std::string written;
    };
    const std::vector<Case> cases = {
        {"night_ride.mid", "night_ride.mid"},
        {"Night-Ride_2.mid", "Night-Ride_2.mid"},
        {"../outside/notes.mid", "___outside_notes-"},
        {"/etc/notes.mid", "_etc_notes-"},
        {"Ça va.mid", "__a_va-"},
        {"a b.mid", "a_b-"},
        {"GameData.gd", ""},
        {"notes.MID", ""},
        {".mid", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        const Written written = Write(Spread(12), c.fileName);
        EXPECT_EQ(written.calls, 1);
        if (c.written.empty()) {
            EXPECT_EQ(written.status, FileStatus::Fail);
            EXPECT_EQ(written.location, "");
            continue;
        }
        ASSERT_EQ(written.status, FileStatus::Success);
        const fs::path location(written.location);
        EXPECT_EQ(location.parent_path(), fs::absolute(dataDir()));
        const std::string name = location.filename().string();
        EXPECT_EQ(name.rfind(c.written, 0), 0u) << name;
        EXPECT_EQ(engine::FileSystem::SanitizeFileName(name), name);
        EXPECT_TRUE(name.ends_with(".mid")) << name;
        EXPECT_TRUE(Exists(location));
    }
    EXPECT_FALSE(Exists(scratchDir() / "outside" / "notes.mid"));
    EXPECT_EQ(ReadFile(DataPath("GameData.gd")), "the save");
    EXPECT_NE(Write(Spread(12), "a b.mid").location, Write(Spread(12), "a_b.mid").location)
        << "two songs whose names were made alike keep their own files";
}

TEST_F(NoteFileTest, NotesTooFewToReadOrAFolderThatCannotBeWrittenFail) {
    const Written ten = Write(Spread(OwnSong::MinNotes), "few.mid");
    EXPECT_EQ(ten.status, FileStatus::Fail);
    EXPECT_FALSE(Exists(DataPath("few.mid")));
    EXPECT_TRUE(HasLogContaining("ConvertToFileMidi few.mid: 10 notes, a note file needs more than 10"));
    EXPECT_EQ(Write(Spread(OwnSong::MinNotes + 1), "enough.mid").status, FileStatus::Success);

    // The data folder's place is taken by a file: nothing can be written under it.
    WriteFile(scratchDir() / "taken", std::string("x"));
    engine::Paths::SetPersistentDataPath((scratchDir() / "taken").string());
    const Written blocked = Write(Spread(12), "blocked.mid");
    EXPECT_EQ(blocked.calls, 1);
    EXPECT_EQ(blocked.status, FileStatus::Fail);
    EXPECT_EQ(blocked.location, "");
    EXPECT_TRUE(HasLogContaining("ConvertToFileMidi " + (scratchDir() / "taken" / "blocked.mid").string() +
                                 ": not written"));
}
