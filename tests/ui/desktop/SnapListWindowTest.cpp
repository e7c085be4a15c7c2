// A snapping list of fifty rows in a real window, dragged with the mouse
// through the desktop backend's own event path, captured once it rests.
#include "WindowTest.h"
#include "tests/ui/SnapListScene.h"

#include "platform/desktop/DesktopBackend.h"
#include "platform/engine/Application.h"
#include "platform/engine/Paths.h"
#include "platform/input/Screen.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UiSystem.h"
#include "ui/Theme.h"
#include "ui/InterfaceRoot.h"
#include "ui/MessageBoxScreen.h"
#include "ui/ToastScreen.h"
#include "ui/UIManager.h"

#include <SDL.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

glm::vec4 Pixel(const fs::path& file, float fx, float fy) {
    int w = 0, h = 0, channels = 0;
    unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    if (data == nullptr) return glm::vec4(-1.0f);
    const int x = std::clamp(static_cast<int>(fx * w), 0, w - 1);
    const int y = std::clamp(static_cast<int>(fy * h), 0, h - 1);
    const unsigned char* p = &data[(static_cast<std::size_t>(y) * w + x) * 4];
    const glm::vec4 color = glm::vec4(p[0], p[1], p[2], p[3]) / 255.0f;
    stbi_image_free(data);
    return color;
}

using windowtest::Near;

class SnapListWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped()) return;
        manager = InterfaceRoot::Build();
        root = engine::RectTransform::Of(&manager->gameObject());
        MessageBoxScreen::Build(*root);
        ToastScreen::Build(*root);
        RunFrames(2);
    }

    // A left-button mouse event at a point of the screen (origin bottom left).
    static void Mouse(Uint32 type, glm::vec2 screen) {
        SDL_Event event{};
        event.type = type;
        const int x = static_cast<int>(screen.x);
        const int y = engine::Screen::height() - static_cast<int>(screen.y);
        if (type == SDL_MOUSEMOTION) {
            event.motion.x = x;
            event.motion.y = y;
            event.motion.state = SDL_BUTTON_LMASK;
        } else {
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.button.x = x;
            event.button.y = y;
        }
        SDL_PushEvent(&event);
    }

    UIManager* manager = nullptr;
    engine::RectTransform* root = nullptr;
};

TEST_F(SnapListWindowTest, MouseDragScrollsAndTheRestingRowIsHighlighted) {
    SnapListScene scene = SnapListScene::Build(*root, 50);
    scene.list->item->GetComponentInChildren<engine::Image>(true)->sprite = Theme::Sprite(Theme::Art::Button);
    for (engine::Image* row : scene.rows) {
        row->sprite = Theme::Sprite(Theme::Art::Button);
        row->type = engine::Image::Type::Sliced;
    }
    scene.Highlight();
    ASSERT_TRUE(RunUntil([&scene] { return !scene.changes.empty(); }, 120));

    // Up by a little over four rows, in even steps, then let go.
    const float scale = static_cast<float>(engine::Screen::height()) / 1920.0f;
    const glm::vec2 from{engine::Screen::width() * 0.5f, engine::Screen::height() * 0.45f};
    const glm::vec2 to = from + glm::vec2(0.0f, 180.0f * 4.3f * scale);
    // Counted from before the drag: on a slow machine the centred row may
    // change while the finger is still down, with nothing left for the snap.
    const std::size_t before = scene.changes.size();
    Mouse(SDL_MOUSEBUTTONDOWN, from);
    RunFrames(1);
    for (int step = 1; step <= 40; ++step) {
        Mouse(SDL_MOUSEMOTION, glm::mix(from, to, step / 40.0f));
        RunFrames(1);
    }
    Mouse(SDL_MOUSEBUTTONUP, to);
    RunFrames(1);
    ASSERT_TRUE(RunUntil([&] { return scene.changes.size() > before && !scene.list->isChanging(); }, 900));
    const int index = scene.list->currentIndex;
    EXPECT_GE(index, 4);
    EXPECT_FLOAT_EQ(scene.content->anchoredPosition().y, 180.0f * index + 90.0f);

    const fs::path file = shots / "snapped_list.png";
    bool saved = false;
    engine::UiSystem::RequestCapture(file.string(), [&saved](bool ok) { saved = ok; });
    RunFrames(1);
    ASSERT_TRUE(saved) << file;
    // The centred row in the highlight, its neighbours in the row colour.
    const glm::vec4 centre = Pixel(file, 0.2f, 0.5f);
    EXPECT_TRUE(Near(centre, SnapListScene::highlightColor)) << centre.r << " " << centre.g << " " << centre.b;
    const float rowStep = 180.0f / 1920.0f;
    for (float fy : {0.5f - rowStep, 0.5f + rowStep}) {
        const glm::vec4 neighbour = Pixel(file, 0.2f, fy);
        EXPECT_TRUE(Near(neighbour, SnapListScene::rowColor)) << neighbour.r << " " << neighbour.g << " " << neighbour.b;
    }
}

}  // namespace
