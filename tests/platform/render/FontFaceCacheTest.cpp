#include "platform/render/FontFaceCache.h"

#include "platform/engine/Log.h"
#include "platform/render/Font.h"
#include "platform/render/FontconfigLibrary.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

// The font library is opened on the first lookup; without it no face is
// found and text measures as missing, with a line naming the library, and
// a face the cache names still opens, since that needs no lookup.
TEST(FontFaceCacheTest, AMissingFontLibraryFindsNoFaceButTheCacheStillServes) {
    TestFolder folder;
    const std::string cache = folder.File("font_faces.cache");
    const std::vector<std::string> found = Font(families, cache).faceFiles();
    if (found.empty()) GTEST_SKIP() << "no DejaVu Sans on this machine";
    engine::Log::SetConsole(false);
    std::vector<std::string> lines;
    engine::Log::AddSink([&](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
    engine::FontconfigLibrary::SetSoname("libfontconfig-missing.so.1");
    Font lookedUp(families);
    const bool glyphFound = lookedUp.Glyph(U'A', 16).found;
    const int lookedUpFaces = lookedUp.faceCount();
    const std::vector<std::string> cached = Font(families, cache).faceFiles();
    engine::FontconfigLibrary::SetSoname(engine::FontconfigLibrary::defaultSoname);
    engine::Log::Reset();
    EXPECT_FALSE(glyphFound);
    EXPECT_EQ(lookedUpFaces, 0);
    EXPECT_EQ(cached, found);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("The font library libfontconfig-missing.so.1 cannot be opened") != std::string::npos;
    }));
    EXPECT_EQ(Font(families).faceFiles(), found) << "found again once the library is there";
}
