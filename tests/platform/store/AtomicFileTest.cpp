#include "platform/store/AtomicFile.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using engine::AtomicFile;

TEST(AtomicFile, WriteReplacesContentAndLeavesNoTemporary) {
    TempDir dir;
    const std::string path = dir.File("save.json");
    const std::string binary("a\0b\xff", 4);
    ASSERT_TRUE(AtomicFile::Write(path, "old"));
    ASSERT_TRUE(AtomicFile::Write(path, binary));
    EXPECT_EQ(AtomicFile::Read(path, 100), binary);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(AtomicFile, FailedWriteKeepsPreviousContent) {
    TempDir dir;
    const std::string path = dir.File("save.json");
    WriteFile(path, "previous");
    // A folder where the temporary file should go makes the write fail before the rename.
    std::filesystem::create_directory(path + ".tmp");
    std::string error;
    EXPECT_FALSE(AtomicFile::Write(path, "new", &error));
    EXPECT_NE(error.find(path + ".tmp"), std::string::npos) << error;
    EXPECT_EQ(ReadFile(path), "previous");
}

TEST(AtomicFile, WriteIntoMissingFolderFails) {
    TempDir dir;
    std::string error;
    EXPECT_FALSE(AtomicFile::Write(dir.File("missing/save.json"), "x", &error));
    EXPECT_FALSE(error.empty());
}

TEST(AtomicFile, ReadHonoursSizeCap) {
    struct Case {
        std::size_t maxBytes;
        bool readable;
    };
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
    EXPECT_FALSE(AtomicFile::Read(dir.path().string(), 100));
}
