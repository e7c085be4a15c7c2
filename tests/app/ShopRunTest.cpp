// A player's session in the ball shop, driven by name: the shop opened from
// the main screen, a locked ball previewed, one bought with coins and
// selected, a run played with it, and the main screen again.
#include "tests/app/AppProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace app_process;

constexpr const char* shopSession =
    "wait Shop\n"
    "tap Shop\n"
    "wait Ball_ball_mint      # locked: only a preview\n"
    "tap Ball_ball_mint\n"
    "+20 wait Ball_ball_ember\n"
    "tap Ball_ball_ember\n"
    "wait Buy_ball_ember\n"
    "tap Buy_ball_ember\n"
    "+20 wait Ball_ball_default\n"
    "tap Ball_ball_default\n"
    "wait Select_ball_default\n"
    "tap Select_ball_default\n"
    "+20 wait Ball_ball_ember\n"
    "tap Ball_ball_ember\n"
    "wait Select_ball_ember\n"
    "tap Select_ball_ember\n"
    "wait PlayWith_ball_ember\n"
    "tap PlayWith_ball_ember\n"
    "+600 wait Back          # the run's result\n"
    "tap Back\n"
    "wait Shop               # the main screen after the run\n";

class ShopRunTest : public GameAppTest {
protected:
    // A profile after its first start, with coins in its wallet.
    void ProfileWithCoins(int coins) {
        FirstStart();
        const fs::path save = fs::path(DataDir()) / "GameData.gd";
        std::string text = ReadFile(save);
        const std::string none = "\"_totalCoin\": 0";
        const auto at = text.find(none);
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, none.size(), "\"_totalCoin\": " + std::to_string(coins));
        std::ofstream(save, std::ios::trunc) << text;
    }
    fs::path Script(const std::string& text) {
        const fs::path path = dir / "shop.script";
        std::ofstream(path) << text;
        return path;
    }
};

TEST_F(ShopRunTest, ASessionBuysABallInTheShopAndPlaysARunWithIt) {
    ProfileWithCoins(300);
    const AppRun run = Run({"--headless", "--auto", "--frames", "12000", "--data-dir", DataDir(), "--input-script",
                            Script(shopSession).string()});
    EXPECT_EQ(run.exitCode, 0) << Tail(run.output);
    const std::string wears = "[PlayerSkinChanged] The ball wears ";
    EXPECT_TRUE(InOrder(run.output, {"LoadData -> Idle", "[InputScript] line 1: Shop is shown", "Idle -> Shop",
                                     wears + "ball_mint", wears + "ball_ember", wears + "ball_default",
                                     wears + "ball_ember", "Shop -> LoadGame", "Ready -> Play", "WaitComplete -> Complete",
                                     "Complete -> Idle", "[InputScript] line 21: Shop is shown"}))
        << Tail(run.output);
    // Between the shop and the end of the run the ball changes no more.
    const std::size_t shopLeft = run.output.find("Shop -> LoadGame");
    const std::size_t runEnded = run.output.find("-> Complete", shopLeft);
    ASSERT_NE(runEnded, std::string::npos);
    const std::string inRun = run.output.substr(shopLeft, runEnded - shopLeft);
    for (std::size_t at = inRun.find(wears); at != std::string::npos; at = inRun.find(wears, at + 1))
        EXPECT_EQ(inRun.compare(at + wears.size(), 10, "ball_ember"), 0) << inRun.substr(at, 60);
    const std::string save = ReadFile(fs::path(DataDir()) / "GameData.gd");
    // The price spent, the run's diamonds earned.
    std::smatch result;
    ASSERT_TRUE(std::regex_search(run.output, result, std::regex("Result: stars=\\d+ score=\\d+ diamonds=(\\d+)")));
    EXPECT_NE(save.find("\"_totalCoin\": " + std::to_string(200 + std::stoi(result[1]))), std::string::npos)
        << "exactly the price was spent";
    const auto ember = save.find("\"id\": \"ball_ember\"");
    ASSERT_NE(ember, std::string::npos) << save;
    const auto record = save.rfind('{', ember);
    const std::string ball = save.substr(record, save.find('}', ember) - record);
    EXPECT_NE(ball.find("\"isSelected\": true"), std::string::npos) << ball;
    EXPECT_NE(ball.find("\"isUnlocked\": true"), std::string::npos) << ball;
    EXPECT_EQ(save.find("\"id\": \"ball_mint\""), std::string::npos) << "a preview is not saved";
    // The next start draws the bought ball from the first frame on.
    const AppRun next = Run({"--headless", "--frames", "120", "--data-dir", DataDir()});
    EXPECT_NE(next.output.find(wears + "ball_ember"), std::string::npos) << Tail(next.output);
    EXPECT_EQ(next.output.find(wears + "ball_default"), std::string::npos) << Tail(next.output);
}

// The coins for a video go to the wallet, asked for under the shop's name.
TEST_F(ShopRunTest, AWatchedVideoPaysItsCoins) {
    ProfileWithCoins(0);
    const AppRun run = Run({"--headless", "--frames", "900", "--data-dir", DataDir(), "--input-script",
                            Script("wait Shop\ntap Shop\nwait get_coin\ntap get_coin\n+500 wait ShopBack\n").string()});
    EXPECT_EQ(run.exitCode, 0) << Tail(run.output);
    EXPECT_NE(run.output.find("[AdsManager] VideoReward Show PopupBall get_coin"), std::string::npos) << Tail(run.output);
    EXPECT_NE(ReadFile(fs::path(DataDir()) / "GameData.gd").find("\"_totalCoin\": 35"), std::string::npos);
}

}  // namespace
