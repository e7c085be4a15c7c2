#include "platform/store/DurableWriter.h"

#include "platform/engine/Log.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::DurableWriter;
using engine::Log;
using engine::LogLevel;

// Several files share the one writer: each gets its own newest text, and a
// file that cannot be written fails for itself alone.
TEST(DurableWriter, EachFileLandsWithItsNewestTextAndFailsAlone) {
    TempDir dir;
    Log::SetConsole(false);
    std::vector<std::string> errors;
    Log::AddSink([&errors](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error) errors.emplace_back(line);
    });
    const std::string first = dir.File("first");
    const std::string second = dir.File("second");
    const std::string blocked = dir.File("no-such-folder") + "/third";
    {
        DurableWriter writer;
        writer.Queue(first, "1", "Test");
        writer.Queue(second, "x", "Test");
        writer.Queue(blocked, "z", "Test");
        writer.Queue(first, "2", "Test");
        EXPECT_FALSE(writer.Flush(blocked));
        EXPECT_TRUE(writer.Flush(first));
        EXPECT_TRUE(writer.Flush(second));
        EXPECT_FALSE(writer.Queue(first, "2", "Test")) << "the same text again is no write";
    }
    EXPECT_EQ(ReadFile(first), "2");
    EXPECT_EQ(ReadFile(second), "x");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("[Test] cannot save " + blocked), std::string::npos) << errors[0];
    Log::Reset();
}

// A reader of the file sees the text on its way to disk, and the text is on
// disk once the writer ends, flushed or not.
TEST(DurableWriter, TextNotYetWrittenIsSeenAndLandsWhenTheWriterEnds) {
    TempDir dir;
    const std::string path = dir.File("id");
    const std::string prefs = dir.File("prefs.json");
    {
        DurableWriter writer;
        EXPECT_EQ(writer.Unwritten(path), std::nullopt);
        writer.Hold(path, "first", "Test");
        writer.Hold(prefs, "kept", "Test");
        writer.Hold(path, "held", "Test");
        EXPECT_EQ(writer.Unwritten(path), "held");
        EXPECT_EQ(writer.Unwritten(prefs), "kept");
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    EXPECT_EQ(ReadFile(path), "held");
    EXPECT_EQ(ReadFile(prefs), "kept");
}
