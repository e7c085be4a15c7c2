// The preferences a start sets are on disk once the program is gone, however
// its run ended: kept saves are written on the way out, never dropped.
#include "tests/app/AppProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace {
using namespace app_process;

// The store as the file holds it, or null when it does not read.
nlohmann::json StoredPreferences(const fs::path& folder) {
    return nlohmann::json::parse(ReadFile(folder / "prefs.json"), nullptr, false);
}

bool LeftTemporaries(const fs::path& folder) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".tmp") return true;
    return false;
}

void ExpectTheStartsPreferences(const fs::path& folder, const std::string& output) {
    const nlohmann::json stored = StoredPreferences(folder);
    ASSERT_TRUE(stored.is_object()) << Tail(output);
    EXPECT_EQ(stored["entries"]["localize"]["value"], "en-UK") << stored.dump();
    EXPECT_EQ(stored["entries"]["MusicToggle"]["value"], 1) << stored.dump();
    EXPECT_FALSE(LeftTemporaries(folder));
}

TEST_F(GameAppTest, TheStartsPreferencesAreOnDiskAfterTheLastFrame) {
    const AppRun run = Run({"--headless", "--frames", "1", "--data-dir", DataDir()});
    ASSERT_EQ(run.exitCode, 0) << Tail(run.output);
    ExpectTheStartsPreferences(DataDir(), run.output);
}

TEST_F(GameAppTest, TheStartsPreferencesAreOnDiskAfterAQuitSignal) {
    const fs::path output = dir / "output.txt";
    Child child{Spawn({"--headless", "--frames", "100000000", "--data-dir", DataDir()}, noDisplay, output)};
    // Once the first screen is on its way, the signal is a quit request.
    for (int i = 0; i < 400 && ReadFile(output).find("LoadData -> ") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_NE(ReadFile(output).find("LoadData -> "), std::string::npos) << ReadFile(output);
    kill(child.pid, SIGTERM);
    ASSERT_EQ(child.Join(), 0) << Tail(ReadFile(output));
    ExpectTheStartsPreferences(DataDir(), ReadFile(output));
}

}  // namespace
