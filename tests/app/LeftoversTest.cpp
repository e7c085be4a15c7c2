// Saves and downloads killed half way leave temporaries and parts in the
// data folder; the next start takes them away before anything is read.
#include "tests/app/AppProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using namespace app_process;

TEST_F(GameAppTest, AStartSweepsTheTemporariesOfKilledWrites) {
    const fs::path data = DataDir();
    fs::create_directories(data);
    const std::vector<std::string> leftovers = {"GameData.gd.4242-7.tmp", "GameData.gd.bak.4242-8.tmp",
                                                "prefs.json.99-1.tmp", "sunrise_run.mp3.part"};
    for (const std::string& name : leftovers) std::ofstream(data / name) << "cut short";
    std::ofstream(data / "notes.tmp") << "not the game's";

    const AppRun run = Run({"--headless", "--frames", "30", "--data-dir", DataDir()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const std::string& name : leftovers) EXPECT_FALSE(fs::exists(data / name)) << name;
    EXPECT_TRUE(fs::exists(data / "notes.tmp"));
    EXPECT_NE(run.output.find("removed 4 left-over temporaries of interrupted writes"), std::string::npos) << run.output;
}

}  // namespace
