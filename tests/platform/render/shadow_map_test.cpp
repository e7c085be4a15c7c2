#include "platform/render/ShadowMap.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/Transform.h"
#include "platform/input/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderQueue.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <memory>
#include <vector>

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

namespace {

// The play view: the camera behind and above the ball, the road of tiles
// running ahead, and things off to the side and behind it that it does not see.
class FittedShadowTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::StaticReset::ResetAll();
        engine::Screen::SetSize(1080, 1920);
        engine::GameObject* object = engine::GameObject::Create("Camera");
        object->transform().SetPosition({0.0f, 4.6f, -6.2f});
        object->transform().SetEulerAngles({18.0f, 0.0f, 0.0f});
        camera = object->AddComponent<engine::Camera>();
        camera->fieldOfView = 80.0f;
        camera->nearClipPlane = 0.3f;
        camera->farClipPlane = 400.0f;
    }
    void TearDown() override { engine::StaticReset::ResetAll(); }

    engine::DrawItem Item(const glm::vec3& at, const glm::vec3& scale) const {
        engine::DrawItem item;
        item.mesh = cube.get();
        item.model = glm::scale(glm::translate(glm::mat4(1.0f), at), scale);
        return item;
    }

    engine::Camera* camera = nullptr;
    std::shared_ptr<engine::Mesh> cube = engine::Mesh::CreateCube();
};

TEST_F(FittedShadowTest, TheFittedMapHoldsTheBallAndTheTilesInViewOnTheWholeMapsTexels) {
    const glm::vec3 direction = glm::normalize(glm::vec3(-0.38f, -0.77f, 0.51f));
    const int size = 2048;
    const float radius = 30.0f;
    const glm::vec3 focus = camera->transform().position() + camera->transform().forward() * (radius * 0.8f);
    std::vector<engine::DrawItem> items;
    std::vector<glm::vec3> shown;
    // Five lanes of tiles from under the camera to far ahead, and the ball.
    for (int row = 0; row < 60; ++row)
        for (int lane = -2; lane <= 2; ++lane) {
            const glm::vec3 at{static_cast<float>(lane) * 1.2f, 0.0f, static_cast<float>(row) * 1.5f};
            items.push_back(Item(at, {1.1f, 0.2f, 1.4f}));
            const glm::vec3 seen = camera->WorldToViewportPoint(at);
            const bool onScreen = seen.x >= 0.0f && seen.x <= 1.0f && seen.y >= 0.0f && seen.y <= 1.0f;
            // Within the whole map's reach, as far as shadows went before.
            if (onScreen && seen.z > 0.0f && at.z < 45.0f) shown.push_back(at);
        }
    const glm::vec3 ball{0.0f, 0.5f, 0.0f};
    items.push_back(Item(ball, glm::vec3(0.8f)));
    shown.push_back(ball);
    // Far off to the side and behind the camera: in the whole map's cover, never seen.
    items.push_back(Item({28.0f, 0.0f, 10.0f}, glm::vec3(1.0f)));
    items.push_back(Item({0.0f, 0.0f, -20.0f}, glm::vec3(1.0f)));

    const glm::mat4 whole = ShadowMap::LightViewProjection(direction, focus, radius, size);
    std::vector<glm::vec4> receivers;
    ShadowMap::AddReceivers(camera->projectionMatrix() * camera->worldToCameraMatrix(), whole, items, receivers);
    const engine::ShadowView fitted = ShadowMap::FitView(direction, focus, radius, size, receivers);

    // A smaller map than the whole one.
    ASSERT_GT(shown.size(), 100u);
    ASSERT_GT(fitted.texels.x, 0);
    EXPECT_LT(fitted.texels.x * fitted.texels.y, size * size / 2);
    const auto texel = [](const glm::mat4& map, glm::ivec2 texels, const glm::vec3& p) {
        return (glm::vec2(map * glm::vec4(p, 1.0f)) * 0.5f + 0.5f) * glm::vec2(texels);
    };
    glm::vec2 offset{0.0f};
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const glm::vec3 clip = glm::vec3(fitted.viewProjection * glm::vec4(shown[i], 1.0f));
        EXPECT_LE(std::max(std::abs(clip.x), std::abs(clip.y)), 1.0f) << shown[i].x << " " << shown[i].z;
        EXPECT_GT(clip.z, -1.0f);
        EXPECT_LT(clip.z, 1.0f);
        // Every point sits on the whole map's texel grid, shifted by the same whole texels.
        const glm::vec2 shift =
            texel(whole, glm::ivec2(size), shown[i]) - texel(fitted.viewProjection, fitted.texels, shown[i]);
        if (i == 0) offset = shift;
        EXPECT_NEAR(shift.x, std::round(shift.x), 1e-2f);
        EXPECT_NEAR(shift.y, std::round(shift.y), 1e-2f);
        EXPECT_NEAR(glm::distance(shift, offset), 0.0f, 1e-2f);
    }
}

// A pillar's sphere is as wide as it is tall; the map need only hold the pillar.
TEST_F(FittedShadowTest, ATallPillarTakesTheTexelsOfItsBoxNotOfItsSphere) {
    const glm::vec3 direction = glm::normalize(glm::vec3(0.0f, -1.0f, 0.3f));
    const glm::vec3 focus = camera->transform().position() + camera->transform().forward() * 24.0f;
    const int size = 2048;
    const float radius = 30.0f;
    const glm::mat4 whole = ShadowMap::LightViewProjection(direction, focus, radius, size);
    const std::vector<engine::DrawItem> items{Item({4.0f, 0.0f, 20.0f}, {1.0f, 16.0f, 1.0f})};
    std::vector<glm::vec4> receivers;
    ShadowMap::AddReceivers(camera->projectionMatrix() * camera->worldToCameraMatrix(), whole, items, receivers);
    const engine::ShadowView fitted = ShadowMap::FitView(direction, focus, radius, size, receivers);

    ASSERT_GT(fitted.texels.x, 0);
    const float sphereTexels = 2.0f * cube->boundingSphere().w * 16.0f * static_cast<float>(size) / (2.0f * radius);
    EXPECT_LT(static_cast<float>(fitted.texels.x), sphereTexels / 4.0f);
    for (const glm::vec3& corner : cube->positions()) {
        const glm::vec3 clip = glm::vec3(fitted.viewProjection * items[0].model * glm::vec4(corner, 1.0f));
        EXPECT_LE(std::max(std::abs(clip.x), std::abs(clip.y)), 1.0f) << corner.x << " " << corner.y << " " << corner.z;
    }
}

TEST_F(FittedShadowTest, NothingLitInViewLeavesNoMapToDraw) {
    const glm::vec3 direction = glm::normalize(glm::vec3(0.0f, -1.0f, 0.3f));
    const glm::vec3 focus = camera->transform().position() + camera->transform().forward() * 24.0f;
    const glm::mat4 whole = ShadowMap::LightViewProjection(direction, focus, 30.0f, 1024);
    std::vector<engine::DrawItem> items{Item({0.0f, 0.0f, -20.0f}, glm::vec3(1.0f)), Item({0, 0, 10}, glm::vec3(1.0f))};
    // Unlit surfaces take no shadow.
    items[1].lit = false;
    std::vector<glm::vec4> receivers;
    ShadowMap::AddReceivers(camera->projectionMatrix() * camera->worldToCameraMatrix(), whole, items, receivers);
    EXPECT_TRUE(receivers.empty());
    EXPECT_EQ(ShadowMap::FitView(direction, focus, 30.0f, 1024, receivers).texels, glm::ivec2(0));
}

}  // namespace

namespace {

// The target a fitted view is drawn into: it always holds the view and never
// passes the whole map, is kept while the view sways inside it, and is let go
// when the view has shrunk to a fraction of it (every texel is cleared).
TEST(ShadowMap, TheTargetHoldsTheFittedViewAndIsKeptWhileItSwaysInside) {
    const struct {
        const char* name;
        glm::ivec2 view, current, expected;
    } cases[] = {
        {"first", {1630, 1835}, {0, 0}, {1664, 1856}},
        {"swaysInside", {1647, 1848}, {1664, 1856}, {1664, 1856}},
        {"longerOnOneSide", {1700, 1800}, {1664, 1856}, {1728, 1856}},
        {"shrunkFar", {300, 400}, {2048, 2048}, {320, 448}},
        {"wholeMap", {2040, 2048}, {1664, 1856}, {2048, 2048}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::ivec2 target = ShadowMap::TargetFor(c.view, c.current, 2048);
        EXPECT_EQ(target, c.expected);
        EXPECT_TRUE(glm::all(glm::greaterThanEqual(target, c.view)));
        EXPECT_TRUE(glm::all(glm::lessThanEqual(target, glm::ivec2(2048))));
    }
}

}  // namespace

namespace {

// Straight down: a caster shadows what lies under it and nothing beside it,
// and a lone flat-shaded box casts on nothing, not even itself.
TEST_F(FittedShadowTest, OnlySurfacesACasterCanReachAreShadowedAndOnlyTheirCastersDrawn) {
    const glm::vec3 direction = glm::normalize(glm::vec3(0.0f, -1.0f, 0.2f));
    const glm::vec3 focus = camera->transform().position() + camera->transform().forward() * 24.0f;
    const int size = 2048;
    const glm::mat4 whole = ShadowMap::LightViewProjection(direction, focus, 30.0f, size);
    const auto sphere = engine::Mesh::CreateSphere();
    engine::DrawItem ball = Item({-6.0f, 1.0f, 14.0f}, glm::vec3(1.0f));
    ball.mesh = sphere.get();
    const std::vector<engine::DrawItem> opaque{
        Item({0.0f, 0.0f, 10.0f}, {3.0f, 0.2f, 3.0f}),   // floor under the caster
        Item({0.0f, 2.0f, 10.0f}, glm::vec3(0.5f)),      // caster
        Item({4.0f, 0.0f, 10.0f}, {1.0f, 0.2f, 1.0f}),   // beside: out of the caster's reach
        Item({0.0f, 4.0f, 10.0f}, {0.3f, 0.3f, 0.3f}),   // above the caster: the light reaches it first
        ball,                                            // rounded: shadows itself
    };
    engine::DrawItem glass = Item({0.0f, 1.0f, 10.0f}, glm::vec3(0.2f));
    glass.transparent = true;
    engine::DrawItem unlitGlass = glass;
    unlitGlass.lit = false;
    const std::vector<engine::DrawItem> transparent{glass, unlitGlass, Item({4.0f, 1.0f, 10.0f}, glm::vec3(0.2f))};

    engine::ShadowReach reach;
    std::vector<glm::vec4> receivers;
    ShadowMap::FindReach(camera->projectionMatrix() * camera->worldToCameraMatrix(), whole, size, opaque, transparent,
                         reach, receivers);
    EXPECT_EQ(reach.opaqueShadowed, (std::vector<char>{1, 1, 0, 0, 1}));
    EXPECT_EQ(reach.casts, (std::vector<char>{0, 1, 0, 1, 1}));
    EXPECT_EQ(reach.transparentShadowed, (std::vector<char>{1, 0, 0}));
    // The corners of the three shadowed opaque surfaces and of the glass.
    EXPECT_EQ(receivers.size(), 4u * 8u);

    // Alone, the floor and the box beside it are drawn without shadows.
    const std::vector<engine::DrawItem> apart{opaque[0], opaque[2]};
    ShadowMap::FindReach(camera->projectionMatrix() * camera->worldToCameraMatrix(), whole, size, apart, {}, reach,
                         receivers = {});
    EXPECT_EQ(reach.opaqueShadowed, (std::vector<char>{0, 0}));
    EXPECT_TRUE(receivers.empty());
}

}  // namespace
