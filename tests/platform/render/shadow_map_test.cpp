#include "platform/render/ShadowMap.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

namespace {

using engine::Light;
using engine::LightShadows;
using engine::ShadowMap;
using engine::ShadowResolution;

TEST(ShadowMap, TheLightsSettingsChooseSizeAndSoftness) {
    const struct {
        LightShadows shadows;
        ShadowResolution resolution;
        float strength;
        int size;
        bool soft;
    } cases[] = {
        {LightShadows::None, ShadowResolution::VeryHigh, 1.0f, 0, false},
        {LightShadows::Hard, ShadowResolution::Low, 1.0f, 512, false},
        {LightShadows::Hard, ShadowResolution::High, 1.0f, 2048, false},
        {LightShadows::Soft, ShadowResolution::VeryHigh, 1.0f, 4096, true},
        {LightShadows::Hard, ShadowResolution::FromQualitySettings, 1.0f, ShadowMap::defaultSize, false},
        // A light with no strength casts nothing worth a pass.
        {LightShadows::Soft, ShadowResolution::High, 0.0f, 0, false},
    };
    for (const auto& c : cases) {
        Light light;
        light.shadows = c.shadows;
        light.shadowResolution = c.resolution;
        light.shadowStrength = c.strength;
        const engine::ShadowSettings settings = ShadowMap::SettingsFor(light);
        EXPECT_EQ(settings.size, c.size) << static_cast<int>(c.shadows) << "/" << static_cast<int>(c.resolution);
        EXPECT_EQ(settings.soft, c.soft);
    }
}

TEST(ShadowMap, TheLightsViewHoldsTheFocusAndLooksAlongTheLight) {
    const glm::vec3 direction = glm::normalize(glm::vec3(0.3f, -0.8f, 0.5f));
    const glm::vec3 focus{4.0f, 0.0f, 60.0f};
    const float radius = 30.0f;
    const glm::mat4 toMap = ShadowMap::LightViewProjection(direction, focus, radius, 1024);
    const auto clip = [&toMap](const glm::vec3& p) { return glm::vec3(toMap * glm::vec4(p, 1.0f)); };
    const glm::vec3 centre = clip(focus);
    // Snapped to a texel: within one of the middle.
    EXPECT_LT(std::abs(centre.x), 2.0f / 1024.0f + 1e-5f);
    EXPECT_LT(std::abs(centre.y), 2.0f / 1024.0f + 1e-5f);
    EXPECT_GT(centre.z, -1.0f);
    EXPECT_LT(centre.z, 1.0f);
    // Further along the light is deeper in the map; across it is not.
    EXPECT_GT(clip(focus + direction * 5.0f).z, centre.z);
    const glm::vec3 across = glm::normalize(glm::cross(direction, glm::vec3(1, 0, 0)));
    EXPECT_NEAR(clip(focus + across * 5.0f).z, centre.z, 1e-4f);
    // A point at the edge of the covered cube is still inside the map.
    const glm::vec3 edge = clip(focus + across * (radius * 0.99f));
    EXPECT_LE(std::max(std::abs(edge.x), std::abs(edge.y)), 1.0f);
}

TEST(ShadowMap, SmallCameraMovesKeepTheMapOnWholeTexels) {
    const glm::vec3 direction = glm::normalize(glm::vec3(-0.4f, -0.7f, 0.6f));
    const float texel = 2.0f / 512.0f;
    const glm::mat4 a = ShadowMap::LightViewProjection(direction, {0.0f, 0.0f, 10.0f}, 20.0f, 512);
    const glm::mat4 b = ShadowMap::LightViewProjection(direction, {0.013f, 0.0f, 10.021f}, 20.0f, 512);
    // The same world point moves by whole texels in the map, or not at all.
    const glm::vec4 p{3.0f, 1.0f, 12.0f, 1.0f};
    const glm::vec2 shift = glm::vec2(b * p) - glm::vec2(a * p);
    for (float d : {shift.x, shift.y}) {
        const float texels = d / texel;
        EXPECT_NEAR(texels, std::round(texels), 1e-2f) << d;
    }
}

}  // namespace
