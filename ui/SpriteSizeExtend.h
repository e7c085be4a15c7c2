#pragma once
#include <glm/vec2.hpp>

namespace engine {
class SpriteRenderer;
}

// Drawn sizes of sprite renderers.
class SpriteSizeExtend {
public:
    // Draws sliced unless it already does, at the size.
    static void SetSize(engine::SpriteRenderer& sprite, glm::vec2 size);
    static void SetSize(engine::SpriteRenderer& sprite, float x, float y) { SetSize(sprite, glm::vec2(x, y)); }
    // A simple sprite turns tiled (sliced and tiled stay); the other side is kept.
    static void SetSizeX(engine::SpriteRenderer& sprite, float x);
    static void SetSizeY(engine::SpriteRenderer& sprite, float y);
};
