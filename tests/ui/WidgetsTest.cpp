/*
 * Checks the small widgets on bare game objects, with no interface root. Sliders and toggles use
 * their object's name as the preference key: they read it when the component is added, and a
 * changed value goes to the listener, the preferences and analytics. Localized labels look their
 * key up in a shared table and are refreshed together by UpdateAllText. Number labels count up
 * over frames, or finish inside the call when given no time.
 */
#include "UiTest.h"

#include "platform/engine/GameObject.h"
#include "services/AnalyticsManager.h"
#include "services/LocalizedManager.h"
#include "ui/UILocalizedText.h"
#include "ui/UISlider.h"
#include "ui/UITextNumber.h"
#include "ui/UIToggle.h"
#include "tests/support/TestFolder.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
using WidgetsTest = UiTest;

TEST_F(WidgetsTest, SliderRaisesOnlyOnChangeAndSavesUnderItsName) {
    auto* slider = engine::GameObject::Create("LatencySlider")->AddComponent<UISlider>();
    std::vector<float> heard;
    slider->OnChangedAction([&heard](float value) { heard.push_back(value); });
    slider->SetValue(0.25f);
    slider->SetValue(0.25f);
    // Above the default upper bound, so it is held to 1.0; the repeated 0.25 before it raises
    // nothing.
    slider->SetValue(3.0f);
    EXPECT_EQ(heard, (std::vector<float>{0.25f, 1.0f}));
    EXPECT_EQ(engine::Preferences::GetFloat("LatencySlider", -1.0f), 1.0f);
    const AnalyticsEvent& last = AnalyticsManager::SentEvents().back();
    // The event takes the object's name in snake case, and the slider sends its value as text,
    // where a toggle sends a bool.
    EXPECT_EQ(last.name, "latency_slider");
    EXPECT_EQ(std::get<std::string>(*FindParam(last.parameters, "value_change")), "1.0");
}

TEST_F(WidgetsTest, SliderScalesValueAndBounds) {
    auto* slider = engine::GameObject::Create("Quality")->AddComponent<UISlider>();
    slider->SetMaxValue(3.0f);
    slider->scaleValue = 1000.0f;
    // The scaled value is divided by scaleValue before it is kept: 75 / 1000 = 0.075. The bound
    // goes the other way, 3 * 1000 = 3000.
    slider->SetScaleValue(75.0f);
    EXPECT_FLOAT_EQ(slider->Value(), 0.075f);
    EXPECT_FLOAT_EQ(slider->ScaleValue(), 75.0f);
    EXPECT_FLOAT_EQ(slider->MaxScaleValue(), 3000.0f);
}

TEST_F(WidgetsTest, SliderRestoresStoredValueQuietly) {
    // Must be stored before the component is added, because the value is read back then, without
    // waiting for a frame.
    engine::Preferences::SetFloat("LatencySlider", 0.5f);
    auto* slider = engine::GameObject::Create("LatencySlider")->AddComponent<UISlider>();
    EXPECT_EQ(slider->Value(), 0.5f);
    EXPECT_TRUE(AnalyticsManager::SentEvents().empty());
}

TEST_F(WidgetsTest, ToggleRestoresReportsAndRaisesOnChange) {
    engine::Preferences::SetInt("MusicToggle", 1);
    auto* toggle = engine::GameObject::Create("MusicToggle")->AddComponent<UIToggle>();
    EXPECT_TRUE(toggle->isOn());
    // Unlike a slider, a toggle reports its state once when it is made, even a restored one.
    ASSERT_EQ(AnalyticsManager::SentEvents().size(), 1u);
    std::vector<bool> heard;
    toggle->OnChangedAction([&heard](bool on) { heard.push_back(on); });
    // Already on from the preferences, so this raises nothing and only the change to off is heard.
    toggle->SetIsOn(true);
    toggle->SetIsOn(false);
    EXPECT_EQ(heard, (std::vector<bool>{false}));
    EXPECT_EQ(engine::Preferences::GetInt("MusicToggle", -1), 0);
    const AnalyticsEvent& last = AnalyticsManager::SentEvents().back();
    EXPECT_EQ(last.name, "music_toggle");
    EXPECT_EQ(std::get<bool>(*FindParam(last.parameters, "value_change")), false);
}

// A toggle keeps its state as soon as it is made, but one read back from
// the preferences is not written out again.
TEST_F(WidgetsTest, ToggleWritesItsStateOnlyWhenItIsNotKeptYet) {
    const TestFolder folder{"toggle-prefs"};
    const std::filesystem::path file = folder.path() / "prefs.json";
    ASSERT_TRUE(engine::Preferences::Open(file.string()));
    engine::Preferences::SetInt("MusicToggle", 1);
    ASSERT_TRUE(engine::Preferences::Save());
    ASSERT_TRUE(engine::Preferences::Flush());
    // With the file gone, any later write shows itself by making it again.
    std::filesystem::remove(file);
    engine::GameObject::Create("MusicToggle")->AddComponent<UIToggle>();
    // Pushes out whatever is pending; without it, a write still waiting could be missed and the
    // check below would pass wrongly.
    engine::Preferences::Flush();
    EXPECT_FALSE(std::filesystem::exists(file)) << "the kept state was written again";

    auto* fresh = engine::GameObject::Create("SoundToggle")->AddComponent<UIToggle>();
    engine::Preferences::Flush();
    std::stringstream text;
    // If the file was not made, nothing is read, the text stays empty and the search below fails.
    text << std::ifstream(file).rdbuf();
    EXPECT_NE(text.str().find("\"SoundToggle\""), std::string::npos) << "a state never kept is written at once";
    // Flipped from whatever state it began with, so the check does not depend on the default.
    fresh->SetIsOn(!fresh->isOn());
    EXPECT_EQ(engine::Preferences::GetInt("SoundToggle", -1), fresh->isOn() ? 1 : 0);
}

TEST_F(WidgetsTest, ToggleStatusKeyFollowsState) {
    engine::GameObject* object = engine::GameObject::Create("Vibration");
    auto* label = object->AddComponent<UILocalizedText>();
    auto* toggle = object->AddComponent<UIToggle>();
    // Linked after the toggle was made, so the label gets its key from the SetIsOn calls below.
    toggle->status = label;
    toggle->SetIsOn(true);
    EXPECT_EQ(label->Key(), "On");
    toggle->SetIsOn(false);
    EXPECT_EQ(label->Key(), "Off");
}

TEST_F(WidgetsTest, LocalizedTextShowsKeyTextInItsStyle) {
    LocalizedManager::localizedData = {{"base_Play", "Play"}};
    auto* label = engine::GameObject::Create("PlayLabel")->AddComponent<UILocalizedText>();
    label->textStyle = UILocalizedText::TextStyle::ToUpper;
    label->SetKey("base_Play");
    EXPECT_EQ(label->text(), "PLAY");
    LocalizedManager::localizedData = {{"base_Play", "Jouer"}};
    // The key is not set again: this call alone has to bring the new table to the label, with the
    // upper-case style applied once more.
    LocalizedManager::UpdateAllText();
    EXPECT_EQ(label->text(), "JOUER");
}

TEST_F(WidgetsTest, LocalizedTextWithEmptyKeyKeepsItsText) {
    LocalizedManager::localizedData = {{"base_Play", "Play"}};
    auto* label = engine::GameObject::Create("Title")->AddComponent<UILocalizedText>();
    // Text set directly, with no key, has nothing to look up, so a refresh must not blank it.
    label->SetText("Velora");
    LocalizedManager::UpdateAllText();
    EXPECT_EQ(label->text(), "Velora");
}

TEST_F(WidgetsTest, TextNumberWithoutTimeWritesEndAtOnce) {
    auto* number = engine::GameObject::Create("Coins")->AddComponent<UITextNumber>();
    bool done = false;
    // No frame runs before the checks: the end value and the callback both come inside this call.
    // The end is written as a plain "120", without the format.
    number->DOAnimation(0, 120, 0.0f, 0.0f, "{0} coins", [&done] { done = true; });
    EXPECT_EQ(number->text(), "120");
    EXPECT_TRUE(done);
}

TEST_F(WidgetsTest, TextNumberCountsThroughFormatToTheEnd) {
    auto* number = engine::GameObject::Create("Coins")->AddComponent<UITextNumber>();
    number->SetText("10");
    bool done = false;
    number->DOAnimation(10, 70, 0.5f, 0.0f, "x{0}", [&done] { done = true; });
    // At 60 frames a second this is 0.25 of the 0.5 seconds, so the count is under way; the 30
    // frames further down carry it to 0.75, past the end.
    RunFrames(15);
    EXPECT_FALSE(done);
    EXPECT_EQ(number->text().front(), 'x');
    EXPECT_NE(number->text(), "x70");
    RunFrames(30);
    EXPECT_TRUE(done);
    EXPECT_EQ(number->text(), "x70");
}

TEST_F(WidgetsTest, TextNumberFormatReplacesEverySlot) {
    EXPECT_EQ(UITextNumber::Format("{0}/{0}", 7), "7/7");
    // A format with no slot comes back unchanged and the number is dropped.
    EXPECT_EQ(UITextNumber::Format("none", 7), "none");
}
}  // namespace
