#include "platform/render/SpriteRenderer.h"

namespace engine {

glm::vec2 SpriteRenderer::drawSize() const {
    if (size.x > 0.0f && size.y > 0.0f) return size;
    if (sprite && pixelsPerUnit > 0.0f)
        return glm::vec2(sprite->width(), sprite->height()) / pixelsPerUnit;
    return glm::vec2(1.0f);
}

const std::shared_ptr<Mesh>& SpriteRenderer::QuadMesh() {
    static const std::shared_ptr<Mesh> quad = Mesh::CreateQuad();
    return quad;
}

}  // namespace engine
