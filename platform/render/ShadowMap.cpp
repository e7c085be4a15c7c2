#include "platform/render/ShadowMap.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

int ShadowMap::SizeFor(ShadowResolution resolution) {
    switch (resolution) {
    case ShadowResolution::Low: return 512;
    case ShadowResolution::Medium: return 1024;
    case ShadowResolution::High: return 2048;
    case ShadowResolution::VeryHigh: return 4096;
    case ShadowResolution::FromQualitySettings: break;
    }
    return defaultSize;
}

ShadowSettings ShadowMap::SettingsFor(const Light& light) {
    if (light.shadows == LightShadows::None || light.shadowStrength <= 0.0f) return {};
    return {SizeFor(light.shadowResolution), light.shadows == LightShadows::Soft,
            std::min(light.shadowStrength, 1.0f)};
}

glm::mat4 ShadowMap::LightViewProjection(const glm::vec3& direction, const glm::vec3& focus, float radius, int size) {
    const glm::vec3 forward = glm::length(direction) > 1e-6f ? glm::normalize(direction) : glm::vec3(0, -1, 0);
    // Any up that is not along the light will do.
    const glm::vec3 up = std::abs(forward.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // The turn alone, from a fixed origin: the focus is then placed in
    // whole texels of the map, so a moving camera shifts the map only by them.
    const glm::mat4 turn = glm::lookAt(glm::vec3(0.0f), forward, up);
    const glm::vec3 at = glm::vec3(turn * glm::vec4(focus, 1.0f));
    glm::vec2 centre{at.x, at.y};
    if (size > 0) {
        const float texel = 2.0f * radius / static_cast<float>(size);
        centre = glm::floor(centre / texel) * texel;
    }
    const glm::mat4 view = glm::translate(glm::mat4(1.0f), glm::vec3(-centre, -at.z - radius * 2.0f)) * turn;
    const glm::mat4 projection = glm::ortho(-radius, radius, -radius, radius, radius * 0.5f, radius * 3.5f);
    return projection * view;
}

}  // namespace engine
