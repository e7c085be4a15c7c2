/*
 * Works out a sprite's world size and, from that, how often its picture repeats.
 */
#include "platform/render/SpriteRenderer.h"

namespace engine {

glm::vec2 SpriteRenderer::drawSize() const {
    // Both sides must be positive: (3, 0) counts as unset.
    if (size.x > 0.0f && size.y > 0.0f) return size;
    if (sprite && pixelsPerUnit > 0.0f)
        return glm::vec2(sprite->width(), sprite->height()) / pixelsPerUnit;
    return glm::vec2(1.0f);
}

glm::vec2 SpriteRenderer::tileRepeat() const {
    if (drawMode != SpriteDrawMode::Tiled || !sprite || pixelsPerUnit <= 0.0f || sprite->width() <= 0 ||
        sprite->height() <= 0)
        return glm::vec2(1.0f);
    const glm::vec2 tile = glm::vec2(sprite->width(), sprite->height()) / pixelsPerUnit;
    // A 200 x 100 picture at 100 pixels per unit repeats 3 x 2 times over a 6 x 2 size.
    return drawSize() / tile;
}

const std::shared_ptr<Mesh>& SpriteRenderer::QuadMesh() {
    static const std::shared_ptr<Mesh> quad = Mesh::CreateQuad();
    return quad;
}

}  // namespace engine
