#include "platform/engine/Log.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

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
    EXPECT_EQ(ReadAll(path), "debug [Music] no slider here\ninfo [Music] playing\n");
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], std::make_pair(engine::LogLevel::Debug, std::string("[Music] no slider here")));
}

}  // namespace
