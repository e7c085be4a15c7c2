// The game scene in a real window while a built-in stage plays itself: the
// loading screen, the overlay with score, combo and progress during play,
// and the pause overlay with its back question, captured as PNGs and
// checked at a few probe points. Skipped where no window opens.
#include "WindowTest.h"

#include "core/DataManager.h"
#include "core/GameCoreManager.h"
#include "core/GameScene.h"
#include "core/GameStateManager.h"
#include "core/GameStatistics.h"
#include "devtools/DebugMode.h"
#include "platform/desktop/DesktopBackend.h"
#include "platform/engine/Application.h"
#include "platform/engine/Paths.h"
#include "platform/input/Screen.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "ui/PopupMes.h"
#include "ui/Theme.h"
#include "ui/UIInGame.h"
#include "ui/UILoadGame.h"
#include "ui/UIProcess.h"
#include "ui/UIScore.h"

#include <stb_image.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

using windowtest::Near;
using windowtest::Picture;
using windowtest::Read;

class HudWindowTest : public SceneWindowTest {
protected:
    Picture Shot(const std::string& name) {
        const fs::path file = shots / (name + ".png");
        bool saved = false;
        engine::UiSystem::RequestCapture(file.string(), [&saved](bool ok) { saved = ok; });
        RunFrames(1);
        EXPECT_TRUE(saved) << file;
        return Read(file);
    }

    // Where a graphic was drawn in the last frame, in screen pixels from the bottom left.
    static glm::vec4 BoxOf(const engine::Graphic* graphic) { return engine::UiSystem::drawList().BoundsOf(graphic); }
    // Where a graphic was drawn, as fractions of the picture from the top left.
    static glm::vec2 CentreOf(const engine::Graphic* graphic) {
        const glm::vec4 box = BoxOf(graphic);
        const float w = static_cast<float>(engine::Screen::width());
        const float h = static_cast<float>(engine::Screen::height());
        return {(box.x + box.z * 0.5f) / w, 1.0f - (box.y + box.w * 0.5f) / h};
    }

    // The share of a box's samples that are darker in the second picture.
    static float DarkenedShare(const Picture& before, const Picture& after, glm::vec4 box) {
        const float w = static_cast<float>(after.width);
        const float h = static_cast<float>(after.height);
        int darker = 0, all = 0;
        for (float x = box.x; x < box.x + box.z; x += 2.0f)
            for (float y = box.y; y < box.y + box.w; y += 2.0f, ++all) {
                const glm::vec4 was = before.At(x / w, 1.0f - y / h);
                const glm::vec4 is = after.At(x / w, 1.0f - y / h);
                if (is.r + is.g + is.b < was.r + was.g + was.b - 0.02f) ++darker;
            }
        return all > 0 ? static_cast<float>(darker) / static_cast<float>(all) : 0.0f;
    }

};

TEST_F(HudWindowTest, LoadingPlayAndPauseAreDrawn) {
    GameScene::Build();
    ASSERT_TRUE(RunUntil([] { return DataManager::IsLoaded() && GameStateManager::CurrentState() == GameState::Idle; }, 1800));
    DataManager::GameConfig()->showPauseInGame = 1;
    auto stage = DataManager::StageDatas()->Find("sunrise_run");
    ASSERT_TRUE(stage);
    stage->SetLevelMode(LevelMode::Easy);
    DataManager::StageDatas()->SetCurrent(stage);
    GameCoreManager::SetIsAuto(true);
    GameStateManager::LoadGame();

    UILoadGame* loading = UILoadGame::instance();
    ASSERT_TRUE(RunUntil([loading] { return loading->anim->status == UIAnimStatus::IsShow && UILoadGame::currentProcess > 0.2f; }, 1800));
    const Picture load = Shot("hud_loading");
    const glm::vec4 loadingBack{0.06f, 0.06f, 0.11f, 1.0f};
    EXPECT_TRUE(Near(load.At(0.03f, 0.03f), loadingBack)) << "the loading screen covers the scene";
    const glm::vec4 percentBox = BoxOf(loading->percentLabel.Get());
    ASSERT_GT(percentBox.z, 0.0f) << "the percent is drawn";
    const windowtest::BoxCount percent = windowtest::CountIn(load, percentBox, loadingBack);
    EXPECT_GT(percent.unlike, 20) << "the percent's glyphs show on the loading screen";
    EXPECT_GT(percent.like, 20) << "the percent lies on the loading screen";

    ASSERT_TRUE(RunUntil([] { return GameStateManager::CurrentState() == GameState::Ready; }, 3600));
    GameStateManager::Play();
    ASSERT_TRUE(RunUntil([] { return GameStatistics::Perfect() >= 5 && GameStatistics::Process() > 0.05f; }, 3600));
    RunFrames(20);
    const Picture play = Shot("hud_play");
    UIScore* score = UIScore::instance();
    EXPECT_EQ(UIInGame::Status(), UIAnimStatus::IsShow);
    EXPECT_TRUE(score->comboTxt->gameObject().activeInHierarchy());
    EXPECT_NE(score->scoreTxt->text, "0");
    EXPECT_GT(UIProcess::instance()->lastProcess, 0.0f);
    EXPECT_FALSE(loading->gameObject().activeInHierarchy()) << "the loading screen is gone";
    // The digits differ from run to run with the sound clock: their ink is
    // counted over the whole label, not looked for at fixed points.
    const windowtest::BoxCount scoreInk = windowtest::CountIn(play, BoxOf(score->scoreTxt.Get()), Theme::Color::text);
    EXPECT_GT(scoreInk.like, 10) << "the score is drawn in the text colour";

    GameStateManager::Pause();
    RunSeconds(0.5);
    const Picture pause = Shot("hud_pause");
    const glm::vec2 resumeAt = CentreOf(UIInGame::instance()->resumeButton->targetGraphic.Get());
    // Left of the arrow, inside the round button.
    EXPECT_TRUE(Near(pause.At(resumeAt.x - 0.1f, resumeAt.y), Theme::Color::accent, 0.15f)) << "the round play button";
    UIInGame::instance()->backButton->Press();
    // On a loaded machine the popup's opening can outlast any fixed wait.
    ASSERT_TRUE(RunUntil([] { return PopupMes::Status() == UIAnimStatus::IsShow; }, 1800));
    const Picture back = Shot("hud_back");
    EXPECT_EQ(PopupMes::instance()->title(), "BACK!?");
    const glm::vec4 titleBox = BoxOf(PopupMes::instance()->titleLabel.Get());
    ASSERT_GT(titleBox.z, 0.0f) << "the question's title is drawn";
    // The box's panel is all but opaque: it keeps its own colour over any paused scene.
    const windowtest::BoxCount title = windowtest::CountIn(back, titleBox, Theme::Color::panel);
    EXPECT_GT(title.unlike, 20) << "the title's glyphs show on the box";
    EXPECT_GT(title.like, 20) << "the title lies on the box's panel";

    // Ten taps on the version text in the corner open the developer panel.
    ASSERT_TRUE(PopupMes::PressConfirm());
    RunSeconds(0.5);
    DebugMode* debug = DebugMode::instance();
    const engine::Graphic* panel = debug->debugGroup.front()->GetComponent<engine::Image>();
    ASSERT_NE(panel, nullptr);
    const Picture before = Shot("hud_before_developer");
    for (int tap = 0; tap < 10; ++tap) debug->buttonDebugModeButton->Press();
    RunSeconds(0.3);
    const Picture developer = Shot("hud_developer");
    EXPECT_EQ(debug->debugGroup.front()->activeInHierarchy(), DebugMode::developerBuild);
    EXPECT_FALSE(debug->textLog->text.empty());
    const glm::vec4 panelBox = BoxOf(panel);
    const glm::vec4 logBox = BoxOf(debug->textLog.Get());
    if (!DebugMode::developerBuild) {
        EXPECT_EQ(panelBox.z, 0.0f) << "a release build draws no developer panel";
        EXPECT_EQ(logBox.z, 0.0f);
        return;
    }
    ASSERT_GT(panelBox.z, 0.0f) << "the developer panel is drawn";
    ASSERT_GT(logBox.z, 0.0f) << "the log is drawn";
    // The panel darkens the paused scene behind its log (the rest is mostly
    // its buttons), and the log's light lines show on it.
    EXPECT_GT(DarkenedShare(before, developer, logBox), 0.5f) << "the panel darkens the scene";
    EXPECT_GT(windowtest::CountIn(developer, logBox, {0.0f, 0.0f, 0.0f, 1.0f}, 0.5f).unlike, 20)
        << "the log's lines are drawn";
}

}  // namespace
