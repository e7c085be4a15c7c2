// Draws real frames into an offscreen GL context (Mesa's surfaceless EGL) and
// reads the pixels back. Skipped where no such context can be made.
#include "RenderTestKit.h"
#include "tests/support/TestFolder.h"

#include "platform/engine/Application.h"
#include "platform/engine/Backend.h"
#include "platform/render/Camera.h"
#include "platform/render/GlFunctionsLoader.h"
#include "platform/render/GraphicsInfo.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderBudget.h"
#include "platform/render/Renderer.h"
#include "platform/render/ScreenCapture.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/UiBatch.h"
#include "platform/render/UiDrawList.h"

#include <dlfcn.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

using engine::Material;
using engine::Mesh;
using engine::MeshRenderer;
using engine::Renderer;
using rendertest::Spawn;

namespace {

// Width and height in pixels of the surface and the screen, which puts the centre at pixel 32.
constexpr int side = 64;

// The software driver's worker threads would live on to the leak check at
// exit, which stops every thread to scan it; drawing on this thread alone
// gives the same pictures and leaves it only the program's own threads.
[[maybe_unused]] const bool driverOnOneThread = [] { return setenv("LP_NUM_THREADS", "0", 0) == 0; }();

// Owns one GL context with its pixel buffer surface. Create hands out an object only once Open has
// succeeded; after a failure the destructor releases whatever had been made by then.
class EglContext {
public:
    static std::unique_ptr<EglContext> Create() {
        // Without the library the loader would end the process on first use.
        if (dlopen("libEGL.so.1", RTLD_LAZY) == nullptr) return nullptr;
        // Asked without a display, since this is an extension of the EGL client itself and no
        // display is open yet.
        if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) return nullptr;
        auto made = std::make_unique<EglContext>();
        if (!made->Open()) return nullptr;
        // Open has left the new context current, which loading the GL functions relies on.
        engine::LoadGlFunctions();
        return made;
    }
    // Another context's teardown may have left none current.
    bool MakeCurrent() const { return eglMakeCurrent(display, surface, surface, context); }
    ~EglContext() {
        if (display == EGL_NO_DISPLAY) return;
        // The context is unbound first, because EGL puts off destroying a context or surface for
        // as long as it is current.
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
        if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
        // The display is one per process, shared by every context: never terminated here.
    }

private:
    // Each step stores its handle in a field before the next is tried, so a return of false at any
    // point leaves the destructor enough to clean up.
    bool Open() {
        display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return false;
        // EGL creates OpenGL ES contexts unless told otherwise, so desktop GL is bound before the
        // context is made.
        if (!eglBindAPI(EGL_OPENGL_API)) return false;
        const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                           EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                           EGL_DEPTH_SIZE, 24, EGL_NONE};
        EGLConfig config;
        EGLint count = 0;
        // The call can succeed and still match nothing, so the count is checked as well.
        if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count == 0) return false;
        const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                            EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                            EGL_NONE};
        context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
        const EGLint surfaceAttributes[] = {EGL_WIDTH, side, EGL_HEIGHT, side, EGL_NONE};
        // Without a context the surface stays EGL_NO_SURFACE, and the return below reports both
        // failures with one test.
        if (context != EGL_NO_CONTEXT) surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
        return surface != EGL_NO_SURFACE && eglMakeCurrent(display, surface, surface, context);
    }

    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
};

// A windowed backend as far as the renderer can tell.
class EglBackend : public engine::Backend {
public:
    explicit EglBackend(std::unique_ptr<EglContext> context) : context_(std::move(context)) {}
    bool Init() override {
        // The screen takes the size of the pixel buffer, so screen coordinates and captured pixels
        // agree one to one.
        engine::Screen::SetSize(side, side);
        return context_->MakeCurrent();
    }
    // A fixed step instead of a clock keeps frames the same from run to run.
    double NextFrameDelta() override { return 1.0 / 60.0; }
    // Dropping the context destroys it and its surface. Init uses the pointer, so it must not be
    // called after this.
    void Shutdown() override { context_.reset(); }
    bool IsHeadless() const override { return false; }

private:
    std::unique_ptr<EglContext> context_;
};

// Fully saturated colours, so a mix or a wrong surface shows up plainly in the channels.
const glm::vec4 red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1}, white{1, 1, 1, 1}, black{0, 0, 0, 1};

class GlRenderTest : public rendertest::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // The skip returns from SetUp at once and the test body does not run, so camera staying
        // null does no harm.
        if (!UseNewContext()) GTEST_SKIP() << "no offscreen GL context here";
        Renderer::Install();
        // Stands 5 units back from the origin looking along +Z, so a smaller z is nearer to the
        // viewer.
        camera = Spawn("Camera", {0, 0, -5})->AddComponent<engine::Camera>();
        camera->backgroundColor = blue;
    }

    // Also called in the middle of a test to swap contexts. The new context is made while the old
    // backend is still installed, so when none can be made the old one stays in place.
    bool UseNewContext() {
        std::unique_ptr<EglContext> context = EglContext::Create();
        if (!context) return false;
        engine::Application::Instance().SetBackend(std::make_unique<EglBackend>(std::move(context)));
        return true;
    }

    // Every call makes a material of its own, so objects added this way do not share one even in
    // the same colour. An alpha below 1 marks the material as transparent.
    MeshRenderer* Add(const std::shared_ptr<Mesh>& mesh, const glm::vec3& position, const glm::vec4& color,
                      bool lit = false) {
        auto material = Material::Create(color, lit);
        material->transparent = color.a < 1.0f;
        return Spawn("Surface", position)->AddComponent<MeshRenderer>(mesh, material);
    }

    // Draws a frame and reads it back, bottom row first.
    std::shared_ptr<engine::Texture> Frame() {
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(engine::Application::Instance().RunFrame());
        EXPECT_EQ(Renderer::lastFrame().glError, 0u);
        auto picture = engine::ScreenCapture::CaptureTexture();
        EXPECT_NE(picture, nullptr);
        // A missing picture has been recorded as a failure above; the substitute texture lets the
        // caller read pixels without meeting a null pointer.
        return picture ? picture : std::make_shared<engine::Texture>(side, side);
    }

    // The component belongs to its game object; this is a plain pointer to it.
    engine::Camera* camera = nullptr;
};

::testing::AssertionResult Looks(const glm::vec4& actual, const glm::vec4& expected) {
    // Compares red, green and blue and leaves alpha out. The tolerance of 0.02 is about 5 steps of
    // an 8-bit channel, room for rounding in blending and lighting.
    if (glm::all(glm::lessThanEqual(glm::abs(glm::vec3(actual) - glm::vec3(expected)), glm::vec3(0.02f))))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rgb (" << actual.r << ", " << actual.g << ", " << actual.b
                                         << ") instead of (" << expected.r << ", " << expected.g << ", "
                                         << expected.b << ")";
}

TEST_F(GlRenderTest, CubeCoversTheCentreOverTheBackground) {
    Add(Mesh::CreateCube(), glm::vec3(0.0f), red);
    const auto frame = Frame();
    EXPECT_TRUE(Looks(frame->GetPixel(32, 32), red));
    // Two opposite corners, so a cube that is too large or shifted along the diagonal is noticed.
    EXPECT_TRUE(Looks(frame->GetPixel(2, 2), blue));
    EXPECT_TRUE(Looks(frame->GetPixel(61, 61), blue));
    EXPECT_EQ(Renderer::lastFrame().cameras, 1);
    EXPECT_EQ(Renderer::lastFrame().drawCalls, 1);
}

TEST_F(GlRenderTest, NearerSurfaceHidesTheFartherOne) {
    // The nearer cube, 3 units away against 7, is added first: painting in the order of adding
    // without regard to depth would leave red on top.
    Add(Mesh::CreateCube(), {0, 0, -2}, green);
    Add(Mesh::CreateCube(), {0, 0, 2}, red);
    EXPECT_TRUE(Looks(Frame()->GetPixel(32, 32), green));
}

TEST_F(GlRenderTest, BlendedSurfaceMixesWithWhatIsBehindIt) {
    Add(Mesh::CreateCube(), glm::vec3(0.0f), red);
    // Half of the green and half of the red behind it give (0.5, 0.5, 0). The quad at z -1 lies in
    // front of the cube's near face at z -0.5.
    Add(Mesh::CreateQuad(), {0, 0, -1}, {0, 1, 0, 0.5f});
    EXPECT_TRUE(Looks(Frame()->GetPixel(32, 32), {0.5f, 0.5f, 0, 1}));
}

TEST_F(GlRenderTest, LitFacesFollowTheLightsAngleAndTheAmbient) {
    // The expected grey is the ambient 0.2 plus the intensity times the cosine of the yaw, held to
    // the range 0 to 1. At 60 degrees that is 0.2 + 0.5 = 0.7; straight on it is 1.2, which shows
    // as 1; from behind the light adds nothing.
    struct Case {
        const char* name;
        bool withLight;
        float yaw;
        float intensity;
        float expected;
    };
    const Case cases[] = {
        {"ambientOnly", false, 0, 1, 0.2f},
        {"towardsTheFace", true, 0, 1, 1.0f},
        {"fromBehind", true, 180, 1, 0.2f},
        {"atSixtyDegrees", true, 60, 1, 0.7f},
        {"halfIntensity", true, 0, 0.5f, 0.7f},
    };
    Renderer::SetAmbientLight({0.2f, 0.2f, 0.2f, 1});
    Add(Mesh::CreateCube(), glm::vec3(0.0f), white, true);
    engine::GameObject* sun = Spawn("Sun");
    auto* light = sun->AddComponent<engine::Light>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One light serves all cases, so each row sets its enabled state, intensity and angle
        // anew.
        light->SetEnabled(c.withLight);
        light->intensity = c.intensity;
        sun->transform().SetEulerAngles({0, c.yaw, 0});
        const float v = c.expected;
        EXPECT_TRUE(Looks(Frame()->GetPixel(32, 32), {v, v, v, 1}));
    }
}

TEST_F(GlRenderTest, FacesTurnedAwayAreCulledButSpritesShowBothSides) {
    MeshRenderer* quad = Add(Mesh::CreateQuad(), glm::vec3(0.0f), red);
    EXPECT_TRUE(Looks(Frame()->GetPixel(32, 32), red));
    quad->transform().SetEulerAngles({0, 180, 0});
    EXPECT_TRUE(Looks(Frame()->GetPixel(32, 32), blue));
    // A mirroring scale keeps the front in front.
    quad->transform().SetEulerAngles({0, 0, 0});
    // A negative scale reverses the winding of the triangles, so culling has to allow for it or
    // the quad would vanish.
    quad->transform().SetLocalScale({-1, 1, 1});
    EXPECT_TRUE(Looks(Frame()->GetPixel(32, 32), red));
    // The quad is in the same place as the sprite and would compete with it for the centre pixel.
    quad->SetEnabled(false);

    auto* sprite = Spawn("Sprite")->AddComponent<engine::SpriteRenderer>();
    sprite->color = green;
    // Turned just as the quad was when it disappeared, yet the sprite must still show.
    sprite->transform().SetEulerAngles({0, 180, 0});
    EXPECT_TRUE(Looks(Frame()->GetPixel(32, 32), green));
}

TEST_F(GlRenderTest, TextureBottomLeftPixelShowsBottomLeft) {
    auto texture = std::make_shared<engine::Texture>(2, 2);
    // Without blending between neighbouring pixels each quarter of the quad has one exact colour.
    texture->filterMode = engine::FilterMode::Point;
    texture->SetPixel(0, 0, red);
    texture->SetPixel(1, 0, green);
    texture->SetPixel(0, 1, blue);
    texture->SetPixel(1, 1, white);
    // Black occurs nowhere in the texture, so the background cannot pass for the blue pixel.
    camera->backgroundColor = black;
    MeshRenderer* quad = Add(Mesh::CreateQuad(), glm::vec3(0.0f), white);
    quad->material().mainTexture = texture;
    // Enlarged so that pixels 22 and 42, 10 to either side of the centre, fall into different
    // quarters of the quad.
    quad->transform().SetLocalScale({4, 4, 1});
    const auto frame = Frame();
    EXPECT_TRUE(Looks(frame->GetPixel(22, 22), red));
    EXPECT_TRUE(Looks(frame->GetPixel(42, 22), green));
    EXPECT_TRUE(Looks(frame->GetPixel(22, 42), blue));
    EXPECT_TRUE(Looks(frame->GetPixel(42, 42), white));
    // The same picture after an edit: the GL copy follows.
    texture->SetPixel(0, 0, green);
    EXPECT_TRUE(Looks(Frame()->GetPixel(22, 22), green));
}

TEST_F(GlRenderTest, CapturedPngIsOpaqueAndTopRowFirst) {
    Add(Mesh::CreateCube(), {0, 1.2f, 0}, red);
    ASSERT_TRUE(engine::Application::Instance().RunFrame());
    const TestFolder folder("gl-render");
    const std::string path = folder.File("capture.png");
    ASSERT_TRUE(engine::ScreenCapture::CapturePng(path));
    int width = 0, height = 0, channels = 0;
    // The last argument asks for four channels whatever the file holds, so the pixel stride below
    // is 4. Rows come top first, unlike those of a captured texture.
    stbi_uc* png = stbi_load(path.c_str(), &width, &height, &channels, 4);
    ASSERT_NE(png, nullptr);
    ASSERT_EQ(width, side);
    ASSERT_EQ(height, side);
    const auto at = [&](int x, int row) {
        const stbi_uc* p = png + (row * side + x) * 4;
        return glm::vec4(p[0], p[1], p[2], p[3]) / 255.0f;
    };
    // The cube sits above the middle of the screen, so near the top of the file.
    EXPECT_TRUE(Looks(at(32, 16), red));
    EXPECT_TRUE(Looks(at(32, 48), blue));
    EXPECT_EQ(at(32, 16).a, 1.0f);
    // The buffer comes from stb_image and has to be given back through it.
    stbi_image_free(png);
}

TEST_F(GlRenderTest, CamerasDrawByDepthInsideTheirRects) {
    // The fixture's camera would otherwise draw too and be counted.
    camera->SetEnabled(false);
    auto* overlay = Spawn("Overlay", {0, 0, -5})->AddComponent<engine::Camera>();
    overlay->depth = 1;
    // The right half of the window, from pixel 32 on.
    overlay->rect = {0.5f, 0, 0.5f, 1};
    overlay->backgroundColor = green;
    // Made after the overlay, yet drawn first for its lower depth.
    auto* base = Spawn("Base", {0, 0, -5})->AddComponent<engine::Camera>();
    base->backgroundColor = red;
    const auto frame = Frame();
    EXPECT_TRUE(Looks(frame->GetPixel(16, 5), red));
    // Both cameras cover this pixel. If the base drew last, its background would have painted over
    // the green.
    EXPECT_TRUE(Looks(frame->GetPixel(48, 5), green));
    EXPECT_EQ(Renderer::lastFrame().cameras, 2);
}

TEST_F(GlRenderTest, MeshEditsReachTheScreenAndBadMeshesAreSkipped) {
    auto mesh = Mesh::CreateCube();
    Add(mesh, glm::vec3(0.0f), red);
    // Four pixels right of the centre: inside the full cube, but outside the one shrunk to a tenth
    // below.
    EXPECT_TRUE(Looks(Frame()->GetPixel(36, 32), red));
    std::vector<glm::vec3> small = mesh->positions();
    for (glm::vec3& p : small) p *= 0.1f;
    // The number of vertices stays the same, so the mesh's indices still fit.
    mesh->SetVertices(small, mesh->normals(), mesh->uvs());
    auto frame = Frame();
    EXPECT_TRUE(Looks(frame->GetPixel(32, 32), red));
    EXPECT_TRUE(Looks(frame->GetPixel(36, 32), blue));

    rendertest::LogCapture log;
    // Index 99 points past the cube's vertices. The mesh has to be left out with a line in the
    // log, and the rest of the frame still drawn, hence the blue centre.
    mesh->SetIndices({0, 1, 99});
    EXPECT_TRUE(Looks(Frame()->GetPixel(32, 32), blue));
    EXPECT_EQ(Renderer::lastFrame().drawCalls, 0);
    EXPECT_TRUE(log.Contains("not drawn"));
}

TEST_F(GlRenderTest, ANewContextGetsEverythingUploadedAgain) {
    auto cube = Mesh::CreateCube();
    Add(cube, glm::vec3(0.0f), red);
    EXPECT_TRUE(Looks(Frame()->GetPixel(32, 32), red));
    // The mesh object is the same, but buffers and programs made in the old context do not exist
    // in the new one, so drawing works only if they are made again.
    ASSERT_TRUE(UseNewContext());
    EXPECT_TRUE(Looks(Frame()->GetPixel(32, 32), red));
    EXPECT_TRUE(Looks(Frame()->GetPixel(2, 2), blue));
}

}  // namespace

namespace {

TEST_F(GlRenderTest, AScaledAndSmoothedSceneStillFillsTheScreen) {
    Add(Mesh::CreateCube(), glm::vec3(0.0f), red);
    struct Case {
        float scale;
        int antiAliasing;
    };
    // Covers scaling alone, scaling with smoothing, and smoothing alone.
    for (const Case& c : {Case{0.5f, 0}, Case{0.7f, 1}, Case{1.0f, 1}}) {
        Renderer::SetResolutionScale(c.scale);
        Renderer::SetAntiAliasing(c.antiAliasing);
        const auto frame = Frame();
        EXPECT_TRUE(Looks(frame->GetPixel(32, 32), red)) << c.scale << " " << c.antiAliasing;
        EXPECT_TRUE(Looks(frame->GetPixel(2, 2), blue)) << c.scale << " " << c.antiAliasing;
        // A half-size scene copied without stretching would cover just the lower left 32 by 32
        // pixels and miss this one.
        EXPECT_TRUE(Looks(frame->GetPixel(61, 61), blue)) << c.scale << " " << c.antiAliasing;
    }
}

TEST_F(GlRenderTest, CopiesOfAMeshShareOneDrawCall) {
    const auto mesh = Mesh::CreateCube();
    const auto material = Material::Create(green, false);
    // Spawned directly instead of through Add, which would give each copy a separate material;
    // sharing both mesh and material is what allows a single call.
    for (float x : {-1.2f, 0.0f, 1.2f}) Spawn("Copy", {x, 0.0f, 0.0f})->AddComponent<MeshRenderer>(mesh, material);
    const auto frame = Frame();
    EXPECT_TRUE(Looks(frame->GetPixel(32, 32), green));
    EXPECT_EQ(Renderer::lastFrame().drawCalls, 1);
}

}  // namespace

namespace {

// A wide floor fits a wide map, drawn into a target that is not square: the
// shadow must land where the light puts it on either axis, hard or soft.
TEST_F(GlRenderTest, ACastersShadowFallsWhereTheLightPutsItOnAWideFloor) {
    Renderer::SetAmbientLight({0.2f, 0.2f, 0.2f, 1});
    MeshRenderer* floor = Add(Mesh::CreateCube(), {0, 0, 2}, white, true);
    // The cube becomes a slab 0.2 thick around z 2, so the face towards the camera lies at z 1.9.
    // That is the plane the points below are on.
    floor->transform().SetLocalScale({8.0f, 3.0f, 0.2f});
    Add(Mesh::CreateCube(), {-1.5f, 0, 0}, white, true)->transform().SetLocalScale(glm::vec3(0.8f));
    engine::Light* sun = Spawn("Sun")->AddComponent<engine::Light>();
    // Along +Z turned 25 degrees towards +X: the shadow falls 1.9 tan 25 to the right of the caster.
    sun->transform().SetEulerAngles({0, 25, 0});
    sun->shadowResolution = engine::ShadowResolution::Low;
    // The tangent of 25 degrees is about 0.466, so the shadow's centre moves 0.886 to the right,
    // to x -0.614. From there the camera sees it past the caster.
    const glm::vec3 shadowed{-1.5f + 1.9f * std::tan(glm::radians(25.0f)), 0.0f, 1.9f};
    const glm::vec3 open{1.5f, 0.0f, 1.9f}, beside{-1.5f + 1.9f * std::tan(glm::radians(25.0f)), 1.0f, 1.9f};
    for (const engine::LightShadows kind : {engine::LightShadows::Hard, engine::LightShadows::Soft}) {
        SCOPED_TRACE(kind == engine::LightShadows::Hard ? "hard" : "soft");
        sun->shadows = kind;
        const auto frame = Frame();
        // Finds the pixel a world point falls on. Screen points and the captured frame both count
        // rows from the bottom, so no flip is needed.
        const auto at = [&](const glm::vec3& world) {
            const glm::vec3 p = camera->WorldToScreenPoint(world);
            return frame->GetPixel(static_cast<int>(p.x), static_cast<int>(p.y));
        };
        // In shadow the ambient 0.2 is left. Lit, the floor gets 0.2 plus cos 25, about 1.1, which
        // shows as 1; the limits leave room on both sides.
        EXPECT_LT(at(shadowed).r, 0.3f);
        EXPECT_GT(at(open).r, 0.9f);
        // Above the caster's shadow, which is 0.8 high: lit.
        EXPECT_GT(at(beside).r, 0.9f);
    }
}

// Lights add up, and a shadow holds back only the light that casts it, here
// the second of three, hard or soft.
TEST_F(GlRenderTest, AShadowDimsOnlyTheLightThatCastsItAmongSeveral) {
    Renderer::SetAmbientLight({0.1f, 0.1f, 0.1f, 1});
    MeshRenderer* floor = Add(Mesh::CreateCube(), {0, 0, 2}, white, true);
    floor->transform().SetLocalScale({8.0f, 3.0f, 0.2f});
    Add(Mesh::CreateCube(), {-1.5f, 0, 0}, white, true)->transform().SetLocalScale(glm::vec3(0.8f));
    // All three lights share one direction, so they differ in intensity and shadow alone and their
    // sum is easy to work out.
    const auto shine = [](float intensity, engine::LightShadows shadows) {
        engine::Light* light = Spawn("Light")->AddComponent<engine::Light>();
        light->transform().SetEulerAngles({0, 25, 0});
        light->intensity = intensity;
        light->shadows = shadows;
        light->shadowResolution = engine::ShadowResolution::Low;
        return light;
    };
    // The share of light the floor receives at 25 degrees, about 0.906.
    const float facing = std::cos(glm::radians(25.0f));
    shine(0.2f, engine::LightShadows::None);
    engine::Light* caster = shine(0.4f, engine::LightShadows::Hard);
    shine(0.1f, engine::LightShadows::None);
    const glm::vec3 shadowed{-1.5f + 1.9f * std::tan(glm::radians(25.0f)), 0.0f, 1.9f}, open{1.5f, 0.0f, 1.9f};
    for (const engine::LightShadows kind : {engine::LightShadows::Hard, engine::LightShadows::Soft}) {
        SCOPED_TRACE(kind == engine::LightShadows::Hard ? "hard" : "soft");
        caster->shadows = kind;
        const auto frame = Frame();
        const auto at = [&](const glm::vec3& world) {
            const glm::vec3 p = camera->WorldToScreenPoint(world);
            return frame->GetPixel(static_cast<int>(p.x), static_cast<int>(p.y));
        };
        // The open floor gets 0.1 + 0.7 * 0.906 = 0.73, the shadow 0.1 + 0.3 * 0.906 = 0.37, the
        // 0.3 being the two lights without shadows. Both stay below 1, so no clamping hides a
        // wrong sum.
        const float openGrey = 0.1f + 0.7f * facing, shadowedGrey = 0.1f + 0.3f * facing;
        EXPECT_TRUE(Looks(at(open), {openGrey, openGrey, openGrey, 1}));
        EXPECT_TRUE(Looks(at(shadowed), {shadowedGrey, shadowedGrey, shadowedGrey, 1}));
    }
}

// The counter the benchmark and the overlay read: every pass's draws, the
// shadow map's and the interface's among them.
TEST_F(GlRenderTest, TheFramesDrawCountHoldsTheShadowAndInterfacePasses) {
    using engine::DrawPass;
    // Round, so that it may shadow itself: the map is drawn.
    Add(Mesh::CreateSphere(), glm::vec3(0.0f), red, true);
    engine::Light* sun = Spawn("Sun")->AddComponent<engine::Light>();
    sun->transform().SetEulerAngles({50, -30, 0});
    sun->shadows = engine::LightShadows::Hard;
    sun->shadowResolution = engine::ShadowResolution::Low;
    // Two textures: two interface batches.
    const auto texture = std::make_shared<engine::Texture>(1, 1);
    // The system added below holds a reference to this list, so it must outlive every frame run
    // here.
    engine::UiDrawList list;
    // An 8 by 8 square. Both squares stay near the edge and away from pixel (32, 32), which is
    // compared further down.
    const auto quad = [](float x) {
        using engine::UiVertex;
        return engine::UiDrawList::Quad{UiVertex{{x, 0}}, UiVertex{{x, 8}}, UiVertex{{x + 8, 8}}, UiVertex{{x + 8, 0}}};
    };
    list.AddQuad(nullptr, quad(0), nullptr);
    list.AddQuad(texture.get(), quad(20), nullptr);
    engine::Application::Instance().AddSystem(engine::FrameStage::Render,
                                              [&list] { engine::UiBatch::Draw(list, side, side); });
    // A scale below 1 brings the blit pass into play where the scene is drawn at reduced size
    // first.
    Renderer::SetResolutionScale(0.5f);
    const auto frame = Frame();
    // Kept as a copy, since the frames below replace the renderer's own figures.
    const engine::RenderStats drawn = Renderer::lastFrame();
    const bool software = engine::RenderBudget::IsSoftware(engine::GraphicsInfo::Name());
    EXPECT_EQ(drawn.DrawCallsIn(DrawPass::Shadow), 1);
    EXPECT_EQ(drawn.DrawCallsIn(DrawPass::Opaque), 1);
    EXPECT_EQ(drawn.DrawCallsIn(DrawPass::Transparent), 0);
    EXPECT_EQ(drawn.DrawCallsIn(DrawPass::Interface), 2);
    // A scaled scene is stretched over the window; software draws it there at full size.
    EXPECT_EQ(drawn.DrawCallsIn(DrawPass::Blit), software ? 0 : 1);
    // One shadow, one opaque and two interface draws make 4; the blit makes it 5 where there is
    // one.
    EXPECT_EQ(drawn.drawCalls, 4 + drawn.DrawCallsIn(DrawPass::Blit));
    // The next frame counts afresh.
    const glm::vec4 hard = Frame()->GetPixel(32, 32);
    EXPECT_EQ(Renderer::lastFrame().drawCalls, drawn.drawCalls);
    // Soft shadows draw with a program of their own, made when first needed.
    sun->shadows = engine::LightShadows::Soft;
    // The centre of the sphere faces the light, so hard and soft shadows must both leave it lit
    // alike.
    EXPECT_TRUE(Looks(Frame()->GetPixel(32, 32), hard));
    EXPECT_EQ(Renderer::lastFrame().DrawCallsIn(DrawPass::Shadow), 1);
}

}  // namespace

namespace {

// A box alone can shadow nothing, itself included: software GL draws no map
// and the box looks as it does without shadows. Once a box above it can shadow
// it, the map is drawn again.
TEST_F(GlRenderTest, WhatNoCasterReachesIsDrawnAsWithoutShadows) {
    using engine::DrawPass;
    // The draw counts below hold for software GL, where the shadow map is left out when nothing
    // can receive a shadow.
    if (!engine::RenderBudget::IsSoftware(engine::GraphicsInfo::Name())) GTEST_SKIP() << "software GL only";
    Renderer::SetAmbientLight({0.2f, 0.2f, 0.2f, 1});
    MeshRenderer* floor = Add(Mesh::CreateCube(), {0, 0, 2}, white, true);
    floor->transform().SetLocalScale({8.0f, 3.0f, 0.2f});
    engine::Light* sun = Spawn("Sun")->AddComponent<engine::Light>();
    sun->transform().SetEulerAngles({0, 25, 0});
    sun->shadowResolution = engine::ShadowResolution::Low;
    sun->shadows = engine::LightShadows::None;
    // The reference picture, taken with shadows off and everything else as in the next frame.
    const glm::vec4 plain = Frame()->GetPixel(32, 32);
    sun->shadows = engine::LightShadows::Hard;
    // Compared exactly, without the tolerance of Looks: turning shadows on must not change the
    // pixel at all.
    EXPECT_EQ(Frame()->GetPixel(32, 32), plain);
    EXPECT_EQ(Renderer::lastFrame().DrawCallsIn(DrawPass::Shadow), 0);
    EXPECT_EQ(Renderer::lastFrame().DrawCallsIn(DrawPass::Opaque), 1);
    // This cube stands between the light and the floor, so now there is a shadow to cast.
    Add(Mesh::CreateCube(), {-1.5f, 0, 0}, white, true)->transform().SetLocalScale(glm::vec3(0.8f));
    // Run for its draw counts; the picture is not needed.
    Frame();
    // The caster alone into the map; the floor apart from the unshadowed caster in the main pass.
    EXPECT_EQ(Renderer::lastFrame().DrawCallsIn(DrawPass::Shadow), 1);
    EXPECT_EQ(Renderer::lastFrame().DrawCallsIn(DrawPass::Opaque), 2);
}

}  // namespace
