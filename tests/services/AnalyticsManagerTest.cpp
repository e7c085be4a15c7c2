#include "ServicesTest.h"

#include "devtools/DebugMode.h"
#include "services/AnalyticsManager.h"

namespace {
using AnalyticsManagerTest = ServicesTest;

TEST_F(AnalyticsManagerTest, NamesBecomeLowerSnakeCase) {
    struct Case {
        std::string name, normalised;
    };
    const Case cases[] = {{"GameStage", "game_stage"},
                          {"VibrateToggle", "vibrate_toggle"},
                          {"loadInToGame", "load_in_to_game"},
                          {"WaitGameOver", "wait_game_over"},
                          {"RebornCheckPoint", "reborn_check_point"},
                          {"Open", "open"},
                          {"Quit_In_level_3", "quit_in_level_3"},
                          {"Open_FirstTime", "open_firsttime"},
                          {"level2Start", "level2_start"},
                          // Cut to 32 before the snake-case step, which may lengthen it again.
                          {"AbcdefghAbcdefghAbcdefghAbcdefghAbcdefgh", "abcdefgh_abcdefgh_abcdefgh_abcdefgh"}};
    for (const Case& c : cases) EXPECT_EQ(AnalyticsManager::NormaliseName(c.name), c.normalised) << c.name;
}

TEST_F(AnalyticsManagerTest, LogEventRecordsNormalisedNameWithParameters) {
    AnalyticsManager::LogEvent("VibrateToggle", {{"value_change", true}});
    ASSERT_EQ(AnalyticsManager::SentEvents().size(), 1u);
    EXPECT_EQ(AnalyticsManager::SentEvents()[0].name, "vibrate_toggle");
    EXPECT_EQ(std::get<bool>(*FindParam(AnalyticsManager::SentEvents()[0].parameters, "value_change")), true);
}

TEST_F(AnalyticsManagerTest, DeveloperModeOnlyWritesTheConsole) {
    DebugMode::isDebugMode = true;
    AnalyticsManager::LogEvent("GameStage", {{"state", std::string("Play")}});
    EXPECT_TRUE(AnalyticsManager::SentEvents().empty());
    EXPECT_TRUE(HasLog("[AnalyticsManager] game_stage\n{\"state\": [Play]}"));
}

TEST_F(AnalyticsManagerTest, EmptyNameIsNotSent) {
    AnalyticsManager::LogEvent("", {});
    EXPECT_TRUE(AnalyticsManager::SentEvents().empty());
    EXPECT_TRUE(HasLog("[AnalyticsManager] eventName IsNullOrEmpty"));
}

TEST_F(AnalyticsManagerTest, ContentFailureSaysUnknowForEmptyError) {
    AnalyticsManager::LogLoadGameContentFail("stage_1", "http://x/a.mp3", "");
    AnalyticsManager::LogLoadGameContentFail("stage_1", "http://x/a.mp3", "404");
    const auto& sent = AnalyticsManager::SentEvents();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].name, "load_game_content_fail");
    EXPECT_EQ(std::get<std::string>(*FindParam(sent[0].parameters, "error")), "unknow");
    EXPECT_EQ(std::get<std::string>(*FindParam(sent[0].parameters, "url")), "http://x/a.mp3");
    EXPECT_EQ(std::get<std::string>(*FindParam(sent[1].parameters, "error")), "404");
}

TEST_F(AnalyticsManagerTest, LoadTimeSendsWholeSeconds) {
    AnalyticsManager::LogLoadTime("loadInToGame", 2.9f);
    const AnalyticsEvent& sent = AnalyticsManager::SentEvents().back();
    EXPECT_EQ(sent.name, "load_in_to_game");
    EXPECT_EQ(std::get<int>(*FindParam(sent.parameters, "in_seconds")), 2);
    EXPECT_NE(FindParam(sent.parameters, "is_first_time"), nullptr);
}

TEST_F(AnalyticsManagerTest, GameStageCarriesTheStateName) {
    AnalyticsManager::LogGameStage(GameState::RebornCheckPoint);
    const AnalyticsEvent& sent = AnalyticsManager::SentEvents().back();
    EXPECT_EQ(sent.name, "game_stage");
    EXPECT_EQ(std::get<std::string>(*FindParam(sent.parameters, "state")), "RebornCheckPoint");
}
}  // namespace
