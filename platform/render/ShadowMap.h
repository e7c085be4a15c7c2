#pragma once
// How the directional light's shadow map is laid out: its size from the
// light's settings, and the light's view that covers what the camera looks
// at. Pure maths; the GL side draws and samples the map.
#include "platform/render/Light.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace engine {

struct ShadowSettings {
    // Texels along a side; 0 when the light casts none.
    int size = 0;
    // Filtered over neighbouring texels for soft edges.
    bool soft = false;
    float strength = 1.0f;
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
};

}  // namespace engine
