// The data folder as the running game leaves it: what it makes there is the
// player's alone, and a push message is taken once, however the folder is named.
#include "tests/app/AppProcess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace {
using namespace app_process;

mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A umask that allows everyone everything: the modes are the game's own.
TEST_F(GameAppTest, ThePlayersDataIsTheirsAloneWhateverTheUmask) {
    const fs::path data = dir / "xdg" / "velora";
    const mode_t previous = ::umask(0);
    const AppRun run =
        Run({"--headless", "--stage", "sunrise_run", "--mode", "Easy", "--auto", "--data-dir", data.string()});
    ::umask(previous);
    ASSERT_EQ(run.exitCode, 0) << Tail(run.output);
    ASSERT_TRUE(fs::exists(data / "GameData.gd"));
    EXPECT_EQ(ModeOf(dir / "xdg"), 0700u);
    EXPECT_EQ(ModeOf(data), 0700u);
    EXPECT_EQ(ModeOf(data / "state" / "keychain"), 0600u);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(data))
        EXPECT_EQ(ModeOf(entry.path()), entry.is_directory() ? 0700u : 0600u) << entry.path();
}

// Named from the working folder, the data folder still loses each message
// it hands over: the next start does not deliver it again.
TEST_F(GameAppTest, UnderARelativeDataFolderAPushMessageComesOnce) {
    fs::create_directories(dir / "data" / "push_inbox");
    std::ofstream(dir / "data" / "push_inbox" / "1.json") << R"({"from": "news"})";
    std::string outputs[2];
    for (std::string& output : outputs) {
        const fs::path log = dir / "output.txt";
        ASSERT_EQ(Wait(Spawn({"--headless", "--frames", "10", "--data-dir", "data"}, noDisplay, log, GameApp(), dir)), 0)
            << Tail(ReadFile(log));
        output = ReadFile(log);
    }
    EXPECT_NE(outputs[0].find("[AppServicesHelper] From: news"), std::string::npos) << Tail(outputs[0]);
    EXPECT_EQ(outputs[1].find("[AppServicesHelper] From: news"), std::string::npos) << Tail(outputs[1]);
    EXPECT_TRUE(fs::is_empty(dir / "data" / "push_inbox"));
}

}  // namespace
