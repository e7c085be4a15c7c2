#include "platform/render/FontFaceCache.h"

#include "platform/render/Font.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

using engine::Font;
using engine::FontFaceCache;
namespace fs = std::filesystem;

namespace {
const std::vector<std::string> families{"DejaVu Sans"};
}

// A later start opens the files the cache names; a cache whose face changed
// since, that answers for other families, or that is damaged gives way to
// the lookup, which renews it.
TEST(FontFaceCacheTest, AStaleOrDamagedCacheFallsBackToTheLookup) {
    TestFolder folder;
    const std::string cache = folder.File("font_faces.cache");
    const std::vector<std::string> found = Font(families, cache).faceFiles();
    if (found.empty()) GTEST_SKIP() << "no DejaVu Sans on this machine";
    ASSERT_EQ(FontFaceCache::Files(cache, families), found) << "the lookup's answer is kept";

    // A copy of the face under another name shows which answer was used.
    const std::string copy = folder.File("copy.ttf");
    fs::copy_file(found[0], copy);
    FontFaceCache::Keep(cache, families, {copy});
    EXPECT_EQ(Font(families, cache).faceFiles(), std::vector<std::string>{copy});

    fs::last_write_time(copy, fs::last_write_time(copy) + std::chrono::seconds(5));
    EXPECT_EQ(Font(families, cache).faceFiles(), found) << "a face touched since";
    EXPECT_EQ(FontFaceCache::Files(cache, families), found);

    FontFaceCache::Keep(cache, families, {copy});
    EXPECT_EQ(Font({"DejaVu Sans", "DejaVu Sans"}, cache).faceFiles(), found) << "other families";

    const char* damaged[] = {"", "font-faces 1", "font-faces 2\nface\tDejaVu Sans\tx\n", "font-faces 1\nface\tDejaVu Sans\n",
                             "font-faces 1\nstamp\t/x\t1\n", "font-faces 1\nstamp\t/x\tone\t2\n"};
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        std::ofstream(cache, std::ios::binary | std::ios::trunc) << text;
        EXPECT_FALSE(FontFaceCache::Parse(text));
        EXPECT_EQ(Font(families, cache).faceFiles(), found);
    }
}

// What Format writes, Parse reads back as it was.
TEST(FontFaceCacheTest, AnAnswerReadsBackAsItWasWritten) {
    const FontFaceCache::Answer answer{{"A", "B C"}, {"/fonts/a.ttf", ""}, {{"/fonts/a.ttf", 12, -3}, {"/none", 0, 0}}};
    const std::optional<FontFaceCache::Answer> read = FontFaceCache::Parse(FontFaceCache::Format(answer));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->families, answer.families);
    EXPECT_EQ(read->files, answer.files);
    EXPECT_EQ(read->stamps, answer.stamps);
}
