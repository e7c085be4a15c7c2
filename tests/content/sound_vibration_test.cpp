/*
 * Checks when VibrationsController vibrates, using the haptics recorder as the witness. A hit
 * names a road segment, whose strength is read from the working map, and it passes only if the
 * setting is on and enough time has gone by since the previous hit. Tests store the preference
 * first, then build the controller, then advance time before hitting. The toggle tests follow a
 * change from the UI into the preference, the vibration and the analytics event.
 */
#include "content/VibrationsController.h"
#include "level/LevelMap.h"
#include "level/LevelMaths.h"
#include "level/RoadSegmentData.h"
#include "platform/engine/GameObject.h"
#include "platform/sdk/Haptics.h"
#include "platform/store/Preferences.h"
#include "services/AnalyticsManager.h"
#include "tests/support/GameTest.h"
#include "ui/UIToggle.h"

#include <memory>
#include <string>
#include <vector>

namespace {

class VibrationTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::Haptics::Reset();
        // A segment's index equals its strength here, so a hit on segment 3 asks for strength 3.
        // Indexes from 4 upwards are outside the map.
        for (const int strength : {0, 1, 2, 3}) {
            auto segment = std::make_unique<RoadSegmentData>();
            segment->vibrations = strength;
            map.roadDatas.push_back(std::move(segment));
        }
        LevelMaths::workingMap = &map;
    }
    void TearDown() override {
        // The map is a member of the fixture, so the shared pointer to it must be cleared before
        // the fixture is destroyed.
        LevelMaths::workingMap = nullptr;
        GameTest::TearDown();
    }

    VibrationsController* MakeController(UIToggle* toggle = nullptr) {
        engine::GameObject* object = engine::GameObject::Create("Vibrations");
        // The object stays inactive while the component is added, so the toggle is already
        // assigned when the controller first becomes active. The frame afterwards gives it a
        // chance to start up before the test uses it.
        object->SetActive(false);
        auto* controller = object->AddComponent<VibrationsController>();
        controller->vibrationsToggle = toggle;
        object->SetActive(true);
        RunFrames(1);
        return controller;
    }
    static const std::vector<std::string>& Played() { return engine::Haptics::recorder()->played(); }

    LevelMap map;
};

TEST_F(VibrationTest, HitsCloserThanTheDelayVibrateOnce) {
    engine::Preferences::SetInt("VibrationsController", 1);
    VibrationsController* controller = MakeController();
    RunSeconds(0.2);
    controller->OnPlayerHitSuccess(3, nullptr, true);
    RunSeconds(0.05);
    // This hit comes 0.05 s after the first and is dropped. The next one, 0.15 s after the first,
    // passes, so the delay lies between those two values.
    controller->OnPlayerHitSuccess(3, nullptr, false);
    EXPECT_EQ(Played(), std::vector<std::string>{"HeavyImpact"});
    RunSeconds(0.1);
    controller->OnPlayerHitSuccess(1, nullptr, false);
    EXPECT_EQ(Played(), (std::vector<std::string>{"HeavyImpact", "LightImpact"}));
}

TEST_F(VibrationTest, HitWithoutVibrationStillBlocksTheNext) {
    engine::Preferences::SetInt("VibrationsController", 1);
    VibrationsController* controller = MakeController();
    RunSeconds(0.2);
    // Strength 0 plays nothing but still starts the delay. The hit on segment 2 would give a
    // medium impact on its own and is silent because it follows 0.05 s later.
    controller->OnPlayerHitSuccess(0, nullptr, true);
    RunSeconds(0.05);
    controller->OnPlayerHitSuccess(2, nullptr, true);
    controller->OnPlayerHitSuccess(99, nullptr, true);
    EXPECT_TRUE(Played().empty());
}

TEST_F(VibrationTest, StrengthFollowsTheSegment) {
    engine::Preferences::SetInt("VibrationsController", 1);
    VibrationsController* controller = MakeController();
    const std::vector<std::pair<int, std::vector<std::string>>> cases = {
        {0, {}}, {1, {"LightImpact"}}, {2, {"MediumImpact"}}, {3, {"HeavyImpact"}}, {7, {}}};
    for (const auto& [segment, expected] : cases) {
        engine::Haptics::recorder()->Clear();
        // Waiting 0.2 s lets the delay from the previous case run out; otherwise a silent result
        // could come from the delay and not from the strength.
        RunSeconds(0.2);
        controller->OnPlayerHitSuccess(segment, nullptr, false);
        EXPECT_EQ(Played(), expected) << segment;
    }
}

TEST_F(VibrationTest, FreshInstallReadsMinusOneAndNeverVibrates) {
    VibrationsController* controller = MakeController();
    // With no stored preference the setting reads -1, which is neither on nor off but counts as
    // not on, both for hits and for the plain vibration.
    EXPECT_EQ(controller->isOn(), -1);
    RunSeconds(0.2);
    controller->OnPlayerHitSuccess(3, nullptr, true);
    VibrationsController::Vibrate();
    EXPECT_TRUE(Played().empty());
}

TEST_F(VibrationTest, SwitchingTheToggleOnVibratesOnceAndIsReported) {
    auto* toggle = engine::GameObject::Create("SettingsVibration")->AddComponent<UIToggle>();
    toggle->autoSaveLoad = false;
    engine::Preferences::SetInt("VibrationsController", 0);
    MakeController(toggle);
    EXPECT_FALSE(toggle->isOn());
    EXPECT_TRUE(Played().empty()) << "showing the setting is not a change";
    toggle->SetIsOn(true);
    EXPECT_EQ(Played(), std::vector<std::string>{"Vibrate"});
    EXPECT_EQ(engine::Preferences::GetInt("VibrationsController"), 1);
    const auto& events = AnalyticsManager::SentEvents();
    // The search runs from the newest event backwards, so it finds the latest toggle event
    // whatever was sent before it. It has to come before the toggle is switched off below, as the
    // expected value is "true".
    const auto sent = std::find_if(events.rbegin(), events.rend(), [](const AnalyticsEvent& event) {
        return event.name == AnalyticsManager::NormaliseName("VibrateToggle");
    });
    ASSERT_NE(sent, events.rend());
    const AnalyticsValue* value = FindParam(sent->parameters, "value_change");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(ToText(*value), "true");
    // Switching off stores 0 but adds no vibration, so the count stays at the one from switching
    // on.
    toggle->SetIsOn(false);
    EXPECT_EQ(Played().size(), 1u);
    EXPECT_EQ(engine::Preferences::GetInt("VibrationsController"), 0);
}

TEST_F(VibrationTest, DisabledControllerIgnoresTheToggle) {
    auto* toggle = engine::GameObject::Create("SettingsVibration")->AddComponent<UIToggle>();
    toggle->autoSaveLoad = false;
    VibrationsController* controller = MakeController(toggle);
    controller->SetEnabled(false);
    toggle->SetIsOn(true);
    EXPECT_TRUE(Played().empty());
    // The value stays at -1, so a disabled controller neither vibrates nor takes over the new
    // setting.
    EXPECT_EQ(controller->isOn(), -1);
}

TEST_F(VibrationTest, PlainVibrationFollowsTheSetting) {
    VibrationsController* controller = MakeController();
    controller->SetIsOn(1);
    // Turning the setting on can itself vibrate, so the record is cleared to leave only the call
    // under test.
    engine::Haptics::recorder()->Clear();
    VibrationsController::Vibrate();
    EXPECT_EQ(Played(), std::vector<std::string>{"Vibrate"});
}

}  // namespace
