#pragma once
// A flat picture in the scene: a quad in the object's XY plane, facing -Z,
// unlit and blended, tinted by `color`. Seen from both sides.
#include "platform/engine/Component.h"
#include "platform/render/Mesh.h"
#include "platform/render/SpriteDrawMode.h"
#include "platform/render/Texture.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <memory>

namespace engine {

class SpriteRenderer : public Component {
public:
    SpriteRenderer() = default;
    explicit SpriteRenderer(std::shared_ptr<Texture> sprite) : sprite(std::move(sprite)) {}
    SpriteRenderer(const SpriteRenderer& other) = default;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<SpriteRenderer>(*this); }

    // Size in world units: `size` when set, else the picture's pixels over
    // pixelsPerUnit, else 1 x 1.
    glm::vec2 drawSize() const;
    // Shared by every sprite.
    static const std::shared_ptr<Mesh>& QuadMesh();

    std::shared_ptr<Texture> sprite;
    glm::vec4 color{1.0f};
    glm::vec2 size{0.0f};
    float pixelsPerUnit = 100.0f;
    bool flipX = false;
    bool flipY = false;
    int sortingOrder = 0;
    SpriteDrawMode drawMode = SpriteDrawMode::Simple;
    // How often the picture repeats across the drawn size: 1 x 1 unless tiled.
    glm::vec2 tileRepeat() const;
};

}  // namespace engine
