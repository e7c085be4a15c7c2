/*
 * Tracks whether the material is shared or this renderer's own; ownsMaterial_ decides whether
 * material() must copy before giving out a writable reference, and whether a clone gets a separate
 * material.
 */
#include "platform/render/MeshRenderer.h"

namespace engine {

MeshRenderer::MeshRenderer(const MeshRenderer& other)
    : Component(other),
      mesh(other.mesh),
      sortingOrder(other.sortingOrder),
      sharedMaterial_(other.sharedMaterial_),
      ownsMaterial_(other.ownsMaterial_) {
    if (ownsMaterial_ && sharedMaterial_) sharedMaterial_ = std::make_shared<Material>(*sharedMaterial_);
}

std::unique_ptr<Component> MeshRenderer::Clone() const {
    return std::make_unique<MeshRenderer>(*this);
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    sharedMaterial_ = std::move(material);
    // The new material may serve other renderers, so the next material() call copies again.
    ownsMaterial_ = false;
}

Material& MeshRenderer::material() {
    if (!ownsMaterial_) {
        // With no material set, the own one starts from defaults.
        sharedMaterial_ = sharedMaterial_ ? std::make_shared<Material>(*sharedMaterial_) : std::make_shared<Material>();
        ownsMaterial_ = true;
    }
    return *sharedMaterial_;
}

glm::vec4 MeshRenderer::color() const { return sharedMaterial_ ? sharedMaterial_->color : glm::vec4(1.0f); }

}  // namespace engine
