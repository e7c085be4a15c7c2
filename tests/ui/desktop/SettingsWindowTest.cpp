// The settings popup drawn over the main screen in a real window: the
// switches show their states and the knobs sit at their values. Skipped
// where no window opens.
#include "WindowTest.h"

#include "core/DataManager.h"
#include "core/GameScene.h"
#include "core/GameStateManager.h"
#include "menus/settings/PopupSetting.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiSystem.h"
#include "ui/Theme.h"
#include "ui/UISlider.h"
#include "ui/UIToggle.h"

namespace {

namespace fs = std::filesystem;

using windowtest::BoxCount;
using windowtest::CountIn;
using windowtest::Picture;
using windowtest::Read;

class SettingsWindowTest : public SceneWindowTest {
protected:
    Picture Shot() {
        const fs::path file = shots / "settings.png";
        bool saved = false;
        engine::UiSystem::RequestCapture(file.string(), [&saved](bool ok) { saved = ok; });
        RunFrames(1);
        EXPECT_TRUE(saved) << file;
        return Read(file);
    }
    static glm::vec4 BoxOf(const engine::Graphic* graphic) { return engine::UiSystem::drawList().BoundsOf(graphic); }
    static const engine::Graphic* Back(const UIToggle& toggle) { return toggle.gameObject().GetComponent<engine::Image>(); }
};

TEST_F(SettingsWindowTest, TheOpenPopupShowsEachSwitchsStateAndEachKnobAtItsValue) {
    if (IsSkipped()) return;
    GameScene::Build();
    ASSERT_TRUE(RunUntil([] { return DataManager::IsLoaded() && GameStateManager::CurrentState() == GameState::Idle; }, 1800));
    PopupSetting::Show();
    ASSERT_TRUE(RunUntil([] { return PopupSetting::Status() == UIAnimStatus::IsShow; }));
    // The switches fade to their colours after the popup is up.
    RunSeconds(0.5);
    const PopupSetting& popup = *PopupSetting::instance();
    const Picture shot = Shot();
    ASSERT_GT(shot.width, 0);

    // Music starts on, vibration off: only the first switch is lit.
    const BoxCount music = CountIn(shot, BoxOf(Back(*popup.musicToggle)), Theme::Color::accent);
    const BoxCount vibration = CountIn(shot, BoxOf(Back(*popup.vibrationToggle)), Theme::Color::accent);
    EXPECT_GT(music.like, music.unlike) << "the music switch is drawn on";
    EXPECT_LT(vibration.like * 10, vibration.unlike) << "the vibration switch is drawn off";

    // The drag knob at 50 on a 10 to 100 slider sits 4/9 of the way along.
    const UISlider& drag = *popup.dragSlider;
    const engine::GameObject& trackObject = drag.slider->fillRect->transform().parent()->gameObject();
    const glm::vec4 track = BoxOf(trackObject.GetComponent<engine::Image>());
    const glm::vec4 knob = BoxOf(drag.slider->handleRect->gameObject().GetComponent<engine::Image>());
    ASSERT_GT(track.z, 0.0f);
    EXPECT_NEAR((knob.x + knob.z * 0.5f - track.x) / track.z, 40.0f / 90.0f, 0.01f);
}

}  // namespace
