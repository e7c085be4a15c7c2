#include "platform/render/RenderQueue.h"

#include "platform/engine/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace engine {
namespace {

bool SeenBy(const Camera& camera, const Component& component) {
    const unsigned layer = static_cast<unsigned>(component.gameObject().layer()) & 31u;
    return (camera.cullingMask & (1u << layer)) != 0;
}

float DepthOf(const glm::mat4& view, const glm::mat4& model) { return (view * model[3]).z; }

DrawItem MeshItem(const MeshRenderer& renderer) {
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
    item.model = glm::scale(sprite.transform().localToWorldMatrix(), glm::vec3(size, 1.0f));
    item.mesh = SpriteRenderer::QuadMesh().get();
    item.texture = sprite.sprite.get();
    item.color = sprite.color;
    // A flip mirrors the uvs: u' = 1 - u.
    item.uvTransform = {sprite.flipX ? -1.0f : 1.0f, sprite.flipY ? -1.0f : 1.0f, sprite.flipX ? 1.0f : 0.0f,
                        sprite.flipY ? 1.0f : 0.0f};
    item.lit = false;
    item.transparent = true;
    item.twoSided = true;
    item.sortingOrder = sprite.sortingOrder;
    return item;
}

}  // namespace

void RenderQueue::Build(const Camera& camera) {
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
    Sort();
}

void RenderQueue::Add(DrawItem item) { (item.transparent ? transparent_ : opaque_).push_back(item); }

void RenderQueue::Sort() {
    // Near first lets the depth test skip hidden pixels; one shader at a time.
    std::stable_sort(opaque_.begin(), opaque_.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.lit != b.lit) return a.lit;
        return a.depth < b.depth;
    });
    // Blending needs what is behind drawn first.
    std::stable_sort(transparent_.begin(), transparent_.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        return a.depth > b.depth;
    });
}

}  // namespace engine
