#pragma once
// Fresh statics around every test, a capture of every log line, and frames
// stepped by the loop's default 1/60 s.
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "platform/store/Preferences.h"
#include "platform/tween/TweenManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

class DevtoolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::StaticReset::ResetAll();
        engine::Preferences::Reset();
        engine::TweenManager::Install();
        engine::Log::SetConsole(false);
        sink = engine::Log::AddSink([this](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
    }
    void TearDown() override {
        engine::Log::RemoveSink(sink);
        engine::Log::Reset();
        engine::StaticReset::ResetAll();
        engine::Preferences::Reset();
    }
    static void Frames(int count) {
        for (int i = 0; i < count; ++i) engine::Application::Instance().RunFrame();
    }
    bool Logged(std::string_view line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

    std::vector<std::string> lines;

private:
    std::uint64_t sink = 0;
};
