#include "platform/store/FileSystem.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using engine::FileSystem;
namespace fs = std::filesystem;

TEST(FileSystem, SanitizeFileNameAcceptsOnlySafeNames) {
    struct Case {
        std::string name;
        bool safe;
    };
    const Case cases[] = {
        {"song_01-Hard.mp3", true}, {"a", true}, {".hidden", true},
        {"", false}, {".", false}, {"..", false}, {"a..b", false}, {"../x", false},
        {"a/b", false}, {"a\\b", false}, {"a b", false}, {"caf\xc3\xa9", false},
        {std::string("a\0b", 3), false}, {std::string(255, 'x'), true}, {std::string(256, 'x'), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileSystem::SanitizeFileName(c.name), c.safe ? c.name : "") << c.name;
    }
}

TEST(FileSystem, BasicOperations) {
    TempDir dir;
    const std::string nested = dir.File("a/b/c");
    ASSERT_TRUE(FileSystem::CreateDirectories(nested));
    EXPECT_TRUE(FileSystem::CreateDirectories(nested));
    EXPECT_TRUE(FileSystem::IsDirectory(nested));

    WriteFile(dir.File("b.txt"), "1234");
    WriteFile(dir.File("old.txt"), "x");
    EXPECT_EQ(FileSystem::Size(dir.File("b.txt")), 4u);
    EXPECT_FALSE(FileSystem::Size(nested).has_value());
    EXPECT_FALSE(FileSystem::Size(dir.File("none")).has_value());

    ASSERT_TRUE(FileSystem::Rename(dir.File("old.txt"), dir.File("c.txt")));
    EXPECT_FALSE(FileSystem::Exists(dir.File("old.txt")));
    EXPECT_FALSE(FileSystem::Rename(dir.File("old.txt"), dir.File("d.txt")));
    EXPECT_EQ(FileSystem::List(dir.path().string()), (std::vector<std::string>{"a", "b.txt", "c.txt"}));
    EXPECT_TRUE(FileSystem::List(dir.File("none")).empty());
    EXPECT_EQ(FileSystem::ReadAll(dir.File("b.txt"), 4), "1234");
    EXPECT_FALSE(FileSystem::ReadAll(dir.File("b.txt"), 3).has_value());
}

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
    EXPECT_TRUE(FileSystem::DeleteInside(root, "tracks/deep"));
    EXPECT_FALSE(fs::exists(root + "/tracks/deep"));
    EXPECT_TRUE(fs::exists(root + "/tracks"));
    EXPECT_FALSE(FileSystem::DeleteInside(root, "tracks/missing.mp3"));
}

TEST_F(DeleteInsideTest, RefusesAnythingOutsideRoot) {
    const std::string attempts[] = {
        "../outside/keep.txt", root + "/tracks/../../outside/keep.txt", outside + "/keep.txt",
        "link/keep.txt", "link", root, ".", root + "/", "tracks/../..",
    };
    for (const std::string& path : attempts) {
        EXPECT_FALSE(FileSystem::DeleteInside(root, path)) << path;
    }
    EXPECT_TRUE(fs::exists(outside + "/keep.txt"));
    EXPECT_TRUE(fs::exists(root + "/tracks/song.mp3"));
    EXPECT_FALSE(FileSystem::DeleteInside("", outside));
}

TEST_F(DeleteInsideTest, SiblingWithRootAsPrefixIsOutside) {
    fs::create_directories(root + "2");
    WriteFile(root + "2/f", "x");
    EXPECT_FALSE(FileSystem::DeleteInside(root, root + "2/f"));
    EXPECT_TRUE(fs::exists(root + "2/f"));
}
