// The interface drawn by the desktop backend in a real window (Xvfb, or
// SDL's offscreen EGL driver when no display is set): PNGs captured in the
// frame and checked at a few probe points. Skipped where no window opens.
#include "WindowTest.h"

#include "platform/desktop/DesktopBackend.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Paths.h"
#include "platform/engine/Time.h"
#include "platform/input/Screen.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "core/GameScene.h"
#include "devtools/DebugMode.h"
#include "platform/input/Input.h"
#include "platform/store/Preferences.h"
#include "ui/PopupMes.h"
#include "ui/UIAnimation.h"
#include "ui/Theme.h"
#include "ui/InterfaceRoot.h"
#include "ui/MessageBoxScreen.h"
#include "ui/ToastScreen.h"
#include "ui/UIManager.h"
#include "ui/UIToast.h"

#include <stb_image.h>

#include <cstdlib>
#include <filesystem>

// The GL driver's own allocations, kept to the end of the process, are
// left out of the leak check by library name.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\nleak:kms_swrast_dri.so\nleak:libEGL_mesa.so\nleak:libGLX_mesa.so\nleak:libglapi.so\n"
           "leak:libLLVM\nleak:libX11.so\nleak:libSDL2\nleak:libdbus-1.so\n";
}

namespace {

namespace fs = std::filesystem;

using windowtest::Picture;
using windowtest::Read;

bool Close(glm::vec4 a, glm::vec4 b, float tolerance = 0.08f) { return windowtest::Near(a, b, tolerance); }

// What a colour looks like drawn over another with its alpha.
glm::vec4 Over(glm::vec4 top, glm::vec4 below) { return glm::vec4(glm::mix(glm::vec3(below), glm::vec3(top), top.a), 1.0f); }

class InterfaceWindowTest : public WindowTest {
protected:
    void SetUp() override {
        clearColor = clear;
        WindowTest::SetUp();
        if (IsSkipped()) return;
        manager = InterfaceRoot::Build();
        root = engine::RectTransform::Of(&manager->gameObject());
        MessageBoxScreen::Build(*root);
        ToastScreen::Build(*root);
        RunFrames(2);
    }
    // A capture of the next drawn frame.
    Picture Shot(const std::string& name) {
        const fs::path file = shots / (name + ".png");
        bool saved = false;
        engine::UiSystem::RequestCapture(file.string(), [&saved](bool ok) { saved = ok; });
        RunFrames(1);
        EXPECT_TRUE(saved) << file;
        Picture picture = Read(file);
        EXPECT_GT(picture.width, 0);
        return picture;
    }

    // A full-screen screen that slides in from the right edge.
    UIAnimation& Screen() {
        engine::RectTransform* rect = engine::RectTransform::Create("Home", root);
        rect->Stretch();
        rect->transform().SetSiblingIndex(1);
        auto* back = rect->gameObject().AddComponent<engine::Image>();
        back->color = screenColor;
        auto* anim = rect->gameObject().AddComponent<UIAnimation>();
        anim->navigation = UIAnimation::NavigationType::Screen;
        anim->animationIn = UIAnimation::Type::SlideIn;
        anim->startPos = anim->endPos = UIAnimation::MovePosition::RightScreenEdge;
        anim->timeAnimationIn = 1.0f;
        anim->hideAtStart = false;
        return *anim;
    }

    const glm::vec4 clear{0.05f, 0.05f, 0.08f, 1.0f};
    const glm::vec4 screenColor{0.20f, 0.55f, 0.35f, 1.0f};
    UIManager* manager = nullptr;
    engine::RectTransform* root = nullptr;
};

TEST_F(InterfaceWindowTest, ScreenSlidesInThenToastAndMessageBoxShowOverIt) {
    UIAnimation& screen = Screen();
    screen.Show();
    RunSeconds(0.25);
    const Picture sliding = Shot("screen_sliding_in");
    // Half way in with an out-cubic ease: the left edge still shows the clear colour.
    EXPECT_TRUE(Close(sliding.At(0.05f, 0.5f), clear));
    EXPECT_TRUE(Close(sliding.At(0.95f, 0.5f), screenColor));
    ASSERT_TRUE(RunUntil([&screen] { return screen.status == UIAnimStatus::IsShow; }, 120));

    UIToast::ShowNotice("The song is ready to play!");
    RunSeconds(0.4);
    const Picture toast = Shot("toast_over_screen");
    EXPECT_TRUE(Close(toast.At(0.5f, 0.5f), screenColor));
    // The panel rises over the bottom edge, in the panel colour.
    EXPECT_TRUE(Close(toast.At(0.12f, 0.97f), Over(Theme::Color::panel, screenColor))) << toast.At(0.12f, 0.97f).r;

    PopupMes::Show("Error", "Please check your internet connection...!", "Ok", nullptr, "Retry");
    RunSeconds(0.7);
    const Picture box = Shot("message_box");
    EXPECT_TRUE(Close(box.At(0.5f, 0.5f), Over(Theme::Color::panel, Over(Theme::Color::dim, screenColor))));
    // Above the box, clear of the toast still at the bottom, only the dim.
    EXPECT_TRUE(Close(box.At(0.5f, 0.03f), Over(Theme::Color::dim, screenColor)));
}

TEST_F(InterfaceWindowTest, EveryLanguageLineRendersWithoutMissingGlyphs) {
    const std::vector<std::string> lines = {
        "English: Tap to play the song", "Deutsch: Tippen, um das Lied zu spielen", "Español: Toca para jugar la canción",
        "Français: Touchez pour jouer la chanson", "Indonesian: Ketuk untuk memainkan lagu", "日本: タップして曲を再生",
        "한국어: 탭하여 노래 재생", "Português: Toque para tocar a música", "Русский: Нажмите, чтобы играть",
        "Tiếng Việt: Chạm để chơi bài hát", "中国: 点击播放歌曲", "中國: 點擊播放歌曲"};
    engine::RectTransform* panel = engine::RectTransform::Create("Languages", root);
    panel->Stretch();
    panel->gameObject().AddComponent<engine::Image>()->color = {1, 1, 1, 1};
    auto* column = panel->gameObject().AddComponent<engine::VerticalLayoutGroup>();
    column->padding = {40, 40, 120, 40};
    column->spacing = 20;
    column->childForceExpandHeight = false;
    std::vector<engine::Text*> labels;
    for (const std::string& line : lines) {
        auto* text = engine::RectTransform::Create("Line", panel)->gameObject().AddComponent<engine::Text>();
        text->text = line;
        text->fontSize = 52;
        text->color = {0, 0, 0, 1};
        labels.push_back(text);
    }
    RunFrames(2);
    const Picture picture = Shot("languages");
    const engine::UiDrawList& list = engine::UiSystem::drawList();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        EXPECT_EQ(labels[i]->missingGlyphs(), 0);
        // Dark glyph pixels inside the line's drawn box.
        const glm::vec4 box = list.BoundsOf(labels[i]);
        ASSERT_GT(box.z, 0.0f);
        const float w = static_cast<float>(engine::Screen::width());
        const float h = static_cast<float>(engine::Screen::height());
        int dark = 0;
        for (float x = box.x; x < box.x + box.z; x += 2.0f)
            for (float y = box.y; y < box.y + box.w; y += 2.0f)
                if (picture.At(x / w, 1.0f - y / h).r < 0.5f) ++dark;
        EXPECT_GT(dark, 20);
    }
}

class StartSceneWindowTest : public InterfaceWindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped()) return;
        engine::Preferences::Open(dataDir + "/prefs.json");
    }
};

TEST_F(StartSceneWindowTest, StartSceneHasTheInterfaceRootToastAndMessageBoxOnScreen) {
    GameScene::Build();
    RunSeconds(1.0);
    ASSERT_NE(UIManager::instance(), nullptr);
    ASSERT_NE(UIToast::instance(), nullptr);
    ASSERT_NE(PopupMes::instance(), nullptr);
    UIToast::ShowError("Something wrong, please try again...!");
    PopupMes::Show("QUIT!?", "Do you want to quit the game?", "Cancel", nullptr, "Quit");
    RunSeconds(0.8);
    const Picture picture = Shot("start_scene");
    // The toast at the bottom, past its message's end: its icon sits at the left.
    EXPECT_TRUE(Close(picture.At(0.92f, 0.03f), Theme::Color::panel, 0.12f));
    EXPECT_TRUE(Close(picture.At(0.5f, 0.5f), Theme::Color::panel, 0.12f));
    // The version label in the lower right corner.
    EXPECT_EQ(UIManager::instance()->versionBuildTexts[0]->text, UIManager::appVerstionDetail());

    // The developer key P writes the same capture to the desktop folder.
    const fs::path desktop = shots / "desktop";
    fs::create_directories(desktop);
    setenv("XDG_DESKTOP_DIR", desktop.string().c_str(), 1);
    DebugMode::isDebugMode = true;
    engine::InputFrame keys;
    keys.keysDown.push_back(engine::Key::P);
    engine::Input::SetFrame(keys);
    UIManager::instance()->DeveloperKeysForTest();
    RunFrames(1);
    unsetenv("XDG_DESKTOP_DIR");
    int captured = 0;
    for (const auto& entry : fs::directory_iterator(desktop))
        if (entry.path().filename().string().rfind("SS-", 0) == 0 && Read(entry.path()).width > 0) ++captured;
    EXPECT_EQ(captured, 1);
}
}  // namespace
