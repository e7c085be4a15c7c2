#pragma once
// How the directional light's shadow map is laid out: its size from the
// light's settings, and the light's view that covers what the camera looks
// at. Pure maths; the GL side draws and samples the map.
#include "platform/render/Light.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <vector>

namespace engine {

class Camera;
struct DrawItem;

struct ShadowSettings {
    // Texels along a side; 0 when the light casts none.
    int size = 0;
    // Filtered over neighbouring texels for soft edges.
    bool soft = false;
    float strength = 1.0f;
};

// A light's view fitted to what it must shadow, and the corner of the map it
// fills: `texels` wide and high from the map's origin.
struct ShadowView {
    glm::mat4 viewProjection{1.0f};
    glm::ivec2 texels{0};
};

// An item's box in the map's clip space, where the light travels along +z:
// its corners, its edges' directions, and the bounds of the corners.
struct ShadowBox {
    std::array<glm::vec3, 8> corners{};
    std::array<glm::vec3, 3> edges{};
    glm::vec3 low{0.0f}, high{0.0f};
};

// Per item of a camera's queue: whether a shadow can fall on it (a lit
// surface the camera sees and the map covers, within reach of a caster) and,
// for the opaque ones, whether it can cast one onto such a surface.
struct ShadowReach {
    std::vector<char> opaqueShadowed;
    std::vector<char> transparentShadowed;
    std::vector<char> casts;
    // Kept between frames so that finding the reach allocates nothing once warm.
    std::vector<ShadowBox> casterBoxes;
    std::vector<char> castable;
};

struct ShadowMap {
    // Side used when the light leaves the size to the quality settings.
    static constexpr int defaultSize = 1024;

    static ShadowSettings SettingsFor(const Light& light);
    static int SizeFor(ShadowResolution resolution);
    // World to the map's clip space: an orthographic view along `direction`
    // of a cube of half side `radius` round `focus`, moved in whole texels so
    // that edges do not crawl as the camera moves.
    static glm::mat4 LightViewProjection(const glm::vec3& direction, const glm::vec3& focus, float radius, int size);

    // Adds, for the lit items that fall both in the camera's view and in the
    // map's cover (what a shadow can be seen on), the corners of a box round
    // each as world spheres (centre, radius 0).
    static void AddReceivers(const glm::mat4& view, const glm::mat4& cover, const std::vector<DrawItem>& items,
                             std::vector<glm::vec4>& receivers);
    // What AddReceivers finds, kept to the surfaces a shadow can fall on: a
    // caster's box, swept away from the light and grown by the filter's
    // reach in texels, must meet the surface's box. A surface meets its own
    // unless its mesh is SelfShadowFree. Their corners go to `receivers`.
    static void FindReach(const glm::mat4& view, const glm::mat4& cover, int size, const std::vector<DrawItem>& opaque,
                          const std::vector<DrawItem>& transparent, ShadowReach& reach,
                          std::vector<glm::vec4>& receivers);
    // The part of LightViewProjection's map that holds `receivers`, on the
    // same texels: a shadow drawn into it looks as one drawn into the whole
    // map, for a fraction of the texels. No texels without receivers.
    // The target a fitted view of `texels` is drawn into, given the one held
    // (`current`, 0 for none) and the map's whole side: kept while it holds
    // the view and is not much larger, so that it is not made again as the
    // view moves; else the view grown to whole steps, at most the whole map.
    static glm::ivec2 TargetFor(glm::ivec2 texels, glm::ivec2 current, int size);
    static ShadowView FitView(const glm::vec3& direction, const glm::vec3& focus, float radius, int size,
                              const std::vector<glm::vec4>& receivers);
};

}  // namespace engine
