#pragma once
// Draws a mesh with a material at its object's transform. The shared
// material may serve many renderers; material() makes this renderer's own
// copy the first time it is asked for, so that tinting one leaves the others.
#include "platform/engine/Component.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

#include <glm/vec4.hpp>

#include <memory>

namespace engine {

class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    explicit MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material = nullptr)
        : mesh(std::move(mesh)), sharedMaterial_(std::move(material)) {}

    // A copy shares mesh and shared material; an own material is copied.
    MeshRenderer(const MeshRenderer& other);
    std::unique_ptr<Component> Clone() const override;

    // Null draws with white lit defaults. After material() this is the own copy.
    const std::shared_ptr<Material>& sharedMaterial() const { return sharedMaterial_; }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    Material& material();

    glm::vec4 color() const;
    void SetColor(const glm::vec4& color) { material().color = color; }

    std::shared_ptr<Mesh> mesh;
    // Orders transparent surfaces before their distance does.
    int sortingOrder = 0;

private:
    std::shared_ptr<Material> sharedMaterial_;
    bool ownsMaterial_ = false;
};

}  // namespace engine
