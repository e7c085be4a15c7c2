#pragma once
// The GL side of the renderer for one context: the two shaders, a white
// texture for untextured surfaces, and the meshes' and textures' GL copies.
// Made and used only while its context is current; dropping it makes no GL
// calls, so it can be dropped after the context is gone.
#include "platform/render/Light.h"
#include "platform/render/RenderBudget.h"
#include "platform/render/Renderer.h"
#include "platform/render/RenderQueue.h"
#include "platform/render/ShaderProgram.h"
#include "platform/render/ShadowMap.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Camera;
class GpuContext;
struct GpuMesh;
class Mesh;
class Texture;

struct FrameLights {
    glm::vec3 ambient{0.0f};
    // Directions the light travels, unit length.
    std::array<glm::vec3, Light::maxLights> directions{};
    std::array<glm::vec3, Light::maxLights> colors{};
    int count = 0;
    // The light whose shadows are drawn, -1 for none.
    int shadowLight = -1;
    ShadowSettings shadow;
};

// What a scene program is built for: -1 leaves a choice to its uniforms.
struct Shading {
    bool lit = true;
    // 1 with a picture, 0 without.
    int textured = -1;
    int lights = -1;
    // The light whose shadows are drawn, -1 for none.
    int shadowLight = -1;
    bool soft = false;
    int Key() const { return (((lit * 4 + textured + 1) * 8 + lights + 1) * 8 + shadowLight + 1) * 2 + soft; }
};

// Draw calls by DrawPass.
using DrawCounts = std::array<int, drawPassCount>;

class GlDevice {
public:
    // Null (logged) when the context is older than GL 3.3 or a shader fails.
    static std::unique_ptr<GlDevice> Create(std::uint64_t serial);
    explicit GlDevice(std::uint64_t serial);
    ~GlDevice();

    // Frees the names of meshes and textures that died since the last frame,
    // and points the scene's drawing at a target of the scaled size (with four
    // samples when anti-aliased) unless it is the whole screen without. The
    // scale is the one this device's budget draws with.
    void BeginFrame(float resolutionScale = 1.0f, int antiAliasing = 0);
    // Clears per the camera's flags within its rect, then draws the queue
    // (its shadow map first), adding its draw calls to `counts`.
    void DrawCamera(const Camera& camera, const RenderQueue& queue, const FrameLights& lights, DrawCounts& counts);
    // Stretches a scaled scene over the screen and puts the viewport back
    // over the whole screen for whoever draws next.
    void EndFrame(DrawCounts& counts);
    // Draws the camera alone at `scale` times the screen into a target of
    // its own and reads its rectangle back: RGBA rows, top row first, `size`
    // wide and high. Empty (logged) when the target cannot be made.
    std::vector<std::uint8_t> ShootCamera(const Camera& camera, const RenderQueue& queue, const FrameLights& lights,
                                          float scale, glm::ivec2& size, DrawCounts& counts);

private:
    struct Pass;

    void Clear(const Camera& camera, const glm::ivec4& pixels);
    void UseProgram(const ShaderProgram& program, const Pass& pass);
    struct SceneTarget {
        unsigned framebuffer = 0, color = 0, depth = 0;
        unsigned resolveFramebuffer = 0, resolveColor = 0;
        glm::ivec2 size{0};
        int samples = 0;
        bool complete = false;
        bool Fits(glm::ivec2 wanted, int wantedSamples) const {
            return framebuffer != 0 && size == wanted && samples == wantedSamples;
        }
        void Make(glm::ivec2 wanted, int wantedSamples);
        void Free();
    };
    // Answers the blits made.
    int PresentScene();
    // Draws the opaque surfaces' depth as the shadowing light sees them;
    // false when there is nothing to draw or the map cannot be made.
    bool DrawShadowMap(const Camera& camera, const RenderQueue& queue, const FrameLights& lights, DrawCounts& counts);
    struct ShadowTarget {
        unsigned framebuffer = 0, depth = 0;
        glm::ivec2 size{0};
        bool complete = false;
        // 16 bits a texel when `compact`, else 24.
        void Make(glm::ivec2 wanted, bool compact);
        void Free();
    };

    struct Batch {
        std::vector<const DrawItem*> items;
        // By item: 1 where the pass's shadows may fall on it.
        std::vector<char> shadowed;
    };
    // Items (those flagged in `keep` when given) grouped into batches, each
    // marked as `shadowed` says (all when not given).
    void GroupOpaque(const std::vector<DrawItem>& items, const std::vector<char>* keep = nullptr,
                     const std::vector<char>* shadowed = nullptr);
    void GroupInOrder(const std::vector<DrawItem>& items, const std::vector<char>* shadowed = nullptr);
    // A batch whose items differ in `shadowed` is drawn as its runs, in order.
    int DrawBatches(const Pass& pass);
    // The program built for the item's shading in this pass, with its
    // shadows when `shadowed`. Null when neither it nor its stand-in builds:
    // the item is not drawn.
    const ShaderProgram* ProgramFor(const Pass& pass, const DrawItem& item, bool shadowed);
    // The lit program for the pass's shadows, its choices left to the uniforms.
    const ShaderProgram* LitFor(const Pass& pass);
    // A program built the first time it is asked for, and tried only once.
    struct Fallback {
        std::unique_ptr<ShaderProgram> program;
        bool failed = false;
    };
    const ShaderProgram* General(Fallback& fallback, bool lit, bool soft);
    const ShaderProgram* DepthOnly();
    const GpuMesh* Upload(const Mesh& mesh);
    unsigned TextureName(const Texture* texture);

    std::shared_ptr<GpuContext> context_;
    Fallback lit_;
    Fallback unlit_;
    Fallback litSoft_;
    // By Shading::Key; null when it did not build.
    std::unordered_map<int, std::unique_ptr<ShaderProgram>> programs_;
    std::unique_ptr<Texture> white_;
    const ShaderProgram* current_ = nullptr;
    // The target of a camera shot while one is drawn, else 0.
    unsigned shotFramebuffer_ = 0;
    // Kept between frames so that drawing allocates nothing once warm.
    std::vector<Batch> batches_;
    std::vector<float> instanceData_;
    unsigned instanceBuffer_ = 0;
    SceneTarget scene_;
    Fallback depthOnly_;
    ShadowTarget shadow_;
    glm::mat4 shadowMatrix_{1.0f};
    // The share of the map's side the frame's shadows were drawn into.
    glm::vec2 shadowScale_{1.0f};
    std::vector<glm::vec4> receivers_;
    // This frame's reach of the shadows, when the map is fitted to it.
    ShadowReach reach_;
    bool reachKnown_ = false;
    // The GL renderer string: what kind of device this is.
    std::string renderer_;
    RenderBudget budget_;
    float sceneScale_ = 1.0f;
    bool offscreen_ = false;
};

}  // namespace engine
