// One game per data folder: a second launch on the folder of a running game
// says so and leaves, and the running game's save is untouched by it.
#include "content/SaveSerializer.h"
#include "tests/app/AppProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {
using namespace app_process;

TEST_F(GameAppTest, ASecondGameOnTheSameDataFolderSaysSoAndLeaves) {
    // A first run leaves a save behind.
    const AppRun first = Run({"--headless", "--frames", "60", "--data-dir", DataDir()});
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const fs::path save = fs::path(DataDir()) / "GameData.gd";
    ASSERT_TRUE(fs::exists(save)) << first.output;

    // A long game holds the folder while a second one tries it.
    const fs::path output = dir / "running.txt";
    Child running{Spawn({"--headless", "--frames", "100000000", "--data-dir", DataDir()}, noDisplay, output)};
    const fs::path lock = fs::path(DataDir()) / "game.lock";
    const std::string pid = std::to_string(running.pid);
    for (int i = 0; i < 400 && ReadFile(lock).rfind(pid, 0) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_EQ(ReadFile(lock).rfind(pid, 0), 0u) << "the running game holds the folder";
    const std::string before = ReadFile(save);

    const AppRun second = Run({"--headless", "--frames", "60", "--data-dir", DataDir()});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_NE(second.output.find("Cannot start: the data folder " + DataDir() + " is in use by another game (process " +
                                 pid + ")"),
              std::string::npos)
        << second.output;
    EXPECT_EQ(second.output.find("[LoadData]"), std::string::npos) << "it never read the save";
    EXPECT_EQ(ReadFile(save), before);
    std::string error;
    EXPECT_NE(SaveSerializer::FromText(ReadFile(save), &error), nullptr) << error;
}

// A folder no one may create files in, root or not, is not "in use".
TEST_F(GameAppTest, AReadOnlyDataFolderIsNamedAsSuch) {
    const std::string folder = "/sys";
    if (access(folder.c_str(), W_OK) == 0 && std::ofstream(folder + "/probe").good())
        GTEST_SKIP() << folder << " takes files here";
    const AppRun run = Run({"--headless", "--frames", "5", "--data-dir", folder});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("Cannot start: the data folder '/sys' cannot be written (cannot open /sys/game.lock: "),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("choose another --data-dir"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Close the other game"), std::string::npos) << run.output;
}

}  // namespace
