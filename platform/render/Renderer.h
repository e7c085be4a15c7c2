#pragma once
// Draws the scene once per frame (FrameStage::Render, before the backend
// presents): every enabled camera by depth, each clearing as its flags say,
// then its opaque and blended surfaces. Only while a windowed backend's GL
// context is current; headless it does nothing. Main thread only.
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

class Camera;

// The passes a frame's GL draws are counted in. A blit (stretching a scaled
// scene, resolving its samples) counts as one draw.
enum class DrawPass { Shadow, Opaque, Transparent, Interface, Blit };
constexpr int drawPassCount = 5;
std::string_view DrawPassName(DrawPass pass);

struct RenderStats {
    int cameras = 0;
    // Every GL draw of the frame, all passes together.
    int drawCalls = 0;
    // The same, by DrawPass.
    std::array<int, drawPassCount> passDrawCalls{};
    // The last GL error code seen, 0 when none.
    unsigned glError = 0;
    // The frame (Time::frameCount) these counts are of.
    long frame = -1;

    int DrawCallsIn(DrawPass pass) const { return passDrawCalls[static_cast<std::size_t>(pass)]; }
};

class Renderer {
public:
    // Hooks RenderFrame into the frame loop and Reset into StaticReset;
    // again after a reset dropped the loop's systems.
    static void Install();
    static void RenderFrame();
    // A backend that is not headless is running and its GL context is current.
    static bool ContextCurrent();

    // Light every lit surface gets from all sides.
    static void SetAmbientLight(const glm::vec4& color);
    static glm::vec4 ambientLight();

    // What the latest frame drew: the scene's passes and the interface's.
    static const RenderStats& lastFrame();
    // Adds draws another part of the frame made (the interface) to its counts.
    static void CountDraws(DrawPass pass, int calls);

    // The scene is drawn at this share of the screen's size (0.1..1) and
    // scaled up; the interface drawn after it stays sharp.
    static void SetResolutionScale(float scale);
    static float resolutionScale();
    // Multisampled scene drawing: 0 off, 1 on (four samples).
    static void SetAntiAliasing(int level);
    static int antiAliasing();

    // The camera drawn once more, alone, at scale times the screen: RGBA rows,
    // top row first. Empty without GL or when no target of that size can be made.
    static std::vector<std::uint8_t> ShootCamera(const Camera& camera, float scale, int& width, int& height);

    // Forgets the GL side without touching GL and restores the defaults: for tests.
    static void Reset();
};

}  // namespace engine
