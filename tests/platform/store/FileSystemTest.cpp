/*
 * Checks the file helpers, with the weight on what they must refuse. SanitizeFileName judges a
 * bare name, DeleteInside keeps deletions below a given root, ReadPlainFile takes regular files
 * only, and CreateDirectories gives new folders private modes. The DeleteInsideTest fixture builds
 * a small tree with a link leading out of it, and its tests check both the answer and what is
 * still on disk afterwards.
 */
#include "platform/store/FileSystem.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

using engine::FileSystem;
namespace fs = std::filesystem;

TEST(FileSystem, SanitizeFileNameAcceptsOnlySafeNames) {
    struct Case {
        // A std::string, since one of the names contains a null byte that a C string would cut
        // off.
        std::string name;
        bool safe;
    };
    // Names of 255 bytes pass and 256 do not. One leading dot is allowed, but two dots in a row
    // are refused anywhere, even in "a..b", and so are separators, spaces and bytes beyond ASCII.
    const Case cases[] = {
        {"song_01-Hard.mp3", true}, {"a", true}, {".hidden", true},
        {"", false}, {".", false}, {"..", false}, {"a..b", false}, {"../x", false},
        {"a/b", false}, {"a\\b", false}, {"a b", false}, {"caf\xc3\xa9", false},
        {std::string("a\0b", 3), false}, {std::string(255, 'x'), true}, {std::string(256, 'x'), false},
    };
    for (const Case& c : cases) {
        // A good name comes back unchanged and a bad one as an empty string. Nothing is repaired,
        // so callers can treat empty as refusal.
        EXPECT_EQ(FileSystem::SanitizeFileName(c.name), c.safe ? c.name : "") << c.name;
    }
}

TEST(FileSystem, BasicOperations) {
    TempDir dir;
    const std::string nested = dir.File("a/b/c");
    ASSERT_TRUE(FileSystem::CreateDirectories(nested));
    // Folders that already exist count as success, so the call can be repeated.
    EXPECT_TRUE(FileSystem::CreateDirectories(nested));
    EXPECT_TRUE(FileSystem::IsDirectory(nested));

    WriteFile(dir.File("b.txt"), "1234");
    WriteFile(dir.File("old.txt"), "x");
    EXPECT_EQ(FileSystem::Size(dir.File("b.txt")), 4u);
    EXPECT_FALSE(FileSystem::Size(nested).has_value());
    EXPECT_FALSE(FileSystem::Size(dir.File("none")).has_value());

    ASSERT_TRUE(FileSystem::Rename(dir.File("old.txt"), dir.File("c.txt")));
    EXPECT_FALSE(FileSystem::Exists(dir.File("old.txt")));
    // The source was moved away just above, so this second rename has nothing to move.
    EXPECT_FALSE(FileSystem::Rename(dir.File("old.txt"), dir.File("d.txt")));
    // The comparison depends on order, so List must return sorted names. It gives the folder "a"
    // but nothing from inside it.
    EXPECT_EQ(FileSystem::List(dir.path().string()), (std::vector<std::string>{"a", "b.txt", "c.txt"}));
    EXPECT_TRUE(FileSystem::List(dir.File("none")).empty());
    EXPECT_EQ(FileSystem::ReadAll(dir.File("b.txt"), 4), "1234");
    EXPECT_FALSE(FileSystem::ReadAll(dir.File("b.txt"), 3).has_value());
}

// Builds a root "data" beside a folder "outside", both in one TempDir, and puts a link in the root
// that leads to the outside folder. Each test gets a fresh tree, so deletions do not carry over.
class DeleteInsideTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = dir.File("data");
        outside = dir.File("outside");
        fs::create_directories(root + "/tracks/deep");
        fs::create_directories(outside);
        WriteFile(root + "/tracks/song.mp3", "x");
        WriteFile(root + "/tracks/deep/chart.txt", "x");
        WriteFile(outside + "/keep.txt", "x");
        fs::create_directory_symlink(outside, root + "/link");
    }

    TempDir dir;
    std::string root;
    std::string outside;
};

TEST_F(DeleteInsideTest, DeletesFilesAndFoldersInsideRoot) {
    EXPECT_TRUE(FileSystem::DeleteInside(root, root + "/tracks/song.mp3"));
    EXPECT_FALSE(fs::exists(root + "/tracks/song.mp3"));
    // A relative path is taken from the root, not from the working directory, and a folder goes
    // together with the files in it.
    EXPECT_TRUE(FileSystem::DeleteInside(root, "tracks/deep"));
    EXPECT_FALSE(fs::exists(root + "/tracks/deep"));
    EXPECT_TRUE(fs::exists(root + "/tracks"));
    EXPECT_FALSE(FileSystem::DeleteInside(root, "tracks/missing.mp3"));
}

TEST_F(DeleteInsideTest, RefusesAnythingOutsideRoot) {
    // These leave the root by "..", by an absolute path or through a link, or name the root
    // itself. "link/keep.txt" looks like a path inside and shows its real place only when the link
    // is followed; "tracks/../.." ends in the folder above the root.
    const std::string attempts[] = {
        "../outside/keep.txt", root + "/tracks/../../outside/keep.txt", outside + "/keep.txt",
        "link/keep.txt", root, ".", root + "/", "tracks/../..",
    };
    for (const std::string& path : attempts) {
        EXPECT_FALSE(FileSystem::DeleteInside(root, path)) << path;
    }
    EXPECT_TRUE(fs::exists(outside + "/keep.txt"));
    EXPECT_TRUE(fs::exists(root + "/tracks/song.mp3"));
    // An empty root permits nothing. Read as a prefix, it would match every path.
    EXPECT_FALSE(FileSystem::DeleteInside("", outside));
}

// A link in the folder is an entry of its own: deleting it takes the link
// away, never the file or folder it names, inside root or out.
TEST_F(DeleteInsideTest, ALinkIsDeletedItselfNeverWhatItNames) {
    WriteFile(root + "/GameData.gd", "save");
    // The target is relative to the link's own folder, so from tracks it names the save in the
    // root. The link made next names the root itself, and a delete that followed it would empty
    // the whole tree.
    fs::create_symlink("../GameData.gd", root + "/tracks/a.json");
    fs::create_directory_symlink(".", root + "/here");
    const std::string links[] = {"tracks/a.json", root + "/here", "link"};
    for (const std::string& link : links) {
        EXPECT_TRUE(FileSystem::DeleteInside(root, link)) << link;
        // symlink_status looks at the link and not its target. Joining an absolute path to the
        // root yields that absolute path, so this works for both spellings in the list.
        EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path(root) / link))) << link;
    }
    EXPECT_EQ(ReadFile(root + "/GameData.gd"), "save");
    EXPECT_TRUE(fs::exists(root + "/tracks/song.mp3"));
    EXPECT_TRUE(fs::exists(outside + "/keep.txt"));
}

TEST_F(DeleteInsideTest, SiblingWithRootAsPrefixIsOutside) {
    fs::create_directories(root + "2");
    WriteFile(root + "2/f", "x");
    // As text, ".../data2/f" starts with ".../data", so the check has to compare whole path parts.
    EXPECT_FALSE(FileSystem::DeleteInside(root, root + "2/f"));
    EXPECT_TRUE(fs::exists(root + "2/f"));
}

TEST(FileSystem, ReadPlainFileTakesOnlyARegularFileUnderItsOwnName) {
    TempDir dir;
    WriteFile(dir.File("GameData.gd"), "save");
    fs::create_symlink("GameData.gd", dir.File("link.json"));
    fs::create_directory(dir.File("folder.json"));
    // Opening a pipe for reading normally waits for a writer, and here none will come. The read
    // must turn it down without hanging.
    ASSERT_EQ(::mkfifo(dir.File("pipe.json").c_str(), 0600), 0);
    EXPECT_EQ(FileSystem::ReadPlainFile(dir.File("GameData.gd"), 4), "save");
    EXPECT_FALSE(FileSystem::ReadPlainFile(dir.File("GameData.gd"), 3));
    // The link names a save of 4 bytes, well under the cap of 100, so it is refused for being a
    // link and not for its size.
    for (const char* name : {"link.json", "folder.json", "pipe.json", "missing.json"}) {
        std::string error;
        EXPECT_FALSE(FileSystem::ReadPlainFile(dir.File(name), 100, &error)) << name;
        EXPECT_NE(error.find(dir.File(name)), std::string::npos) << error;
    }
    EXPECT_TRUE(FileSystem::IsLink(dir.File("link.json")));
    EXPECT_FALSE(FileSystem::IsLink(dir.File("GameData.gd")));
}

// The data folder holds ids and keys: what the game makes there is the
// player's alone, whatever the umask says.
TEST(FileSystem, FoldersItMakesAreThePlayersAloneWhateverTheUmask) {
    TempDir dir;
    const mode_t previous = ::umask(0);
    // The result is kept and checked only after the umask is restored, because a failing ASSERT
    // leaves the test at once and later tests would run with a umask of 0.
    const bool made = FileSystem::CreateDirectories(dir.File("share/velora/songs"));
    ::umask(previous);
    ASSERT_TRUE(made);
    // Each new level is examined, since making the parents with default modes and only the last
    // folder private would leave the upper ones open.
    for (const char* folder : {"share", "share/velora", "share/velora/songs"}) {
        struct stat info {};
        ASSERT_EQ(::stat(dir.File(folder).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u) << folder;
    }
    WriteFile(dir.File("file"), "x");
    std::string error;
    // A regular file stands where a folder is needed, and the message has to name it.
    EXPECT_FALSE(FileSystem::CreateDirectories(dir.File("file/inner"), &error));
    EXPECT_NE(error.find(dir.File("file")), std::string::npos) << error;
}
