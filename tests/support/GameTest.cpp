#include "tests/support/GameTest.h"

#include "core/GameUIManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/BackgroundWork.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/StaticReset.h"
#include "platform/store/Preferences.h"
#include "platform/engine/Time.h"
#include "platform/net/WebUrl.h"
#include "platform/sdk/DeviceIds.h"
#include "platform/tween/TweenManager.h"
#include "platform/store/FileSystem.h"
#include "services/LocalizedManager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

// The test's own machine id file, beside its data folder; none unless the
// test writes it. The host's /etc/machine-id is not the test's to read.
std::string& MachineIdPath() {
    static std::string path;
    return path;
}

void UseTestMachineId() {
    // Registered after the engine's own resets, so a reset in the middle of
    // a test (a restart) points the ids at the test's file again.
    static const engine::StaticReset::Entry again{[] { sdk::DeviceIds::SetMachineIdPath(MachineIdPath()); }};
    sdk::DeviceIds::SetMachineIdPath(MachineIdPath());
}

// The texts of a first start in English: labels and messages come from the
// language files, and a test reads them as a player of that language would.
void LoadEnglishTexts() {
    LocalizedManager::Table table;
    const std::string path = std::string(GAME_RESOURCES_DIR) + "/localization/en-UK.json";
    if (const auto text = engine::FileSystem::ReadAll(path, LocalizedManager::maxFileBytes))
        LocalizedManager::ParseTable(*text, table);
    LocalizedManager::localizedData = std::move(table);
}

void UseEnglishTexts() {
    // After the engine's own resets, as the machine id above.
    static const engine::StaticReset::Entry again{[] { LoadEnglishTexts(); }};
    LoadEnglishTexts();
}

}  // namespace

void GameTest::SetUp() {
    engine::StaticReset::ResetAll();
    engine::Preferences::Reset();
    // Tests choose their own stage from the main screen; the start-up's own
    // first song is the start-up tests' to turn on.
    GameUIManager::playFirstStageOnFirstStart = false;
    // Fixtures are served over plain http on loopback, in every build.
    engine::WebUrl::AllowLoopbackHttp(true);
    engine::TweenManager::Install();
    engine::Log::SetConsole(false);
    resourcesAtStart = engine::Paths::resourcesPath();
    folder = std::make_unique<TestFolder>();
    dataDir = folder->path().string();
    engine::Paths::SetPersistentDataPath(dataDir);
    MachineIdPath() = dataDir + "-machine-id";
    UseTestMachineId();
    UseEnglishTexts();
    sink = engine::Log::AddSink([this](engine::LogLevel level, std::string_view line) {
        const std::lock_guard lock(sinkMutex);
        logLines.emplace_back(line);
        if (level == engine::LogLevel::Error) errorLines.emplace_back(line);
        if (level == engine::LogLevel::Warning) warningLines.emplace_back(line);
        if (level == engine::LogLevel::Debug) debugLines.emplace_back(line);
    });
}

void GameTest::TearDown() {
    engine::Log::RemoveSink(sink);
    // A failed test shows what the game logged.
    if (HasFailure()) {
        for (const std::string& line : logLines) std::fprintf(stderr, "  log: %s\n", line.c_str());
    }
    engine::StaticReset::ResetAll();
    engine::Preferences::Reset();
    engine::Log::Reset();
    engine::Paths::SetResourcesPath(resourcesAtStart);
    // Every worker ends with the scene or the reset that owns it: one still
    // running could write into the data folder after it is removed.
    const int working = engine::BackgroundWork::Pending();
    EXPECT_EQ(working, 0) << "a worker outlived the test's scene";
    if (working > 0) engine::BackgroundWork::WaitUntilIdle(std::chrono::steady_clock::now() + std::chrono::seconds(10));
    folder.reset();
    EXPECT_FALSE(std::filesystem::exists(dataDir)) << "something wrote into " << dataDir << " while it was removed";
    // The device keychain lives beside the data folder, so a data reset keeps it.
    std::error_code ignored;
    if (!dataDir.empty()) std::filesystem::remove_all(dataDir + ".state", ignored);
    if (!dataDir.empty()) std::filesystem::remove(dataDir + "-machine-id", ignored);
}

bool GameTest::RunUntil(const std::function<bool()>& pred, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        engine::Application::Instance().RunFrame();
    }
    return pred();
}

void GameTest::RunFrames(int n) {
    for (int i = 0; i < n; ++i) engine::Application::Instance().RunFrame();
}

void GameTest::RunSeconds(double seconds) {
    const double end = engine::Time::unscaledTime() + seconds;
    while (engine::Time::unscaledTime() < end - 1e-9) engine::Application::Instance().RunFrame();
}

bool GameTest::HasLog(const std::string& line) const {
    const std::lock_guard lock(sinkMutex);
    return std::find(logLines.begin(), logLines.end(), line) != logLines.end();
}

bool GameTest::HasDebugLog(const std::string& line) const {
    const std::lock_guard lock(sinkMutex);
    return std::find(debugLines.begin(), debugLines.end(), line) != debugLines.end();
}

bool GameTest::HasLogContaining(const std::string& text) const {
    const std::lock_guard lock(sinkMutex);
    return std::any_of(logLines.begin(), logLines.end(),
                       [&text](const std::string& line) { return line.find(text) != std::string::npos; });
}
