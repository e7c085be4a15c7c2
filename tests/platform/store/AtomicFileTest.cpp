/*
 * Checks that a file replaced through AtomicFile holds either its old bytes or its new ones, never
 * a mixture. Write puts the content in a temporary beside the target and renames it into place, so
 * the tests look at both ends: what the target holds afterwards and what is left in the folder.
 * TemporaryName gives a fresh name on each call, and IsTemporary and IsTemporaryOf recognise such
 * names again. Each test works in its own TempDir, and the failing cases use paths whose temporary
 * cannot be created.
 */
#include "platform/store/AtomicFile.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <filesystem>
#include <thread>
#include <vector>

using engine::AtomicFile;

TEST(AtomicFile, WriteReplacesContentAndLeavesNoTemporary) {
    TempDir dir;
    const std::string path = dir.File("save.json");
    // The length is given because a plain C string would end at the null byte. The four bytes are
    // 'a', null, 'b' and 0xff, so a write or read that treats content as text would lose some of
    // them.
    const std::string binary("a\0b\xff", 4);
    ASSERT_TRUE(AtomicFile::Write(path, "old"));
    ASSERT_TRUE(AtomicFile::Write(path, binary));
    EXPECT_EQ(AtomicFile::Read(path, 100), binary);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(AtomicFile, FailedWriteKeepsPreviousContent) {
    TempDir dir;
    // A name so long that its temporary cannot be made: the write fails before the rename.
    const std::string path = dir.File(std::string(250, 's'));
    // The 250-byte name still fits the usual limit of 255 bytes for one name. The shortest suffix
    // of the form ".<pid>-<n>.tmp" adds 8 more, which makes 258, so the target can exist while its
    // temporary cannot.
    WriteFile(path, "previous");
    std::string error;
    EXPECT_FALSE(AtomicFile::Write(path, "new", &error));
    EXPECT_NE(error.find("cannot create " + path), std::string::npos) << error;
    EXPECT_EQ(ReadFile(path), "previous");
}

TEST(AtomicFile, WritersOfOneFileNeverShareATemporary) {
    TempDir dir;
    const std::string path = dir.File("GameData.gd");
    // Even for the same path, two calls must give two names, or the writers below could open the
    // same temporary.
    EXPECT_NE(AtomicFile::TemporaryName(path), AtomicFile::TemporaryName(path));
    // Two writers at once: every write lands whole, none fails on the other's temporary.
    const std::string a(64 * 1024, 'a');
    // Both texts have the same length and differ in every byte, so a file mixed from the two
    // equals neither of them.
    const std::string b(64 * 1024, 'b');
    std::atomic<int> failures{0};
    const auto writer = [&](const std::string& content) {
        for (int i = 0; i < 100; ++i)
            if (!AtomicFile::Write(path, content)) ++failures;
    };
    // std::thread copies its arguments, so each writer reads its own text. The path and the
    // counter are captured by reference and must outlive both joins.
    std::thread first(writer, a);
    std::thread second(writer, b);
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
    // Which thread renames last is left to chance, so either text is a right answer as long as it
    // is complete.
    const std::string last = ReadFile(path);
    EXPECT_TRUE(last == a || last == b);
    // A default-made directory_iterator is the end mark, so the distance is the number of entries
    // in the folder. After 200 writes it has to be 1.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1)
        << "the file itself and no temporary";
}

TEST(AtomicFile, TemporariesAreKnownByTheirBaseName) {
    struct Case {
        const char* name;
        bool temporary;
    };
    // Between the base name and ".tmp" there may be nothing or a "<number>-<number>" part.
    // "GameData.gd.bak.tmp" has "bak" there, so it belongs to another file, and "GameData.gdx.tmp"
    // merely starts with the same letters.
    const Case cases[] = {
        {"GameData.gd.tmp", true},          {"GameData.gd.4242-7.tmp", true},
        {"GameData.gd.bak.tmp", false},     {"GameData.gd", false},
        {"GameData.gd.corrupt", false},     {"GameData.gdx.tmp", false},
        {"Other.gd.12-1.tmp", false},       {"GameData.gd.12-1.tmp.keep", false},
    };
    for (const Case& c : cases) EXPECT_EQ(AtomicFile::IsTemporaryOf(c.name, "GameData.gd"), c.temporary) << c.name;
    // The same name that was refused for GameData.gd is a temporary of the backup file, whose base
    // name is longer.
    EXPECT_TRUE(AtomicFile::IsTemporaryOf("GameData.gd.bak.tmp", "GameData.gd.bak"));
}

TEST(AtomicFile, WriteIntoMissingFolderFails) {
    TempDir dir;
    std::string error;
    EXPECT_FALSE(AtomicFile::Write(dir.File("missing/save.json"), "x", &error));
    EXPECT_FALSE(error.empty());
}

// Written together, each file still lands or fails on its own, and a
// failed one keeps what it held and leaves no temporary.
TEST(AtomicFile, WriteAllReplacesEachFileAndReportsOnlyTheOneThatFails) {
    TempDir dir;
    TempDir other;
    const std::string kept = dir.File(std::string(250, 'k'));
    WriteFile(kept, "previous");
    // The answers come back in the order of this list. The two entries that cannot be written
    // stand between two that can, so stopping at the first failure would leave "three" unwritten.
    const AtomicFile::Replacement files[] = {
        {dir.File("prefs.json"), "one"},
        {kept, "new"},
        {dir.File("missing/id"), "two"},
        {other.File("id"), "three"},
    };
    const std::vector<std::string> errors = AtomicFile::WriteAll(files);
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_EQ(errors[0], "");
    EXPECT_NE(errors[1].find("cannot create " + kept), std::string::npos) << errors[1];
    EXPECT_NE(errors[2], "");
    EXPECT_EQ(errors[3], "");
    EXPECT_EQ(ReadFile(dir.File("prefs.json")), "one");
    EXPECT_EQ(ReadFile(kept), "previous");
    EXPECT_EQ(ReadFile(other.File("id")), "three");
    // The numbered form is matched here, so a temporary left by any of the files in this folder is
    // found without knowing its number.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_FALSE(AtomicFile::IsTemporary(entry.path().filename().string())) << entry.path();
}

TEST(AtomicFile, ReadHonoursSizeCap) {
    struct Case {
        std::size_t maxBytes;
        bool readable;
    };
    // The cap is inclusive: five bytes are read with a cap of 5 and refused with 4. A cap of 0
    // means no bytes at all, not a read without limit.
    const Case cases[] = {{5, true}, {4, false}, {0, false}, {1000, true}};
    TempDir dir;
    const std::string path = dir.File("five");
    WriteFile(path, "12345");
    for (const Case& c : cases) {
        std::string error;
        const auto bytes = AtomicFile::Read(path, c.maxBytes, &error);
        EXPECT_EQ(bytes.has_value(), c.readable) << "cap " << c.maxBytes;
        EXPECT_EQ(error.empty(), c.readable) << "cap " << c.maxBytes;
    }
}

TEST(AtomicFile, ReadOfMissingFileOrFolderFails) {
    TempDir dir;
    std::string error;
    EXPECT_FALSE(AtomicFile::Read(dir.File("nothing"), 100, &error));
    EXPECT_FALSE(error.empty());
    // A folder exists and may even open, yet it must not read as an empty file. The error text is
    // optional and is left out here.
    EXPECT_FALSE(AtomicFile::Read(dir.path().string(), 100));
}

// A name the next write would take already holds a link to a file outside:
// the write goes to a fresh temporary, the linked file keeps its bytes.
TEST(AtomicFile, ATemporaryNameHeldByALinkIsNeverWrittenThrough) {
    TempDir dir;
    TempDir outside;
    const std::string precious = outside.File("precious");
    WriteFile(precious, "keep me");
    const std::string path = dir.File("GameData.gd");
    // Names count up per write: "<path>.<pid>-<n>.tmp".
    const std::string probe = AtomicFile::TemporaryName(path);
    // The last dash is searched for, since the path of the temporary folder may have dashes of its
    // own.
    const std::size_t dash = probe.rfind('-');
    // Asking for the probe has used up one number, so the write takes the one after it. If the
    // probe ends in "-7.tmp", stol stops at the dot and gives 7, and the link is planted at
    // "-8.tmp". Nothing may ask for another name before the write, or the planted one would not be
    // met.
    const long next = std::stol(probe.substr(dash + 1)) + 1;
    const std::string planted = probe.substr(0, dash + 1) + std::to_string(next) + ".tmp";
    std::filesystem::create_symlink(precious, planted);

    std::string error;
    ASSERT_TRUE(AtomicFile::Write(path, "new save", &error)) << error;
    EXPECT_EQ(ReadFile(precious), "keep me");
    // Had the planted link been taken for the temporary, the rename would have put a link in place
    // of the save.
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_EQ(ReadFile(path), "new save");
    // The write steps past a name that is taken and leaves the entry there alone.
    EXPECT_TRUE(std::filesystem::is_symlink(planted));
}

TEST(AtomicFile, TemporariesOfAnyFileAreKnownByTheirForm) {
    struct Case {
        const char* name;
        bool temporary;
    };
    // A name counts when a base that is not empty is followed by a dot, digits, a dash, digits and
    // a final ".tmp". Each refused name lacks one part: ".1-2.tmp" has no base, "x.-2.tmp" no
    // first number, and "x.1-2a.tmp" a letter after the second.
    const Case cases[] = {
        {"GameData.gd.4242-7.tmp", true}, {"prefs.json.1-1.tmp", true}, {"a.b.12-345.tmp", true},
        {"notes.tmp", false},             {".1-2.tmp", false},          {"x.12.tmp", false},
        {"x.-2.tmp", false},              {"x.1-.tmp", false},          {"x.1-2a.tmp", false},
        {"x.1-2.tmp.part", false},
    };
    for (const Case& c : cases) EXPECT_EQ(AtomicFile::IsTemporary(c.name), c.temporary) << c.name;
}
