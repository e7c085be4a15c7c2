#include "ui/SpriteSizeExtend.h"

#include "platform/render/SpriteRenderer.h"

namespace {

void TileIfSimple(engine::SpriteRenderer& sprite) {
    if (sprite.drawMode == engine::SpriteDrawMode::Simple) sprite.drawMode = engine::SpriteDrawMode::Tiled;
}

}  // namespace

void SpriteSizeExtend::SetSize(engine::SpriteRenderer& sprite, glm::vec2 size) {
    if (sprite.drawMode != engine::SpriteDrawMode::Sliced) sprite.drawMode = engine::SpriteDrawMode::Sliced;
    sprite.size = size;
}

// The other side is read as drawn, so a sprite still at its picture's size
// keeps that side rather than collapsing to zero.
void SpriteSizeExtend::SetSizeX(engine::SpriteRenderer& sprite, float x) {
    TileIfSimple(sprite);
    sprite.size = {x, sprite.drawSize().y};
}

void SpriteSizeExtend::SetSizeY(engine::SpriteRenderer& sprite, float y) {
    TileIfSimple(sprite);
    sprite.size = {sprite.drawSize().x, y};
}
