// A catalogue ball's skin is made from its look: the body and accent parts
// of its shape, drawn in its material, with its trail and its sparks.
#include "gameplay/RoadLook.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TrailRenderer.h"
#include "tests/support/GameTest.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

using Velora::Data::BallData;
using Velora::Data::BallLook;

// One name fills all three name fields. Skins are made once per name, so each different look in
// these tests needs a name of its own.
BallData Ball(const std::string& name, BallShape shape, BallMaterial material) {
    BallData ball;
    ball.id = ball.name = ball.ball = name;
    ball.look.shape = shape;
    ball.look.material = material;
    ball.look.body = {0.2f, 0.4f, 0.9f, 1.0f};
    ball.look.trail = {1.0f, 0.5f, 0.1f, 1.0f};
    ball.look.trailWidth = 1.25f;
    ball.look.sparks = 40.0f;
    return ball;
}

// The tests rely on the order of the result: the body comes first, and on a glossy ball the shine
// comes last.
std::vector<engine::MeshRenderer*> Parts(engine::GameObject& skin) {
    return skin.GetComponentsInChildren<engine::MeshRenderer>(true);
}

using BallSkinTest = GameTest;

TEST_F(BallSkinTest, EachShapeIsBuiltOfItsOwnParts) {
    // The counts are for a matte ball and include the body, so Spiky's 7 is one body and six
    // accents.
    const struct {
        BallShape shape;
        std::size_t parts;
    } cases[] = {{BallShape::Sphere, 2}, {BallShape::Gem, 2}, {BallShape::Cube, 4}, {BallShape::Spiky, 7}, {BallShape::Ringed, 2}};
    // Meshes are compared by address, so shapes count as one body only when they share the same
    // mesh object.
    std::set<const engine::Mesh*> bodies;
    for (const auto& c : cases) {
        const std::string name = "skin_" + std::string(ToString(c.shape));
        engine::GameObject* skin = RoadLook::BallSkin(Ball(name, c.shape, BallMaterial::Matte));
        ASSERT_NE(skin, nullptr);
        const auto parts = Parts(*skin);
        EXPECT_EQ(parts.size(), c.parts) << name;
        bodies.insert(parts.front()->mesh.get());
        EXPECT_EQ(parts.front()->sharedMaterial()->color, glm::vec4(0.2f, 0.4f, 0.9f, 1.0f)) << name;
        EXPECT_EQ(RoadLook::BallSkin(Ball(name, c.shape, BallMaterial::Matte)), skin) << "made once per skin name";
    }
    EXPECT_EQ(bodies.size(), 3u) << "sphere, gem and cube; spiky and ringed bodies are spheres";
}

TEST_F(BallSkinTest, TheMaterialDecidesLightGlassAndShine) {
    engine::GameObject* glow = RoadLook::BallSkin(Ball("glow", BallShape::Sphere, BallMaterial::Glow));
    for (const auto* part : Parts(*glow)) EXPECT_FALSE(part->sharedMaterial()->lit) << "a glowing ball ignores the light";
    engine::GameObject* glass = RoadLook::BallSkin(Ball("glass", BallShape::Sphere, BallMaterial::Glass));
    const auto glassParts = Parts(*glass);
    EXPECT_TRUE(glassParts.front()->sharedMaterial()->transparent);
    EXPECT_LT(glassParts.front()->sharedMaterial()->color.a, 1.0f);
    // A matte sphere has 2 parts; glass adds the core and glossy adds the shine, which makes 3 in
    // both cases.
    EXPECT_EQ(glassParts.size(), 3u) << "a core shows through the glass";
    EXPECT_EQ(Parts(*RoadLook::BallSkin(Ball("gloss", BallShape::Sphere, BallMaterial::Glossy))).size(), 3u) << "with a shine";
}

// How far a point lies outside a convex part about its middle (negative
// inside): the largest distance in front of any of its faces.
float OutsideOf(const engine::MeshRenderer& part, const glm::vec3& point) {
    const engine::Transform& t = part.transform();
    // Moves the point into the part's frame, with the scale applied to the vertices below.
    // Rotation is not applied, so the result holds for an unrotated part, and the point must be
    // given in the space of the part's parent.
    const glm::vec3 local = point - t.localPosition();
    const auto& p = part.mesh->positions();
    const auto& index = part.mesh->indices();
    // Starts far below zero so that a point inside, where every distance is negative, keeps its
    // negative result.
    float outside = -1e9f;
    for (std::size_t i = 0; i + 2 < index.size(); i += 3) {
        const glm::vec3 a = p[index[i]] * t.localScale();
        glm::vec3 normal = glm::normalize(glm::cross(p[index[i + 1]] * t.localScale() - a, p[index[i + 2]] * t.localScale() - a));
        // Turns the normal away from the part's middle, so the winding of the triangles does not
        // matter. For a cube of side 1, a point 0.7 along x lies 0.2 in front of the face at 0.5
        // and behind the others, which gives 0.2; the middle itself gives -0.5.
        if (glm::dot(normal, a) < 0.0f) normal = -normal;
        outside = std::max(outside, glm::dot(normal, local - a));
    }
    return outside;
}

// A glossy ball's shine sits on its body's surface, whatever the shape:
// neither floating beside it nor buried inside it.
TEST_F(BallSkinTest, TheShineSitsOnTheSurfaceOfEveryShape) {
    for (const BallShape shape : {BallShape::Sphere, BallShape::Gem, BallShape::Cube, BallShape::Spiky, BallShape::Ringed}) {
        SCOPED_TRACE(ToString(shape));
        const auto parts = Parts(*RoadLook::BallSkin(Ball("shine_" + std::string(ToString(shape)), shape, BallMaterial::Glossy)));
        const engine::MeshRenderer& body = *parts.front();
        const engine::MeshRenderer& shine = *parts.back();
        // With a single part, front and back would be the same, and the body would be measured
        // against its own centre.
        ASSERT_NE(&body, &shine);
        const float radius = RoadLook::ShineSide / 2.0f;
        // Zero means exactly on the surface. The absolute value catches both a floating and a
        // buried shine, and the tolerance of half its radius leaves room for flat faces that only
        // approximate a round body.
        EXPECT_LT(std::abs(OutsideOf(body, shine.transform().localPosition())), radius * 0.5f);
    }
}

TEST_F(BallSkinTest, TheTrailAndSparksFollowTheLook) {
    engine::GameObject* skin = RoadLook::BallSkin(Ball("trailed", BallShape::Gem, BallMaterial::Matte));
    const auto trails = skin->GetComponentsInChildren<engine::TrailRenderer>(true);
    ASSERT_EQ(trails.size(), 1u);
    EXPECT_EQ(trails.front()->startWidth, 1.25f);
    EXPECT_EQ(trails.front()->gameObject().name(), "Trail_Ball_Jump");
    const auto sparks = skin->GetComponentsInChildren<engine::ParticleSystem>(true);
    ASSERT_EQ(sparks.size(), 1u);
    EXPECT_EQ(sparks.front()->rateOverTime, 40.0f);
    // The sparks take the trail's colour, not the body's blue; alpha is left out of the
    // comparison.
    EXPECT_EQ(glm::vec3(sparks.front()->startColor), glm::vec3(1.0f, 0.5f, 0.1f));
}

}  // namespace
