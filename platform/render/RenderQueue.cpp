/*
 * Turns the enabled meshes, sprites, particles and trail points that a camera's culling mask
 * admits into flat draw items, split by transparency into two lists. Build empties both lists,
 * gathers one kind of component after another through Add, and sorts once at the end, when each
 * item has its depth. The items hold raw pointers to meshes and textures, so the components and
 * materials they came from must stay alive until the lists have been drawn.
 */
#include "platform/render/RenderQueue.h"

#include "platform/engine/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/SpriteRenderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {
namespace {

// Tests the culling mask only, not whether the object lies in view. The layer is cut to 0..31 so
// that the shift stays within the mask's width; layer 33 would test bit 1.
bool SeenBy(const Camera& camera, const Component& component) {
    const unsigned layer = static_cast<unsigned>(component.gameObject().layer()) & 31u;
    return (camera.cullingMask & (1u << layer)) != 0;
}

// model[3] is the matrix's translation, so an object is sorted by its origin and not by its
// nearest point, however large it is.
float DepthOf(const glm::mat4& view, const glm::mat4& model) { return (view * model[3]).z; }

DrawItem MeshItem(const MeshRenderer& renderer) {
    // A renderer without a material draws with Material's default values. Being static, the
    // fallback outlives the item that points at its texture.
    static const Material fallback;
    const Material& material = renderer.sharedMaterial() ? *renderer.sharedMaterial() : fallback;
    DrawItem item;
    item.model = renderer.transform().localToWorldMatrix();
    item.mesh = renderer.mesh.get();
    item.texture = material.mainTexture.get();
    item.color = material.color;
    item.uvTransform = {material.mainTextureScale, material.mainTextureOffset};
    item.lit = material.lit;
    item.transparent = material.transparent;
    item.sortingOrder = renderer.sortingOrder;
    return item;
}

DrawItem SpriteItem(const SpriteRenderer& sprite) {
    DrawItem item;
    const glm::vec2 size = sprite.drawSize();
    // The size multiplies on the right, so it stretches the quad along its own x and y before the
    // sprite's transform acts. The translation column is untouched, which keeps the depth that of
    // the sprite's origin.
    item.model = glm::scale(sprite.transform().localToWorldMatrix(), glm::vec3(size, 1.0f));
    item.mesh = SpriteRenderer::QuadMesh().get();
    item.texture = sprite.sprite.get();
    item.color = sprite.color;
    // A flip mirrors the uvs: u' = 1 - u.
    // A tiled sprite repeats the picture; a flip mirrors it: u' = r - r u.
    const glm::vec2 r = sprite.tileRepeat();
    // With r.x = 3 and flipX, the scale is -3 and the offset 3: u = 0 reads 3 and u = 1 reads 0,
    // the same three repeats backwards.
    item.uvTransform = {sprite.flipX ? -r.x : r.x, sprite.flipY ? -r.y : r.y, sprite.flipX ? r.x : 0.0f,
                        sprite.flipY ? r.y : 0.0f};
    item.lit = false;
    item.transparent = true;
    item.twoSided = true;
    item.sortingOrder = sprite.sortingOrder;
    return item;
}

// A camera-facing quad of `size` at a world point.
glm::mat4 Billboard(const glm::mat3& facing, const glm::vec3& position, float size) {
    // Widening the 3x3 matrix leaves the last row as 0, 0, 0, 1. The axes must be of unit length,
    // or `size` would not be the quad's size in world units.
    glm::mat4 model(facing);
    model[0] *= size;
    model[1] *= size;
    model[2] *= size;
    model[3] = glm::vec4(position, 1.0f);
    return model;
}

// Sets what all dots of a system or trail have in common; the caller still has to fill in model,
// colour and depth. Dots are always blended, whatever the material's own transparent flag says.
DrawItem DotItem(const Material& material, int sortingOrder) {
    DrawItem item;
    item.mesh = SpriteRenderer::QuadMesh().get();
    item.texture = material.mainTexture ? material.mainTexture.get() : RenderQueue::SoftDot().get();
    item.lit = false;
    item.transparent = true;
    item.twoSided = true;
    item.sortingOrder = sortingOrder;
    return item;
}

}  // namespace

const std::shared_ptr<Texture>& RenderQueue::SoftDot() {
    // Made on the first call and kept until the program ends, so raw pointers to it in draw items
    // stay valid.
    static const std::shared_ptr<Texture> dot = [] {
        constexpr int side = 32;
        std::vector<std::uint8_t> rgba(side * side * 4);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                // Measures from the pixel's centre, mapped to -1..1: x = 0 gives -0.96875 and x =
                // 31 gives 0.96875, so the dot is symmetric.
                const float dx = (static_cast<float>(x) + 0.5f) / side * 2.0f - 1.0f;
                const float dy = (static_cast<float>(y) + 0.5f) / side * 2.0f - 1.0f;
                const float d = std::sqrt(dx * dx + dy * dy);
                const float a = std::clamp(1.0f - d, 0.0f, 1.0f);
                const std::size_t at = static_cast<std::size_t>(y * side + x) * 4;
                rgba[at] = rgba[at + 1] = rgba[at + 2] = 255;
                // A smooth step from edge to middle: a = 0.5 gives 127.5, stored as 128. Corners
                // lie further than 1 from the centre, so the clamp makes them fully clear. The
                // colour stays white so that the item's colour alone tints the dot.
                rgba[at + 3] = static_cast<std::uint8_t>(std::lround(255.0f * a * a * (3.0f - 2.0f * a)));
            }
        return std::make_shared<Texture>(side, side, std::move(rgba));
    }();
    return dot;
}

void RenderQueue::AddParticles(const Camera& camera, const glm::mat4& view) {
    const glm::mat3 facing(camera.transform().localToWorldMatrix());
    // The camera's axes without its scale.
    const glm::mat3 axes(glm::normalize(facing[0]), glm::normalize(facing[1]), glm::normalize(facing[2]));
    for (const ParticleSystem* system : GameObject::FindObjectsOfType<ParticleSystem>()) {
        // These tests come before particles() is called, because that call works out motion and
        // looks which a system this camera skips does not need.
        if (!system->enabled() || system->particleCount() == 0 || !SeenBy(camera, *system) || !system->material)
            continue;
        const Material& material = *system->material;
        const glm::mat4 local = system->transform().localToWorldMatrix();
        // Through the const pointer this picks the read-only overload: it brings the particles up
        // to date but does not mark their lifetimes as lent or written.
        for (const Particle& particle : system->particles()) {
            DrawItem item = DotItem(material, system->sortingOrder);
            // Particles that follow their emitter are stored in its space and moved to the world
            // here. Only the position goes through the matrix, so the emitter's scale does not
            // change a dot's size.
            const glm::vec3 at = system->worldSpace ? particle.position : glm::vec3(local * glm::vec4(particle.position, 1.0f));
            item.model = Billboard(axes, at, particle.size);
            item.color = material.color * particle.color;
            item.depth = (view * item.model[3]).z;
            Add(item);
        }
    }
    for (const TrailRenderer* trail : GameObject::FindObjectsOfType<TrailRenderer>()) {
        if (!trail->enabled() || trail->points().empty() || !SeenBy(camera, *trail) || !trail->material) continue;
        const Material& material = *trail->material;
        for (const TrailPoint& point : trail->points()) {
            // Trails have no sorting order of their own here, so their dots sort among the
            // transparent items of order 0. Their points are already in world space.
            DrawItem item = DotItem(material, 0);
            item.model = Billboard(axes, point.position, trail->WidthAt(point.age));
            item.color = material.color * trail->ColorAt(point.age);
            item.depth = (view * item.model[3]).z;
            Add(item);
        }
    }
}

void RenderQueue::Build(const Camera& camera) {
    // Clearing keeps the vectors' memory, so a queue reused for each camera soon stops allocating.
    // It also ends the previous camera's lists.
    opaque_.clear();
    transparent_.clear();
    const glm::mat4 view = camera.worldToCameraMatrix();
    for (const MeshRenderer* renderer : GameObject::FindObjectsOfType<MeshRenderer>()) {
        if (!renderer->enabled() || !renderer->mesh || !SeenBy(camera, *renderer)) continue;
        DrawItem item = MeshItem(*renderer);
        item.depth = DepthOf(view, item.model);
        Add(item);
    }
    for (const SpriteRenderer* sprite : GameObject::FindObjectsOfType<SpriteRenderer>()) {
        if (!sprite->enabled() || !SeenBy(camera, *sprite)) continue;
        DrawItem item = SpriteItem(*sprite);
        item.depth = DepthOf(view, item.model);
        Add(item);
    }
    AddParticles(camera, view);
    Sort();
}

// The transparent flag alone picks the list.
void RenderQueue::Add(DrawItem item) { (item.transparent ? transparent_ : opaque_).push_back(item); }

void RenderQueue::Sort() {
    // Near first lets the depth test skip hidden pixels; one shader at a time.
    std::stable_sort(opaque_.begin(), opaque_.end(), [](const DrawItem& a, const DrawItem& b) {
        // Lit items come first, so the list changes shader at most once. The sorting order has no
        // say among opaque items.
        if (a.lit != b.lit) return a.lit;
        return a.depth < b.depth;
    });
    // Blending needs what is behind drawn first.
    std::stable_sort(transparent_.begin(), transparent_.end(), [](const DrawItem& a, const DrawItem& b) {
        // Sorting order outranks distance: an item of order 0 at depth 2 is drawn before one of
        // order 1 at depth 50. Full ties keep the order of gathering, so meshes come before
        // sprites, then particles, then trails.
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        return a.depth > b.depth;
    });
}

}  // namespace engine
