// The settings popup in the scene's order: the managers first, the popup
// over the interface root, the drag input last. A restart is a new scene on
// the preferences file the last one saved.
#include "content/MusicManager.h"
#include "content/VibrationsController.h"
#include "gameplay/InputController.h"
#include "gameplay/QualityManager.h"
#include "menus/settings/PopupSetting.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/engine/Paths.h"
#include "platform/input/Input.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiSystem.h"
#include "platform/store/Preferences.h"
#include "services/LocalizedManager.h"
#include "tests/ui/UiTest.h"
#include "menus/settings/SettingsScreen.h"
#include "ui/UILocalizedText.h"
#include "ui/UISlider.h"

#include <string>

namespace {

// Builds the settings scene on a preferences file in the test's data folder. A test changes values
// through the popup or the preferences, calls Restart(), and reads what the newly created managers
// took from the file.
class SettingsTest : public UiRootTest {
protected:
    // The base runs first because dataDir and root, which Start() uses, come from it.
    void SetUp() override {
        UiRootTest::SetUp();
        prefsFile = dataDir + "/prefs.json";
        Start();
    }
    void TearDown() override {
        engine::AudioDevice::CloseCurrent();
        UiRootTest::TearDown();
    }

    // The parts of the start scene the settings reach, on a device that
    // reports deviceLatency.
    void Start(double deviceLatency = 0.02) {
        // Opened before the managers are created, since they take their stored values from it as
        // they start.
        engine::Preferences::Open(prefsFile);
        // Not the machine's own language, which the first start would take.
        if (!engine::Preferences::HasKey("localize")) engine::Preferences::SetString("localize", "en-UK");
        engine::Paths::SetResourcesPath(GAME_RESOURCES_DIR);
        // The delay is set before MusicManager exists, because with no stored latency the manager
        // takes this one.
        engine::NullAudioDevice::OpenAsCurrent().SetOutputDelay(deviceLatency);
        engine::GameObject::Create("QualityManager")->AddComponent<QualityManager>();
        engine::GameObject::Create("Music")->AddComponent<MusicManager>();
        engine::GameObject::Create("Sound")->AddComponent<VibrationsController>();
        // Built here but not shown; Open() does that. A test can therefore check stored values
        // before the popup has been on screen.
        popup = SettingsScreen::Build(*root);
        engine::GameObject::Create("LocalizedManager")->AddComponent<LocalizedManager>();
        input = engine::GameObject::Create("InputController")->AddComponent<InputController>();
        RunFrames(2);
    }

    // Writes the preferences out, drops the static state and builds a new scene on the same file.
    // It reassigns root, manager, popup and input, so pointers copied from them earlier must not
    // be used afterwards.
    void Restart(double deviceLatency = 0.02) {
        engine::Preferences::Save();
        // The new scene reads the file, so a failed write stops here. The assertion leaves only
        // this helper; the calling test goes on.
        ASSERT_TRUE(engine::Preferences::Flush());
        engine::AudioDevice::CloseCurrent();
        engine::StaticReset::ResetAll();
        engine::Preferences::Reset();
        engine::TweenManager::Install();
        // The same folder as before, so prefsFile still names the file just flushed.
        engine::Paths::SetPersistentDataPath(dataDir);
        engine::Screen::SetSize(1080, 1920);
        engine::GameObject* object = engine::GameObject::Create("UI");
        root = object->AddComponent<engine::RectTransform>();
        object->AddComponent<engine::Canvas>();
        manager = object->AddComponent<UIManager>();
        RunFrames(1);
        Start(deviceLatency);
    }

    // Show() only starts the opening, so this runs frames until the status reaches IsShow.
    void Open() {
        PopupSetting::Show();
        ASSERT_TRUE(RunUntil([] { return PopupSetting::Status() == UIAnimStatus::IsShow; }));
    }

    // Presses the control of that name as a click would.
    void Press(const std::string& name, int times = 1) {
        for (engine::Selectable* control : root->gameObject().GetComponentsInChildren<engine::Selectable>(true)) {
            // The first control of that name is used and the search ends there. A name that is not
            // found fails the test instead of passing unnoticed.
            if (control->gameObject().name() != name) continue;
            for (int i = 0; i < times; ++i) {
                if (auto* button = dynamic_cast<engine::Button*>(control)) button->Press();
                // Flips the current state, so an even number of presses leaves a toggle as it was.
                if (auto* toggle = dynamic_cast<engine::Toggle*>(control)) toggle->SetIsOn(!toggle->isOn());
                // A frame after each press lets repeated presses arrive one by one.
                RunFrames(1);
            }
            return;
        }
        FAIL() << "no control " << name;
    }

    std::string prefsFile;
    // Set by Start(), and so replaced at each restart.
    PopupSetting* popup = nullptr;
    InputController* input = nullptr;
};

TEST_F(SettingsTest, EveryControlsValueIsInForceAfterARestartBeforeThePopupOpens) {
    Open();
    // Three steps of 5 ms take the latency from 20 to 35 ms; two steps of 5 points take the drag
    // speed from 50 to 40 %.
    Press("LatencyMore", 3);
    Press("DragLess", 2);
    Press("GraphicMore", 3);
    Press("MusicToggle");
    Press("VibrationToggle");
    Press("LanguageNext");
    Restart();

    // The popup stays closed from here on, so these values come from the start itself.
    EXPECT_FLOAT_EQ(MusicManager::latency(), 0.035f);
    EXPECT_FLOAT_EQ(input->dragSpeed, 0.4f * input->dragMaxSpeed);
    EXPECT_EQ(QualityManager::Quality(), Quality::Ultra);
    EXPECT_FALSE(MusicManager::IsOn());
    EXPECT_GT(VibrationsController::Instance()->isOn(), 0);
    EXPECT_EQ(LocalizedManager::stringCode, "de-DE");
    // Each kept under its control's name.
    EXPECT_FLOAT_EQ(engine::Preferences::GetFloat("LatencySlider"), 35.0f);
    EXPECT_FLOAT_EQ(engine::Preferences::GetFloat("DragSlider"), 40.0f);
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(engine::Preferences::GetInt("MusicToggle", -1), 0);
    EXPECT_EQ(engine::Preferences::GetInt("VibrationToggle", -1), 1);
    EXPECT_EQ(popup->languageName->text, "Deutsch");
    // Named in the language loaded after the level was chosen.
    EXPECT_EQ(popup->qualityStatus->Key(), "base_Quality_3");
    // Compared with a lookup in the loaded language, so the text must have followed the change to
    // German.
    EXPECT_EQ(popup->qualityStatus->text(), LocalizedManager::Key("base_Quality_3"));
}

TEST_F(SettingsTest, AFreshStartTakesTheDevicesLatencyAndTheTunedDragSpeed) {
    EXPECT_FLOAT_EQ(MusicManager::latency(), 0.02f);
    EXPECT_TRUE(HasLog("[MusicManager] latency 0.0200 s, the output latency of null audio device"));
    // The tuned 1.5 is what the slider shows below as 50 %.
    EXPECT_FLOAT_EQ(input->dragSpeed, 1.5f);
    EXPECT_TRUE(MusicManager::IsOn());
    EXPECT_LE(VibrationsController::Instance()->isOn(), 0);
    Open();
    EXPECT_EQ(popup->latencySlider->valueText->text, "0.020 s");
    EXPECT_EQ(popup->dragSlider->valueText->text, "50 %");
}

TEST_F(SettingsTest, TheStoredLatencyWinsOverTheDeviceAndABadOneFallsBack) {
    struct Case {
        const char* what;
        void (*store)();
        float latency;
        bool warned;
    };
    // The device reports 0.05 here and 0.02 in SetUp(), so a fallback to 0.05 can only come from
    // the restart. A negative number or a text falls back with a warning, while 9.0 is cut to 0.4
    // without one.
    const Case cases[] = {
        {"a stored delay", [] { engine::Preferences::SetFloat("latency", 0.12f); }, 0.12f, false},
        {"none stored", [] { engine::Preferences::DeleteKey("latency"); }, 0.05f, false},
        {"a negative one", [] { engine::Preferences::SetFloat("latency", -1.0f); }, 0.05f, true},
        {"a text", [] { engine::Preferences::SetString("latency", "fast"); }, 0.05f, true},
        {"more than the slider shows", [] { engine::Preferences::SetFloat("latency", 9.0f); }, 0.4f, false},
    };
    for (const Case& c : cases) {
        c.store();
        // Cleared after the store and before the restart, so only warnings from this case's start
        // are counted.
        warningLines.clear();
        Restart(0.05);
        EXPECT_FLOAT_EQ(MusicManager::latency(), c.latency) << c.what;
        // Checks both directions: a case with warned false allows no warning at all during the
        // restart.
        EXPECT_EQ(!warningLines.empty(), c.warned) << c.what;
    }
}

TEST_F(SettingsTest, TheBackKeyClosesThePopup) {
    Open();
    engine::InputFrame frame;
    frame.keysDown.push_back(engine::Key::Back);
    engine::Input::SetFrame(frame);
    // Called directly instead of through RunFrames(), so the key can be checked in the same input
    // frame the popup handled.
    engine::UiSystem::ProcessInput();
    EXPECT_FALSE(engine::Input::GetKeyDown(engine::Key::Back)) << "the popup takes the key from the game";
    // Closing takes frames too, so the test waits for IsHide.
    EXPECT_TRUE(RunUntil([] { return PopupSetting::Status() == UIAnimStatus::IsHide; }));
}

}  // namespace
