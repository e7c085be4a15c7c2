// A daily claim cut short by a kill, in the game program run as a child
// process: the program stops itself at a point inside the claim, the test
// kills it there, and the next start finds the reward with its claim or
// neither, never the reward without the claim.
#include "menus/daily/PopupDailyLogin.h"
#include "tests/app/AppProcess.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>

#include <sys/wait.h>

namespace {

using namespace app_process;

class DailyClaimKillTest : public GameAppTest {
protected:
    nlohmann::json SavedUser() const {
        const nlohmann::json save = nlohmann::json::parse(ReadFile(fs::path(DataDir()) / "GameData.gd"), nullptr, false);
        return save.is_object() ? save["gameData"]["user"] : nlohmann::json();
    }
    // Claims the day at its plain value as soon as the popup offers it.
    fs::path ClaimScript() {
        const fs::path path = dir / "claim.script";
        std::ofstream(path) << "wait Claim\ntap Claim\n";
        return path;
    }
};

TEST_F(DailyClaimKillTest, AKillInsideTheClaimKeepsTheRewardWithItsClaimOrNeither) {
    if (!GAME_DEVELOPER_BUILD) GTEST_SKIP() << "only a developer build stops inside a claim";
    const struct {
        const char* point;
        // Whether the killed start's save holds the claim and its 100 diamonds.
        bool kept;
    } cases[] = {{"granted", false}, {"saved", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point);
        fs::remove_all(DataDir());
        ASSERT_EQ(Run({"--headless", "--frames", "10", "--data-dir", DataDir()}).exitCode, 0) << "the first start";
        const int coins = SavedUser()["_totalCoin"].get<int>();

        // The second start opens the due day's reward; the claim stops the program for the kill.
        EnvChanges stopping = noDisplay;
        stopping[PopupDailyLogin::StopVariable] = c.point;
        const fs::path output = dir / (std::string(c.point) + ".txt");
        Child child{Spawn({"--headless", "--frames", "3000", "--data-dir", DataDir(), "--input-script",
                           ClaimScript().string()},
                          stopping, output)};
        int status = 0;
        ASSERT_EQ(waitpid(child.pid, &status, WUNTRACED), child.pid);
        ASSERT_TRUE(WIFSTOPPED(status)) << "it never reached the point: " << Tail(ReadFile(output));
        kill(child.pid, SIGKILL);
        EXPECT_EQ(child.Join(), 128 + SIGKILL);
        const nlohmann::json killed = SavedUser();
        EXPECT_EQ(killed["_totalCoin"].get<int>(), coins + (c.kept ? 100 : 0));
        EXPECT_EQ(killed.value("lastClaimIndex", -1), c.kept ? 0 : -1);
        EXPECT_EQ(killed.value("lastClaimTime", "").empty(), !c.kept);

        // The next start offers the day only when it was not kept: its claim gives the reward once.
        const AppRun next = Run({"--headless", "--frames", "600", "--data-dir", DataDir(), "--input-script",
                                 ClaimScript().string()});
        EXPECT_EQ(next.exitCode, c.kept ? 3 : 0) << Tail(next.output);
        const nlohmann::json after = SavedUser();
        EXPECT_EQ(after["_totalCoin"].get<int>(), coins + 100) << "the day paid once";
        EXPECT_EQ(after.value("lastClaimIndex", -1), 0);
    }
}

}  // namespace
