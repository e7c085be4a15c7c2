#include "tests/support/GameTest.h"

#include "platform/engine/Application.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/Time.h"
#include "platform/tween/TweenManager.h"

#include <algorithm>

void GameTest::SetUp() {
    engine::StaticReset::ResetAll();
    engine::TweenManager::Install();
    engine::Log::SetConsole(false);
    sink = engine::Log::AddSink([this](engine::LogLevel level, std::string_view line) {
        logLines.emplace_back(line);
        if (level == engine::LogLevel::Error) errorLines.emplace_back(line);
        if (level == engine::LogLevel::Warning) warningLines.emplace_back(line);
    });
}

void GameTest::TearDown() {
    engine::Log::RemoveSink(sink);
    engine::StaticReset::ResetAll();
    engine::Log::SetConsole(true);
}

void GameTest::RunFrames(int n) {
    for (int i = 0; i < n; ++i) engine::Application::Instance().RunFrame();
}

void GameTest::RunSeconds(double seconds) {
    const double end = engine::Time::unscaledTime() + seconds;
    while (engine::Time::unscaledTime() < end - 1e-9) engine::Application::Instance().RunFrame();
}

bool GameTest::HasLog(const std::string& line) const {
    return std::find(logLines.begin(), logLines.end(), line) != logLines.end();
}

bool GameTest::HasLogContaining(const std::string& text) const {
    return std::any_of(logLines.begin(), logLines.end(),
                       [&text](const std::string& line) { return line.find(text) != std::string::npos; });
}
