/*
 * Checks which destinations take a log line and that its text is built only when one of them wants
 * it. The tests set up the console, a file and sinks on the shared Log, write lines at several
 * levels, then compare captured stderr, the file's text or the lines a sink kept. Because that
 * state is shared, they remove their sinks and call Log::Reset when the writing is done.
 */
#include "platform/engine/Log.h"
#include "tests/support/TestFolder.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Counts how often a line holding it was formatted.
struct CountedLogArgument {
    // A pointer, because format gets the argument as const and still has to count.
    int* formats;
};

}  // namespace

// Stands between the two unnamed namespaces because a specialisation of fmt::formatter has to be
// declared in a namespace that encloses fmt.
template <>
struct fmt::formatter<CountedLogArgument> {
    constexpr auto parse(fmt::format_parse_context& context) { return context.begin(); }
    auto format(const CountedLogArgument& counted, fmt::format_context& context) const {
        return fmt::format_to(context.out(), "{}", ++*counted.formats);
    }
};

namespace {

// A file that cannot be opened gives an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Debug lines are for the log file: a normal run's console stays quiet.
TEST(LogTest, ADebugLineReachesTheFileAndTheSinksButNotTheConsole) {
    const TestFolder folder("log");
    const std::string path = folder.File("log.txt");
    ASSERT_TRUE(engine::Log::SetFile(path));
    std::vector<std::pair<engine::LogLevel, std::string>> heard;
    const auto sink = engine::Log::AddSink(
        [&heard](engine::LogLevel level, std::string_view line) { heard.emplace_back(level, std::string(line)); });
    testing::internal::CaptureStderr();
    engine::Log::Debug("Music", "no slider here");
    engine::Log::Info("Music", "playing");
    const std::string console = testing::internal::GetCapturedStderr();
    engine::Log::RemoveSink(sink);
    engine::Log::Reset();

    EXPECT_EQ(console, "[Music] playing\n");
    // The file names the level in front of each line; the console and the sinks get the line
    // without it.
    EXPECT_EQ(ReadAll(path), "debug [Music] no slider here\ninfo [Music] playing\n");
    // Asserted, not expected, because heard[0] below needs an entry to read.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], std::make_pair(engine::LogLevel::Debug, std::string("[Music] no slider here")));
}

// A sink that asks for warnings up hears no debug or info line.
TEST(LogTest, ASinkHearsOnlyTheLevelsItAskedFor) {
    std::vector<std::pair<engine::LogLevel, std::string>> heard;
    const auto sink = engine::Log::AddSink(
        [&heard](engine::LogLevel level, std::string_view line) { heard.emplace_back(level, std::string(line)); },
        engine::LogLevel::Warning);
    engine::Log::SetConsole(false);
    engine::Log::Debug("Road", "a");
    // The plain and the formatting calls are mixed so that both are filtered by level.
    engine::Log::InfoF("Road", "{}", "b");
    engine::Log::Warning("Road", "c");
    engine::Log::ErrorF("Road", "{}", "d");
    engine::Log::RemoveSink(sink);
    engine::Log::Reset();

    const std::vector<std::pair<engine::LogLevel, std::string>> expected = {
        {engine::LogLevel::Warning, "[Road] c"}, {engine::LogLevel::Error, "[Road] d"}};
    EXPECT_EQ(heard, expected);
}

// A line below what every destination takes costs no formatting; one that
// some destination takes is formatted once.
TEST(LogTest, ALineNoDestinationTakesIsNeverFormatted) {
    const TestFolder folder("log");
    struct Case {
        const char* what;
        bool console;
        bool file;
        engine::LogLevel sinkLowest;
        int debugFormats;
        int infoFormats;
    };
    // The last two numbers say how often the debug and the info line are formatted. In the second
    // row the console takes info but not debug, giving 0 and 1.
    const Case cases[] = {
        {"an error sink alone", false, false, engine::LogLevel::Error, 0, 0},
        {"the console and an error sink", true, false, engine::LogLevel::Error, 0, 1},
        {"a debug sink", false, false, engine::LogLevel::Debug, 1, 1},
        {"the file and an error sink", false, true, engine::LogLevel::Error, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Log::SetConsole(c.console);
        if (c.file) {
            ASSERT_TRUE(engine::Log::SetFile(folder.File("log.txt")));
        }
        const auto sink = engine::Log::AddSink([](engine::LogLevel, std::string_view) {}, c.sinkLowest);
        int debugFormats = 0;
        int infoFormats = 0;
        // Keeps the console rows from writing into the test's own output; the captured text is
        // dropped.
        testing::internal::CaptureStderr();
        engine::Log::DebugF("Clock", "at {}", CountedLogArgument{&debugFormats});
        engine::Log::InfoF("Clock", "at {}", CountedLogArgument{&infoFormats});
        testing::internal::GetCapturedStderr();
        engine::Log::RemoveSink(sink);
        engine::Log::Reset();
        EXPECT_EQ(debugFormats, c.debugFormats);
        EXPECT_EQ(infoFormats, c.infoFormats);
    }
}

}  // namespace
