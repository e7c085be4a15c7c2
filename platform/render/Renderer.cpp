/*
 * Draws each frame from a system in the Render stage: it makes sure there is a GL device for the
 * current backend, then builds a queue for each camera in depth order and hands it to the device
 * with the lights. Settings, statistics, device and queue sit in one static state, which
 * single-camera shots share with the frame. Nothing here takes a lock, so calls must not overlap,
 * and drawing needs the GL context current on the calling thread.
 */
#include "platform/render/Renderer.h"

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/GlDevice.h"
#include "platform/render/GlFunctions.h"
#include "platform/render/Light.h"
#include "platform/render/RenderQueue.h"
#include "platform/render/SparseQuad.h"

#include <algorithm>
#include <optional>

namespace engine {
namespace {

constexpr glm::vec4 defaultAmbient{0.4f, 0.4f, 0.45f, 1.0f};

struct RendererState {
    std::optional<std::uint64_t> systemId;
    bool resetRegistered = false;
    glm::vec4 ambient = defaultAmbient;
    RenderStats stats;
    // The backend whose context the device belongs to.
    const Backend* backend = nullptr;
    std::unique_ptr<GlDevice> device;
    // Keeps a failed creation from being tried again every frame.
    bool deviceFailed = false;
    // Goes up with each attempt to create a device and is left alone by Reset, so no two devices
    // get the same number.
    std::uint64_t nextSerial = 1;
    RenderQueue queue;
    float resolutionScale = 1.0f;
    int antiAliasing = 0;
};

RendererState& State() {
    static RendererState state;
    return state;
}

// A new backend means a new context: what the old one held is gone with it.
GlDevice* Device() {
    RendererState& state = State();
    if (!Renderer::ContextCurrent()) {
        state.device.reset();
        // Forgetting the backend makes the next call with a context look like a change of backend,
        // which also clears deviceFailed. Creation is then tried afresh even if the backend object
        // is the same.
        state.backend = nullptr;
        return nullptr;
    }
    const Backend* backend = Application::Instance().backend();
    if (backend != state.backend) {
        state.device.reset();
        state.deviceFailed = false;
        state.backend = backend;
    }
    if (!state.device && !state.deviceFailed) {
        state.device = GlDevice::Create(state.nextSerial++);
        state.deviceFailed = state.device == nullptr;
    }
    return state.device.get();
}

FrameLights CollectLights(const glm::vec4& ambient) {
    FrameLights lights;
    lights.ambient = glm::vec3(ambient);
    for (const Light* light : Light::allLights()) {
        // Lights beyond the limit are left out in the order allLights gives them, and such a light
        // cannot become the shadow light either.
        if (lights.count == Light::maxLights) break;
        lights.directions[lights.count] = light->transform().forward();
        lights.colors[lights.count] = glm::vec3(light->color) * light->intensity;
        // The first light that casts shadows draws them.
        if (lights.shadowLight < 0) {
            const ShadowSettings shadow = ShadowMap::SettingsFor(*light);
            if (shadow.size > 0) {
                // An index into directions and colors, so it has to be taken before count moves
                // on. A shadow size of 0 means that the light casts none, and the search goes on
                // with the next light.
                lights.shadowLight = lights.count;
                lights.shadow = shadow;
            }
        }
        ++lights.count;
    }
    return lights;
}

// The counts of the frame being drawn, started afresh when a new frame draws.
RenderStats& FrameStats() {
    RenderStats& stats = State().stats;
    if (stats.frame != Time::frameCount()) {
        // The last error outlives the fresh counts, so an error that repeats every frame is logged
        // once, until a different code turns up.
        const unsigned error = stats.glError;
        stats = RenderStats{};
        stats.glError = error;
        stats.frame = Time::frameCount();
    }
    return stats;
}

void Add(RenderStats& stats, const DrawCounts& counts) {
    for (int pass = 0; pass < drawPassCount; ++pass) {
        stats.passDrawCalls[static_cast<std::size_t>(pass)] += counts[static_cast<std::size_t>(pass)];
        stats.drawCalls += counts[static_cast<std::size_t>(pass)];
    }
}

void CheckErrors(RenderStats& stats) {
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR) return;
    if (stats.glError != error) Log::WarningF("Render", "GL error 0x{:x} while drawing", error);
    stats.glError = error;
}

}  // namespace

void Renderer::Install() {
    RendererState& state = State();
    Application& app = Application::Instance();
    // Calling Install again adds no second system while the application still has the first, so a
    // frame is not drawn twice. If the application has dropped it, it is added anew.
    if (!state.systemId || !app.HasSystem(*state.systemId))
        state.systemId = app.AddSystem(FrameStage::Render, [] { RenderFrame(); });
    if (!state.resetRegistered) {
        // Reset leaves this flag set, so the hook is registered only once.
        state.resetRegistered = true;
        StaticReset::Register([] { Reset(); });
    }
}

bool Renderer::ContextCurrent() {
    const Backend* backend = Application::Instance().backend();
    // Headless processes may have no GL library at all: never ask GL there.
    if (backend == nullptr || backend->IsHeadless()) return false;
    // Without a current context glGetString returns null.
    return glGetString(GL_VERSION) != nullptr;
}

void Renderer::RenderFrame() {
    RendererState& state = State();
    // Fetched before the device check, so that a frame without a device still starts its counts at
    // zero instead of showing those of an earlier one.
    RenderStats& stats = FrameStats();
    GlDevice* device = Device();
    if (device == nullptr) return;
    SparseQuad::RefreshAll();
    device->BeginFrame(state.resolutionScale, state.antiAliasing);
    DrawCounts counts{};
    std::vector<Camera*> cameras = Camera::allCameras();
    // Lower depths draw first; the stable sort keeps cameras of equal depth in the order they were
    // listed.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    const FrameLights lights = CollectLights(state.ambient);
    for (const Camera* camera : cameras) {
        // All cameras share one queue, so each must be drawn before the next Build overwrites it.
        // The lights are collected once and are the same for every camera.
        state.queue.Build(*camera);
        device->DrawCamera(*camera, state.queue, lights, counts);
        ++stats.cameras;
    }
    device->EndFrame(counts);
    // Added only after EndFrame, which is handed the same counts.
    Add(stats, counts);
    CheckErrors(stats);
}

std::vector<std::uint8_t> Renderer::ShootCamera(const Camera& camera, float scale, int& width, int& height) {
    // Set first, so that a call without a device reports 0 by 0 along with its empty pixels.
    width = height = 0;
    RendererState& state = State();
    GlDevice* device = Device();
    if (device == nullptr) return {};
    SparseQuad::RefreshAll();
    // Overwrites the queue the frame uses, so this must not be called while a camera is being
    // drawn. The scale passed in is used here, not the renderer's own resolution scale.
    state.queue.Build(camera);
    glm::ivec2 size{0};
    DrawCounts counts{};
    std::vector<std::uint8_t> rgba =
        device->ShootCamera(camera, state.queue, CollectLights(state.ambient), scale, size, counts);
    Add(FrameStats(), counts);
    width = size.x;
    height = size.y;
    return rgba;
}

void Renderer::SetAmbientLight(const glm::vec4& color) { State().ambient = color; }

glm::vec4 Renderer::ambientLight() { return State().ambient; }

const RenderStats& Renderer::lastFrame() { return State().stats; }

void Renderer::CountDraws(DrawPass pass, int calls) {
    // Going through FrameStats lets a call that comes before the frame's first drawing start the
    // new counts itself, so they are not wiped later in that frame.
    RenderStats& stats = FrameStats();
    stats.passDrawCalls[static_cast<std::size_t>(pass)] += calls;
    stats.drawCalls += calls;
}

std::string_view DrawPassName(DrawPass pass) {
    // Indexed by the pass's value, so the names must stay in the order of DrawPass.
    constexpr std::array<std::string_view, drawPassCount> names{"shadow", "opaque", "transparent", "interface",
                                                                "blit"};
    return names[static_cast<std::size_t>(pass)];
}

void Renderer::SetResolutionScale(float scale) { State().resolutionScale = std::clamp(scale, 0.1f, 1.0f); }

float Renderer::resolutionScale() { return State().resolutionScale; }

// Only off and on exist: a level of 4 becomes 1.
void Renderer::SetAntiAliasing(int level) { State().antiAliasing = std::clamp(level, 0, 1); }

int Renderer::antiAliasing() { return State().antiAliasing; }

// Puts settings and counts back to their defaults and drops the device; the next frame with a
// context creates a new one. The installed system stays, so Install need not be called again for
// drawing to go on.
void Renderer::Reset() {
    RendererState& state = State();
    state.device.reset();
    state.deviceFailed = false;
    state.backend = nullptr;
    state.ambient = defaultAmbient;
    state.stats = {};
    state.resolutionScale = 1.0f;
    state.antiAliasing = 0;
}

}  // namespace engine
