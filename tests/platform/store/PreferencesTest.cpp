/*
 * Checks the static key and value store from memory to disk and back. Set calls change memory,
 * Save keeps a snapshot of it, a drain of the main thread dispatcher or a Flush passes that on for
 * writing, and Flush waits and tells whether it landed. Open replaces the memory with what the
 * file holds and sets unreadable files aside under numbered names. The store and the log are
 * shared by the whole process, so the fixture resets both around each test and collects logged
 * errors for the tests to inspect.
 */
#include "platform/store/Preferences.h"

#include "platform/engine/Log.h"
#include "platform/engine/MainThreadDispatcher.h"
#include "platform/engine/StaticReset.h"
#include "platform/store/AtomicFile.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <vector>

using engine::Log;
using engine::LogLevel;
using engine::Preferences;

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Values or an open path left by an earlier test would otherwise show up in this one.
        Preferences::Reset();
        Log::SetConsole(false);
        // The sink reaches into the fixture through this, so TearDown resets the log before the
        // fixture is destroyed.
        sink = Log::AddSink([this](LogLevel level, std::string_view line) {
            if (level == LogLevel::Error) errors.emplace_back(line);
        });
        path = dir.File("prefs.json");
    }
    void TearDown() override {
        Log::Reset();
        Preferences::Reset();
    }

    TempDir dir;
    std::string path;
    std::uint64_t sink = 0;
    std::vector<std::string> errors;
};

TEST_F(PreferencesTest, ValuesSurviveSaveAndOpen) {
    ASSERT_TRUE(Preferences::Open(path));
    Preferences::SetInt("level", -42);
    Preferences::SetInt("max", std::numeric_limits<int>::max());
    Preferences::SetFloat("volume", 0.1f);
    Preferences::SetString("name", "Ren \"quoted\" \xc3\xa9");
    Preferences::SetString("empty", "");
    ASSERT_TRUE(Preferences::Save());

    // The memory is dropped without a Flush, so the values below can come only from what Save
    // kept.
    Preferences::Reset();
    ASSERT_TRUE(Preferences::Open(path));
    EXPECT_EQ(Preferences::GetInt("level"), -42);
    EXPECT_EQ(Preferences::GetInt("max"), std::numeric_limits<int>::max());
    // 0.1f has no exact decimal form. Exact equality holds only if enough digits are saved to give
    // the same float again.
    EXPECT_EQ(Preferences::GetFloat("volume"), 0.1f);
    EXPECT_EQ(Preferences::GetString("name"), "Ren \"quoted\" \xc3\xa9");
    // An empty value is easily lost as if it were missing, so the key itself is asked for.
    EXPECT_TRUE(Preferences::HasKey("empty"));
    EXPECT_TRUE(errors.empty());
}

TEST_F(PreferencesTest, ReadingWithAnotherTypeAnswersTheDefault) {
    Preferences::SetInt("i", 3);
    Preferences::SetFloat("f", 2.5f);
    Preferences::SetString("s", "7");
    // Values are not converted between types: an int does not read as a float, and the text "7"
    // does not read as a number.
    EXPECT_EQ(Preferences::GetFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(Preferences::GetString("i", "d"), "d");
    EXPECT_EQ(Preferences::GetInt("f", -1), -1);
    EXPECT_EQ(Preferences::GetInt("s", -1), -1);
    EXPECT_EQ(Preferences::GetInt("missing", 9), 9);
    EXPECT_EQ(Preferences::GetString("missing", "def"), "def");

    // Setting with a new type replaces the key's type.
    Preferences::SetFloat("i", 1.5f);
    EXPECT_EQ(Preferences::GetInt("i", -1), -1);
    EXPECT_EQ(Preferences::GetFloat("i"), 1.5f);
}

TEST_F(PreferencesTest, TypesSurviveTheFile) {
    ASSERT_TRUE(Preferences::Open(path));
    // 2.0f may look like an integer in JSON and "12" like a number. Each entry therefore stores
    // its type beside its value, and the type decides how it reads after opening.
    Preferences::SetFloat("whole", 2.0f);
    Preferences::SetString("digits", "12");
    ASSERT_TRUE(Preferences::Save());
    ASSERT_TRUE(Preferences::Open(path));
    EXPECT_EQ(Preferences::GetInt("whole", -1), -1);
    EXPECT_EQ(Preferences::GetFloat("whole"), 2.0f);
    EXPECT_EQ(Preferences::GetInt("digits", -1), -1);
}

TEST_F(PreferencesTest, DeleteKeyAndDeleteAll) {
    // No file is open here, so the store also has to work in memory alone.
    Preferences::SetInt("a", 1);
    Preferences::SetInt("b", 2);
    Preferences::DeleteKey("a");
    // Deleting a key that was never set does nothing.
    Preferences::DeleteKey("never");
    EXPECT_FALSE(Preferences::HasKey("a"));
    EXPECT_TRUE(Preferences::HasKey("b"));
    Preferences::DeleteAll();
    EXPECT_FALSE(Preferences::HasKey("b"));
}

TEST_F(PreferencesTest, OpenReplacesWhatWasInMemory) {
    Preferences::SetInt("stale", 1);
    // A missing file is a normal first start: Open succeeds with an empty store and does not
    // create the file.
    ASSERT_TRUE(Preferences::Open(path));
    EXPECT_FALSE(Preferences::HasKey("stale"));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(PreferencesTest, SaveWithoutOpenFails) {
    Preferences::SetInt("a", 1);
    EXPECT_FALSE(Preferences::Save());
    ASSERT_EQ(errors.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix.
    EXPECT_EQ(errors[0].rfind("[Preferences] ", 0), 0u);
}

TEST_F(PreferencesTest, NonFiniteFloatsAreIgnored) {
    Preferences::SetFloat("f", 1.0f);
    // JSON has no way to write NaN or infinity. Such a call is dropped whole: an existing key
    // keeps its 1.0 and a new key is not made.
    Preferences::SetFloat("f", std::numeric_limits<float>::quiet_NaN());
    Preferences::SetFloat("g", std::numeric_limits<float>::infinity());
    EXPECT_EQ(Preferences::GetFloat("f"), 1.0f);
    EXPECT_FALSE(Preferences::HasKey("g"));
}

TEST_F(PreferencesTest, InvalidUtf8IsSavedWithoutThrowing) {
    ASSERT_TRUE(Preferences::Open(path));
    // 0xff never occurs in UTF-8, and 0xc3 starts a two-byte character that is cut short here. By
    // default nlohmann throws when it dumps such text, so Save has to deal with it. What the key
    // reads as afterwards is left open.
    Preferences::SetString("bad\xff", "x\xc3");
    EXPECT_TRUE(Preferences::Save());
    EXPECT_TRUE(Preferences::Open(path));
    EXPECT_TRUE(errors.empty());
}

TEST_F(PreferencesTest, CorruptFileIsMovedAsideAndReplacedByEmptyStore) {
    struct Case {
        const char* what;
        std::string text;
    };
    // Each text makes the file unusable as a whole. The truncated one contains a complete entry
    // "a" before it breaks off, which must not survive. A version of "2" written as text is damage
    // and not a newer version, unlike the number 2.
    const Case cases[] = {
        {"garbage", "not json at all"},
        {"truncated", R"({"version":1,"entries":{"a":{"type":"int","value":3})"},
        {"empty file", ""},
        {"array", "[1,2,3]"},
        {"older version", R"({"version":0,"entries":{}})"},
        {"version as text", R"({"version":"2","entries":{}})"},
        {"no entries", R"({"version":1})"},
        {"deep nesting", std::string(100000, '[') + std::string(100000, ']')},
        {"over the size cap", std::string(Preferences::maxFileBytes + 1, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        // With the previous copy still there, the next one would get a numbered name and the check
        // below would read the wrong file.
        std::filesystem::remove(path + ".corrupt");
        WriteFile(path, c.text);
        // A failed Open must clear the memory as well, or old values would be saved into the new
        // file.
        Preferences::SetInt("before", 1);

        EXPECT_FALSE(Preferences::Open(path));
        EXPECT_FALSE(Preferences::HasKey("before"));
        EXPECT_FALSE(Preferences::HasKey("a"));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind("[Preferences] ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];
        EXPECT_FALSE(std::filesystem::exists(path));
        // The copy holds the full original, including the one larger than Open is willing to read.
        EXPECT_EQ(ReadFile(path + ".corrupt"), c.text);

        // The empty store takes the file's place on the next save.
        Preferences::SetInt("after", 2);
        // Although Open failed, it has remembered the path, so Save has a place to write to.
        ASSERT_TRUE(Preferences::Save());
        ASSERT_TRUE(Preferences::Open(path));
        EXPECT_EQ(Preferences::GetInt("after"), 2);
    }
}

TEST_F(PreferencesTest, BracketsInsideStringsDoNotCountAsNesting) {
    // In the file this is a backslash and a quote, an escaped quote that does not end the string.
    // A depth count that took it for the end would go on to meet 1000 opening braces.
    const std::string value = std::string(1000, '[') + "\\\"" + std::string(1000, '{');
    WriteFile(path, R"({"version":1,"entries":{"s":{"type":"string","value":")" + value + R"("}}})");
    ASSERT_TRUE(Preferences::Open(path));
    EXPECT_EQ(Preferences::GetString("s"), std::string(1000, '[') + "\"" + std::string(1000, '{'));
}

TEST_F(PreferencesTest, StaticResetForgetsTheStore) {
    ASSERT_TRUE(Preferences::Open(path));
    Preferences::SetInt("a", 1);
    // The store is reached without being named, so it must have registered itself for the common
    // reset.
    engine::StaticReset::ResetAll();
    EXPECT_FALSE(Preferences::HasKey("a"));
    EXPECT_TRUE(Preferences::filePath().empty());
}

namespace {
// A write renames a new file into place, so a changed inode number shows that the file was written
// again, even with identical content. A missing file gives 0.
ino_t InodeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}
}  // namespace

// Every save is a durable write, so an unchanged store is not written again;
// a file removed or rewritten by someone else since is.
TEST_F(PreferencesTest, AnUnchangedStoreIsNotWrittenAgainUnlessTheFileChanged) {
    ASSERT_TRUE(Preferences::Open(path));
    Preferences::SetInt("level", 3);
    ASSERT_TRUE(Preferences::Save());
    ASSERT_TRUE(Preferences::Flush());
    const ino_t first = InodeOf(path);
    ASSERT_NE(first, 0u);
    ASSERT_TRUE(Preferences::Save());
    // Without waiting here, an unwanted write could still be on its way when the inode is
    // compared.
    ASSERT_TRUE(Preferences::Flush());
    EXPECT_EQ(InodeOf(path), first);

    Preferences::SetInt("level", 4);
    ASSERT_TRUE(Preferences::Save());
    ASSERT_TRUE(Preferences::Flush());
    // The new file was made while the old one still existed, so the two cannot share an inode
    // number.
    EXPECT_NE(InodeOf(path), first);

    std::filesystem::remove(path);
    // The store has not changed since the last save, so comparing it with the last text alone
    // would skip this write. Save has to notice that the file is gone.
    ASSERT_TRUE(Preferences::Save());
    ASSERT_TRUE(Preferences::Flush());
    const std::string saved = ReadFile(path);
    EXPECT_NE(saved.find("4"), std::string::npos);

    // Three bytes longer than the saved text, so the foreign change shows in the size even if the
    // file times happen to agree.
    WriteFile(path, std::string(saved.size() + 3, ' '));
    ASSERT_TRUE(Preferences::Save());
    ASSERT_TRUE(Preferences::Flush());
    EXPECT_EQ(ReadFile(path), saved);
    Preferences::Reset();
    ASSERT_TRUE(Preferences::Open(path));
    EXPECT_EQ(Preferences::GetInt("level"), 4);
    EXPECT_TRUE(errors.empty());
}

namespace {
// How many atomic writes this process has begun: each takes the next
// temporary name, whose last number counts them.
long WritesSoFar() {
    // Asking for a name takes a number too, though no file is made. Only the difference between
    // two calls is of use, and each call adds one to it.
    const std::string name = engine::AtomicFile::TemporaryName("count");
    const std::size_t dash = name.rfind('-');
    return std::stol(name.substr(dash + 1)) - 1;
}
}  // namespace

// A start step or a frame that saves several times writes the file once,
// with the newest store, when the dispatcher drains.
TEST_F(PreferencesTest, SavesInARowAreOneWriteOfTheLastStoreAtTheNextDrain) {
    ASSERT_TRUE(Preferences::Open(path));
    const long before = WritesSoFar();
    for (int i = 1; i <= 3; ++i) {
        Preferences::SetInt("count", i);
        ASSERT_TRUE(Preferences::Save());
    }
    EXPECT_FALSE(std::filesystem::exists(path)) << "nothing is written before the drain";
    engine::MainThreadDispatcher::Drain();
    ASSERT_TRUE(Preferences::Flush());
    // If the first count takes number 5, it returns 4. The single write takes 6, the second count
    // takes 7 and returns 6, and 6 - 4 is 2. Three separate writes would give 4.
    EXPECT_EQ(WritesSoFar() - before, 2) << "one write, and this count's own name";
    Preferences::Reset();
    ASSERT_TRUE(Preferences::Open(path));
    EXPECT_EQ(Preferences::GetInt("count"), 3);
}

// A later start that saves what it read writes nothing.
TEST_F(PreferencesTest, AStoreSavedAsItWasReadIsNotWrittenAgain) {
    ASSERT_TRUE(Preferences::Open(path));
    Preferences::SetFloat("volume", 0.3f);
    Preferences::SetString("name", "Ren");
    ASSERT_TRUE(Preferences::Save());
    // No Flush comes before this and the file is examined right after, so Reset itself has to see
    // the kept save through to disk.
    Preferences::Reset();
    const ino_t written = InodeOf(path);
    ASSERT_NE(written, 0u);

    ASSERT_TRUE(Preferences::Open(path));
    // The store just read must produce the same text as the file. The float is the hard part: 0.3f
    // has to be printed exactly as before, or each start would write again.
    ASSERT_TRUE(Preferences::Save());
    ASSERT_TRUE(Preferences::Flush());
    EXPECT_EQ(InodeOf(path), written);
    Preferences::SetInt("level", 2);
    ASSERT_TRUE(Preferences::Save());
    ASSERT_TRUE(Preferences::Flush());
    EXPECT_NE(InodeOf(path), written);

    // Removals after a save go with the next one as well.
    const auto savedAndReopened = [this] {
        EXPECT_TRUE(Preferences::Save());
        Preferences::Reset();
        EXPECT_TRUE(Preferences::Open(path));
    };
    Preferences::DeleteKey("name");
    savedAndReopened();
    EXPECT_FALSE(Preferences::HasKey("name"));
    EXPECT_TRUE(Preferences::HasKey("level"));
    Preferences::DeleteAll();
    savedAndReopened();
    EXPECT_FALSE(Preferences::HasKey("level"));
}

// What is kept but not yet handed over is written on the way out of the
// program, even when no one flushes. The child runs this test afresh (its
// writer thread is its own), so the file is named after the parent.
TEST_F(PreferencesTest, AKeptSaveIsWrittenWhenTheProgramExits) {
    // In this style the child starts the program anew and runs this test from its beginning, with
    // its own TempDir. The fixture's path would differ there, so parent and child agree on a name
    // made from the parent's id: getpid here, getppid in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto fileOf = [](pid_t parent) {
        return (std::filesystem::temp_directory_path() / ("prefs-at-exit-" + std::to_string(parent) + ".json")).string();
    };
    const std::string kept = fileOf(::getpid());
    std::filesystem::remove(kept);
    EXPECT_EXIT(
        {
            Preferences::Open(fileOf(::getppid()));
            Preferences::SetInt("level", 5);
            Preferences::Save();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // The child called std::exit, which runs exit handlers and static destructors. There was no
    // drain and no Flush, so the value can have been written only on that way out.
    ASSERT_TRUE(Preferences::Open(kept));
    EXPECT_EQ(Preferences::GetInt("level"), 5);
    std::filesystem::remove(kept);
}

// Saves in quick succession land in order, the newest last; a write that
// cannot land is logged and Flush says so.
TEST_F(PreferencesTest, QueuedSavesLandInOrderAndAFailedOneIsReported) {
    ASSERT_TRUE(Preferences::Open(path));
    // How many of these saves become real writes does not matter, only that an older one never
    // lands after the newest.
    for (int i = 0; i < 20; ++i) {
        Preferences::SetInt("count", i);
        ASSERT_TRUE(Preferences::Save());
    }
    ASSERT_TRUE(Preferences::Flush());
    Preferences::Reset();
    ASSERT_TRUE(Preferences::Open(path));
    EXPECT_EQ(Preferences::GetInt("count"), 19);

    const std::string blocked = dir.File("no-such-folder") + "/prefs.json";
    // Opening succeeds, since a missing file is no error, and Save succeeds because it only keeps
    // the text. The missing folder is first noticed by the write, so Flush is where the failure
    // appears.
    ASSERT_TRUE(Preferences::Open(blocked));
    Preferences::SetInt("count", 1);
    ASSERT_TRUE(Preferences::Save());
    EXPECT_FALSE(Preferences::Flush());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(blocked), std::string::npos) << errors[0];
}

// One entry that does not read costs that entry alone; the file as it was
// is kept aside, since the next save leaves the entry out.
TEST_F(PreferencesTest, EntriesThatReadWellAreKeptBesideABadOne) {
    // 4294967296 is 2 to the 32nd and must not be cut down to an int, where it would become 0.
    // 1e300 fits a double but not a float, whose largest value is about 3.4e38.
    const std::pair<const char*, const char*> bad[] = {
        {"unknown type", R"({"type":"bool","value":true})"},
        {"int too large", R"({"type":"int","value":4294967296})"},
        {"int as text", R"({"type":"int","value":"3"})"},
        {"float too large", R"({"type":"float","value":1e300})"},
        {"not an object", "3"},
    };
    for (const auto& [what, entry] : bad) {
        SCOPED_TRACE(what);
        errors.clear();
        std::filesystem::remove(path + ".corrupt");
        // The bad entry stands between two good ones, so reading has to carry on after it.
        const std::string text = std::string(R"({"version":1,"entries":{"keep":{"type":"int","value":7},"a":)") + entry +
                                 R"(,"name":{"type":"string","value":"Ren"}}})";
        WriteFile(path, text);
        // Unlike a file that is broken as a whole, this one opens with success, and the loss is
        // reported through the log.
        EXPECT_TRUE(Preferences::Open(path));
        EXPECT_EQ(Preferences::GetInt("keep"), 7);
        EXPECT_EQ(Preferences::GetString("name"), "Ren");
        EXPECT_FALSE(Preferences::HasKey("a"));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("unreadable entry \"a\" left out"), std::string::npos) << errors[0];
        // The file is copied aside and not moved: it stays in place until the next save replaces
        // it.
        EXPECT_EQ(ReadFile(path), text);
        EXPECT_EQ(ReadFile(path + ".corrupt"), text);
    }
}

// A second unreadable file is set aside beside the first, never over it.
TEST_F(PreferencesTest, EverySetAsideCopyKeepsItsOwnNumber) {
    const std::string texts[] = {"first garbage", "second garbage", "third garbage"};
    for (const std::string& text : texts) {
        WriteFile(path, text);
        EXPECT_FALSE(Preferences::Open(path));
    }
    // The first copy takes the plain ".corrupt" name, and later ones count up from 1.
    EXPECT_EQ(ReadFile(path + ".corrupt"), texts[0]);
    EXPECT_EQ(ReadFile(path + ".corrupt.1"), texts[1]);
    EXPECT_EQ(ReadFile(path + ".corrupt.2"), texts[2]);
}

// A file that breaks at every start keeps only its newest copies; an old
// one that is a link goes itself, never what it names outside the folder.
TEST_F(PreferencesTest, OnlyTheNewestThreeSetAsideCopiesStay) {
    TempDir elsewhere;
    WriteFile(elsewhere.File("keep.txt"), "not ours");
    std::filesystem::create_symlink(elsewhere.File("keep.txt"), path + ".corrupt");
    // The link already holds ".corrupt", so these four become ".corrupt.1" to ".corrupt.4". The
    // last text is readable apart from its entry "a", and its copy counts towards the limit like
    // the others.
    const std::string texts[] = {"first garbage", "second garbage", "third garbage",
                                 R"({"version":1,"entries":{"a":3,"b":{"type":"int","value":1}}})"};
    for (const std::string& text : texts) {
        WriteFile(path, text);
        // The answer is not checked, because the first three texts fail to open and the fourth
        // succeeds.
        Preferences::Open(path);
    }
    // The link's target still exists, so the entry itself is examined. With three copies allowed,
    // numbers 2, 3 and 4 stay, and the link and number 1 go.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path + ".corrupt")));
    EXPECT_FALSE(std::filesystem::exists(path + ".corrupt.1"));
    EXPECT_EQ(ReadFile(path + ".corrupt.2"), texts[1]);
    EXPECT_EQ(ReadFile(path + ".corrupt.3"), texts[2]);
    EXPECT_EQ(ReadFile(path + ".corrupt.4"), texts[3]);
    EXPECT_EQ(ReadFile(elsewhere.File("keep.txt")), "not ours");
    EXPECT_EQ(Preferences::GetInt("b"), 1);
}

// A newer build's file is kept for that build, not taken for damage.
TEST_F(PreferencesTest, ANewerVersionsFileIsKeptAsideUnderItsVersion) {
    // The entry has a type this build does not know. Judged entry by entry it would be logged as
    // unreadable, so the version has to be checked first.
    const std::string text = R"({"version":2,"entries":{"a":{"type":"colour","value":"red"}}})";
    WriteFile(path, text);
    EXPECT_FALSE(Preferences::Open(path));
    EXPECT_FALSE(Preferences::HasKey("a"));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(path + ".corrupt"));
    EXPECT_EQ(ReadFile(path + ".v2"), text);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("written by a newer version of the game (preferences version 2, this build reads 1)"),
              std::string::npos)
        << errors[0];
    // Our own file takes the name; the newer one stays.
    Preferences::SetInt("b", 1);
    ASSERT_TRUE(Preferences::Save());
    ASSERT_TRUE(Preferences::Flush());
    EXPECT_TRUE(Preferences::Open(path));
    EXPECT_EQ(Preferences::GetInt("b"), 1);
    // Saving and reopening at version 1 must leave the set-aside file alone, so the newer build
    // can still find its data.
    EXPECT_EQ(ReadFile(path + ".v2"), text);
}
