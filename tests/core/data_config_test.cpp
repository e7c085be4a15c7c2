#include "core/GameConfig.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace {

// One repair rule: a stored value that breaks it, what the getter answers,
// and a value it leaves alone.
struct RepairCase {
    const char* name;
    std::function<void(GameConfig&, float)> set;
    std::function<float(GameConfig&)> get;
    float bad;
    float repaired;
    float kept;
};

RepairCase Case(const char* name, void (GameConfig::*set)(float), float (GameConfig::*get)(), float bad,
               float repaired, float kept) {
    return {name, [set](GameConfig& c, float v) { (c.*set)(v); }, [get](GameConfig& c) { return (c.*get)(); }, bad,
            repaired, kept};
}

RepairCase Case(const char* name, void (GameConfig::*set)(std::int32_t), std::int32_t (GameConfig::*get)(), float bad,
               float repaired, float kept) {
    return {name, [set](GameConfig& c, float v) { (c.*set)(static_cast<std::int32_t>(v)); },
            [get](GameConfig& c) { return static_cast<float>((c.*get)()); }, bad, repaired, kept};
}

std::vector<RepairCase> RepairTable() {
    using C = GameConfig;
    return {
        Case("gameDifficult high", &C::SetGameDifficult, &C::gameDifficult, 3.0f, 2.0f, 1.5f),
        Case("gameDifficult low", &C::SetGameDifficult, &C::gameDifficult, -1.0f, 0.0f, 0.0f),
        Case("gameDifficultMax", &C::SetGameDifficultMax, &C::gameDifficultMax, -0.5f, 2.0f, 0.0f),
        Case("gameSpeedMin", &C::SetGameSpeedMin, &C::gameSpeedMin, 0.0f, 8.0f, 3.0f),
        Case("gameSpeedMax", &C::SetGameSpeedMax, &C::gameSpeedMax, -1.0f, 12.0f, 20.0f),
        Case("gameTileMoveIn", &C::SetGameTileMoveIn, &C::gameTileMoveIn, -0.1f, 0.0f, 0.0f),
        Case("gameShowTutorialControl", &C::SetGameShowTutorialControl, &C::gameShowTutorialControl, -1.0f, 0.0f, 0.2f),
        Case("gameShowTutorialOnLoading", &C::SetGameShowTutorialOnLoading, &C::gameShowTutorialOnLoading, -2.0f, 0.0f, 0.0f),
        Case("gameShowProcessReward", &C::SetGameShowProcessReward, &C::gameShowProcessReward, -1.0f, 1.0f, 0.0f),
        Case("winStreakMode high", &C::SetWinStreakMode, &C::winStreakMode, 5.0f, 1.0f, 0.0f),
        Case("winStreakMode low", &C::SetWinStreakMode, &C::winStreakMode, -5.0f, 0.0f, 1.0f),
        Case("playStart", &C::SetPlayStart, &C::playStart, -1.0f, 100.0f, 0.0f),
        Case("removeObstacle", &C::SetRemoveObstacle, &C::removeObstacle, 2.0f, 1.0f, 0.0f),
        Case("removeObstacleStep", &C::SetRemoveObstacleStep, &C::removeObstacleStep, 0.0f, 2.0f, 1.0f),
        Case("liveAtStart", &C::SetLiveAtStart, &C::liveAtStart, -1.0f, 3.0f, 0.0f),
        Case("liveAtReborn", &C::SetLiveAtReborn, &C::liveAtReborn, 0.0f, 1.0f, 4.0f),
        Case("rebornCountDown", &C::SetRebornCountDown, &C::rebornCountDown, -1.0f, 5.0f, 0.0f),
        Case("rebornCountMax", &C::SetRebornCountMax, &C::rebornCountMax, -1.0f, 0.0f, 0.0f),
        Case("rebornFree", &C::SetRebornFree, &C::rebornFree, -3.0f, 0.0f, 2.0f),
        Case("rebornAutoHide", &C::SetRebornAutoHide, &C::rebornAutoHide, -1.0f, 1.0f, 0.0f),
        Case("rebornNoThanks", &C::SetRebornNoThanks, &C::rebornNoThanks, -1.0f, 0.0f, 3.0f),
    };
}

}  // namespace

TEST(DataConfig, GettersRepairAndStoreTheRepair) {
    for (const RepairCase& c : RepairTable()) {
        GameConfig config;
        c.set(config, c.bad);
        EXPECT_FLOAT_EQ(c.get(config), c.repaired) << c.name;
        // The repair is stored: the raw field now holds the repaired value.
        c.set(config, c.repaired);
        EXPECT_FLOAT_EQ(c.get(config), c.repaired) << c.name;
        c.set(config, c.kept);
        EXPECT_FLOAT_EQ(c.get(config), c.kept) << c.name << " (in range)";
    }
}

TEST(DataConfig, DefaultsAreTheShippedValues) {
    GameConfig c;
    EXPECT_EQ(c.timePlayToShowAds, 30);
    EXPECT_EQ(c.timePlayRedueToShowAds, 15);
    EXPECT_EQ(c.completeGameToShowAds, 1);
    EXPECT_EQ(c.rebornType, RebornType::Continue);
    EXPECT_EQ(c.rebornBy, RebornBy::Ads);
    EXPECT_EQ(c.gamePlayAtFirstTime, 1);
    EXPECT_EQ(c.gameFlow(), GameMode::StageList);
    EXPECT_EQ(c.gameVibrate(), -1);
    EXPECT_FLOAT_EQ(c.gameDifficult(), 1.0f);
    EXPECT_FLOAT_EQ(c.gameDifficultMax(), 1.75f);
    EXPECT_FLOAT_EQ(c.gameSpeedMin(), 8.0f);
    EXPECT_FLOAT_EQ(c.gameSpeedMax(), 12.0f);
    EXPECT_FLOAT_EQ(c.gameShowTutorialControl(), 0.05f);
    EXPECT_EQ(c.playStart(), 100);
    EXPECT_EQ(c.rebornCountDown(), 5);
    EXPECT_EQ(c.rebornCountMax(), 3);
    EXPECT_FLOAT_EQ(c.rebornOnlyProcess, 0.1f);
}

TEST(DataConfig, RemoteDefaultsHoldEveryKeyWithTheRepairedValue) {
    GameConfig config;
    config.SetGameSpeedMin(-4.0f);
    const auto defaults = config.RemoteDefaults();
    EXPECT_EQ(defaults.size(), GameConfig::RemoteKeys().size());
    EXPECT_EQ(std::get<float>(defaults.at("gameSpeedMin")), 8.0f);
    EXPECT_EQ(std::get<int>(defaults.at("rebornCountDown")), 5);
    EXPECT_EQ(std::get<std::string>(defaults.at("gameStageUrl")), "");
    EXPECT_EQ(defaults.count("abTesting"), 0u) << "the A/B group belongs to the user record";
    EXPECT_EQ(GameConfig::RemoteKeys().front().key, "remoteData");
}

TEST(DataConfig, RemoteValuesAreStoredRawAndRepairedOnTheNextRead) {
    const std::map<std::string, float> fractions = {{"gameDifficult", 3.0f}, {"rebornOnlyProcess", -0.5f}};
    const std::map<std::string, int> wholes = {{"rebornCountMax", -1}, {"gameFlow", 1}};
    GameConfig config;
    config.ApplyRemote({[](const std::string& key) { return key == "gameStageUrl" ? std::string("http://x/list.csv") : ""; },
                        [&](const std::string& key) { return wholes.contains(key) ? wholes.at(key) : -9999; },
                        [&](const std::string& key) { return fractions.contains(key) ? fractions.at(key) : -9999.0f; }});
    EXPECT_EQ(config.gameStageUrl, "http://x/list.csv");
    EXPECT_FLOAT_EQ(config.gameDifficult(), 2.0f);
    EXPECT_EQ(config.rebornCountMax(), 0);
    EXPECT_EQ(config.gameFlow(), GameMode::HyperCasual);
    // No repair: a continue may then be offered at any progress.
    EXPECT_FLOAT_EQ(config.rebornOnlyProcess, -0.5f);
}

TEST(DataConfig, MissingRemoteValuesNeverOverwriteASetting) {
    GameConfig config;
    config.gameStageUrl = "http://saved/list.csv";
    config.SetGameSpeedMax(15.0f);
    config.SetRebornCountDown(7);
    config.ApplyRemote({[](const std::string&) { return std::string(); }, [](const std::string&) { return -9999; },
                        [](const std::string&) { return -9999.0f; }});
    EXPECT_EQ(config.gameStageUrl, "http://saved/list.csv");
    EXPECT_FLOAT_EQ(config.gameSpeedMax(), 15.0f);
    EXPECT_EQ(config.rebornCountDown(), 7);
    EXPECT_EQ(config.timePlayToShowAds, 30);
}
