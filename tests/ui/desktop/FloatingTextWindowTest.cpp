// Floating texts drawn by the 3D renderer in a real window: a capture taken
// while a pooled text rises over a block, checked where the text stands.
// Skipped where no window opens.
#include "WindowTest.h"

#include "gameplay/ObjectPool.h"
#include "platform/desktop/DesktopBackend.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneText.h"
#include "platform/ui/UiSystem.h"
#include "ui/SceneTextEffectManager.h"

#include <stb_image.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Adds the interface system to the window fixture, since the picture is requested through it even
// though the test draws no interface of its own.
class FloatingTextWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be asked for here
        // before going on.
        if (IsSkipped()) return;
        // The capture is taken after the interface pass, over the drawn scene.
        engine::UiSystem::Install();
    }
};

TEST_F(FloatingTextWindowTest, RisingTextIsDrawnInItsColourFacingTheCamera) {
    engine::GameObject* cameraObject = engine::GameObject::Create("Camera");
    cameraObject->SetTag(std::string(engine::Camera::mainCameraTag));
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->backgroundColor = {0.05f, 0.05f, 0.1f, 1.0f};
    cameraObject->transform().SetPosition({0.0f, 2.0f, -6.0f});
    // Pitched 12 degrees down from a height of 2, the middle of the view crosses z = 0 at about 2
    // - 6 * tan(12°) = 0.72. The text starts at 0.8 and rises, so it stands in the upper half of
    // the picture.
    cameraObject->transform().SetEulerAngles({12.0f, 0.0f, 0.0f});

    auto* block = engine::GameObject::Create("Block")->AddComponent<engine::MeshRenderer>(
        engine::Mesh::CreateCube(), engine::Material::Create({0.2f, 0.4f, 0.9f, 1.0f}));
    block->transform().SetPosition({0.0f, 0.0f, 1.0f});

    auto* model = engine::GameObject::Create("FloatingText")->AddComponent<engine::SceneText>();
    model->characterSize = 0.5f;
    auto* manager = engine::GameObject::Create("FloatingTexts")->AddComponent<SceneTextEffectManager>();
    manager->sceneText = model;
    manager->timeAnimation = 1.0f;
    RunFrames(2);

    const glm::vec4 yellow{1.0f, 0.85f, 0.1f, 1.0f};
    engine::SceneText* text = manager->DoAnimation("PERFECT +100", yellow, {0.0f, 0.8f, 0.0f});
    ASSERT_NE(text, nullptr);
    // Well inside the one-second animation, so the text is still up when the picture is taken.
    RunSeconds(0.4);

    const fs::path file = shots / "floating_text.png";
    bool saved = false;
    engine::UiSystem::RequestCapture(file.string(), [&saved](bool ok) { saved = ok; });
    // The capture is made during this frame, and the callback has set the flag by the time it
    // returns.
    RunFrames(1);
    ASSERT_TRUE(saved);
    int width = 0, height = 0, channels = 0;
    // Asking for 4 gives four bytes per pixel whatever the file holds, which the index below
    // relies on.
    unsigned char* data = stbi_load(file.string().c_str(), &width, &height, &channels, 4);
    ASSERT_NE(data, nullptr);
    // Text-coloured pixels in the middle band above the block.
    int inked = 0;
    // Rows run from the top, so this is the upper half, over the middle half of the width.
    for (int y = 0; y < height / 2; ++y)
        for (int x = width / 4; x < width * 3 / 4; ++x) {
            const unsigned char* p = &data[(static_cast<std::size_t>(y) * width + x) * 4];
            // The yellow is about 255, 217, 26 in bytes. The block, about 51, 102, 230 unlit, and
            // the dark background both fail on red.
            if (p[0] > 200 && p[1] > 160 && p[2] < 90) ++inked;
        }
    stbi_image_free(data);
    EXPECT_GT(inked, 200);
    EXPECT_GT(text->glyphCount(), 0);
    // Brings the total past 1.2 seconds, beyond the animation's end. The text must then be back in
    // the pool, which keeps the object, so the pointer can still be asked about.
    RunSeconds(0.8);
    EXPECT_FALSE(ObjectPool::IsSpawned(&text->gameObject()));
}

}  // namespace
