/*
 * Runs the application's frame loop over a small scene to check what the renderer does without a
 * GL context, and checks that a static reset brings back the ambient light. The fixture resets the
 * statics around each test, so what one test installs does not reach the next.
 */
#include "RenderTestKit.h"

#include "platform/engine/Application.h"
#include "platform/engine/Backend.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"

using engine::Application;
using engine::Renderer;

namespace {

class RendererTest : public rendertest::RenderTest {};

class HeadlessStub : public engine::Backend {
public:
    double NextFrameDelta() override { return 1.0 / 60.0; }
    bool IsHeadless() const override { return true; }
};

// Gives the renderer a camera and a mesh, so that zero counts cannot come from an empty scene.
void BuildScene() {
    rendertest::Spawn("Camera", {0, 0, -5})->AddComponent<engine::Camera>();
    rendertest::Spawn("Cube")->AddComponent<engine::MeshRenderer>(engine::Mesh::CreateCube());
}

// Without GL the same system runs every frame and draws nothing.
TEST_F(RendererTest, WithoutGlFramesRunAndNothingIsDrawn) {
    BuildScene();
    Renderer::Install();
    // Installing twice must leave the frames running.
    Renderer::Install();
    for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(Application::Instance().RunFrame());
    EXPECT_FALSE(Renderer::ContextCurrent());
    // The first frames ran with no backend set here; these run with a headless one.
    Application::Instance().SetBackend(std::make_unique<HeadlessStub>());
    for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(Application::Instance().RunFrame());
    EXPECT_FALSE(Renderer::ContextCurrent());
    EXPECT_EQ(Renderer::lastFrame().cameras, 0);
    EXPECT_EQ(Renderer::lastFrame().drawCalls, 0);
}

TEST_F(RendererTest, ResetRestoresTheAmbientLight) {
    const glm::vec4 original = Renderer::ambientLight();
    Renderer::SetAmbientLight({1, 0, 0, 1});
    EXPECT_EQ(Renderer::ambientLight(), glm::vec4(1, 0, 0, 1));
    Renderer::Install();
    engine::StaticReset::ResetAll();
    EXPECT_EQ(Renderer::ambientLight(), original);
}

}  // namespace
