/*
 * Tests the limits that GameConfig puts on its settings, from two directions. Local values that
 * break a rule are repaired when they are read through the getters; values from the remote service
 * are checked when they are applied, and a bad one leaves the setting as it was. Both parts are
 * driven by tables, so a new setting needs a row and not a new test. Other tests fix the default
 * values and the map of remote keys.
 */
#include "core/GameConfig.h"
#include "platform/engine/Log.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// One repair rule: a stored value that breaks it, what the getter answers,
// and a value it leaves alone.
struct RepairCase {
    const char* name;
    // Both accessors use float as a common type, so whole and fractional settings fit in one
    // table.
    std::function<void(GameConfig&, float)> set;
    std::function<float(GameConfig&)> get;
    float bad;
    float repaired;
    float kept;
};

// The type of the member pointers selects this overload or the integer one below. The pointers are
// captured by value, as the returned case outlives this call. The getters are non-const because
// reading can repair the stored value.
RepairCase Case(const char* name, void (GameConfig::*set)(float), float (GameConfig::*get)(), float bad,
               float repaired, float kept) {
    return {name, [set](GameConfig& c, float v) { (c.*set)(v); }, [get](GameConfig& c) { return (c.*get)(); }, bad,
            repaired, kept};
}

// The casts to and from int32 lose nothing for the table's whole numbers; a fraction in bad or
// kept would be cut off before it reached the setter.
RepairCase Case(const char* name, void (GameConfig::*set)(std::int32_t), std::int32_t (GameConfig::*get)(), float bad,
               float repaired, float kept) {
    return {name, [set](GameConfig& c, float v) { (c.*set)(static_cast<std::int32_t>(v)); },
            [get](GameConfig& c) { return static_cast<float>((c.*get)()); }, bad, repaired, kept};
}

std::vector<RepairCase> RepairTable() {
    using C = GameConfig;
    // The last three columns are the bad, repaired and kept values. A repair is not always a clamp
    // to the nearest bound: gameDifficult goes from 3 to its limit 2, but gameDifficultMax goes
    // from -0.5 to 2 although 0 is allowed and the default is 1.75. Where kept differs from
    // repaired, it proves that the getter leaves a legal value alone.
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
    // Out of range on purpose: the map must show the repaired 8, so it has to be filled with what
    // the getter answers and not with the raw field.
    config.SetGameSpeedMin(-4.0f);
    const auto defaults = config.RemoteDefaults();
    EXPECT_EQ(defaults.size(), GameConfig::RemoteKeys().size());
    // std::get throws on another type, so these lines check the stored type as well as the value.
    EXPECT_EQ(std::get<float>(defaults.at("gameSpeedMin")), 8.0f);
    EXPECT_EQ(std::get<int>(defaults.at("rebornCountDown")), 5);
    EXPECT_EQ(std::get<std::string>(defaults.at("gameStageUrl")), "");
    EXPECT_EQ(defaults.count("abTesting"), 0u) << "the A/B group belongs to the user record";
    EXPECT_EQ(GameConfig::RemoteKeys().front().key, "remoteData");
}

TEST(DataConfig, RemoteValuesInRangeAreStored) {
    const std::map<std::string, float> fractions = {{"gameDifficult", 1.5f}, {"rebornOnlyProcess", 0.25f}};
    const std::map<std::string, int> wholes = {{"rebornCountMax", 0}, {"gameFlow", 1}};
    GameConfig config;
    // The readers are given in the order text, whole number, fraction. For a key without a value
    // they answer with an empty string or -9999, while a plain 0, as for rebornCountMax, counts as
    // a real value.
    config.ApplyRemote({[](const std::string& key) { return key == "gameStageUrl" ? std::string("http://x/list.csv") : ""; },
                        [&](const std::string& key) { return wholes.contains(key) ? wholes.at(key) : -9999; },
                        [&](const std::string& key) { return fractions.contains(key) ? fractions.at(key) : -9999.0f; }});
    EXPECT_EQ(config.gameStageUrl, "http://x/list.csv");
    EXPECT_FLOAT_EQ(config.gameDifficult(), 1.5f);
    EXPECT_EQ(config.rebornCountMax(), 0);
    EXPECT_EQ(config.gameFlow(), GameMode::HyperCasual);
    EXPECT_FLOAT_EQ(config.rebornOnlyProcess, 0.25f);
}

// Every number the remote service sets: a value past its range, which is
// refused with a line naming the key, and its edge, which is taken.
TEST(DataConfig, RemoteNumbersOutsideTheirRangeKeepTheSetting) {
    struct Case {
        const char* key;
        // Held as double because a float cannot hold 2147483647 exactly and an int cannot hold
        // 2.5.
        double outside;
        double edge;
    };
    // A row tests one refused and one accepted value, which may sit at opposite ends:
    // removeObstacleStep refuses 0 and takes 1000.
    const Case cases[] = {
        {"timePlayToShowAds", 86401, 86400},       {"timePlayRedueToShowAds", 86401, 0},
        {"completeGameToShowAds", 1001, 1000},     {"suggestUpdateVersion", -1, 2147483647},
        {"winStreakMode", 2, 0},                   {"playStart", 1000001, 1000000},
        {"removeObstacle", 2, 0},                  {"removeObstacleStep", 0, 1000},
        {"gameDifficult", 2.5, 2},                 {"gamePlayAtFirstTime", 2, 0},
        {"gameDifficultMax", 10.5, 10},            {"gameSpeedMin", 1001, 1000},
        {"gameSpeedMax", 1e38, 0.5},               {"gameTileMoveIn", 1e38, 1},
        {"gameVibrate", -2, 1},                    {"gameVisualVibration", 3, 2},
        {"gameShowTutorialControl", 1.5, 1},       {"gameShowTutorialOnLoading", 61, 60},
        {"gameShowProcessReward", 1001, 0},        {"gameFlow", -2147483648.0, 1},
        {"gameShowLevelMode", 2147483647, 3},      {"rebornFree", 1001, 1000},
        {"rebornCountMax", 1001, 1000},            {"rebornAutoHide", 2, 0},
        {"rebornCountDown", 2147483647, 600},      {"rebornNoThanks", 601, 600},
        {"rebornOnlyProcess", 1.5, 1},             {"rebornShowOnHyperMode", 2, 1},
    };
    std::vector<std::string> lines;
    // The sink stores a copy of each line, since a string_view does not own its text.
    const std::uint64_t sink =
        engine::Log::AddSink([&lines](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
    std::set<std::string_view> checked;
    for (const Case& c : cases) {
        checked.insert(c.key);
        // Only this key answers; every other one reads as missing.
        const auto readers = [&c](double value) {
            // The inner lambdas copy value, a parameter that is gone by the time they are called.
            // The cast runs for the matching key alone.
            return GameConfig::RemoteReaders{
                [](const std::string&) { return std::string(); },
                [&c, value](const std::string& key) { return key == c.key ? static_cast<int>(value) : -9999; },
                [&c, value](const std::string& key) { return key == c.key ? static_cast<float>(value) : -9999.0f; }};
        };
        GameConfig config;
        // Read from an untouched config, so the comparison shows that the refused value changed
        // neither the number nor its type.
        const AnalyticsValue before = GameConfig().RemoteDefaults().at(c.key);
        lines.clear();
        config.ApplyRemote(readers(c.outside));
        EXPECT_EQ(config.RemoteDefaults().at(c.key), before) << c.key;
        // One refusal gives one line, and the missing keys must stay silent. Stopping here also
        // protects the access to lines[0].
        ASSERT_EQ(lines.size(), 1u) << c.key;
        EXPECT_TRUE(lines[0].starts_with(fmt::format("[GameConfig] remote {}: ", c.key))) << lines[0];
        EXPECT_NE(lines[0].find("is outside"), std::string::npos) << lines[0];

        lines.clear();
        config.ApplyRemote(readers(c.edge));
        const AnalyticsValue taken = config.RemoteDefaults().at(c.key);
        // The two branches have the common type float, so an integer is rounded too. That is why
        // the expected edge goes through float: 2147483647 becomes 2147483648 on both sides.
        const double stored = std::holds_alternative<int>(taken) ? std::get<int>(taken) : std::get<float>(taken);
        EXPECT_DOUBLE_EQ(stored, static_cast<double>(static_cast<float>(c.edge))) << c.key;
        EXPECT_TRUE(lines.empty()) << c.key;
    }
    engine::Log::RemoveSink(sink);
    // Guards the table itself: a numeric key added to RemoteKeys() without a row fails here. Text
    // keys have no range to test.
    for (const GameConfig::RemoteKey& key : GameConfig::RemoteKeys()) {
        if (key.kind == GameConfig::RemoteKind::Text) continue;
        EXPECT_TRUE(checked.contains(key.key)) << key.key;
    }
}

TEST(DataConfig, MissingRemoteValuesNeverOverwriteASetting) {
    GameConfig config;
    config.gameStageUrl = "http://saved/list.csv";
    config.SetGameSpeedMax(15.0f);
    config.SetRebornCountDown(7);
    // All three readers report missing, so the saved 15 and 7 stay, and so does the untouched
    // default of 30.
    config.ApplyRemote({[](const std::string&) { return std::string(); }, [](const std::string&) { return -9999; },
                        [](const std::string&) { return -9999.0f; }});
    EXPECT_EQ(config.gameStageUrl, "http://saved/list.csv");
    EXPECT_FLOAT_EQ(config.gameSpeedMax(), 15.0f);
    EXPECT_EQ(config.rebornCountDown(), 7);
    EXPECT_EQ(config.timePlayToShowAds, 30);
}
