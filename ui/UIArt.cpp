/*
 * Gives the interface its sprites: nine-slice shapes loaded from the resources folder, and icons
 * cut from the default font's glyph pages.
 */
#include "ui/UIArt.h"

#include "platform/engine/Paths.h"
#include "platform/render/Font.h"
#include "platform/ui/Sprite.h"

namespace {

std::shared_ptr<engine::Sprite> Shape(const char* name, glm::vec4 border) {
    return engine::Sprite::Load(engine::Paths::resourcesPath() + "/ui/" + name, border);
}

}  // namespace

std::shared_ptr<engine::Sprite> UIArt::Panel() { return Shape("panel.png", {40, 40, 40, 40}); }
std::shared_ptr<engine::Sprite> UIArt::Button() { return Shape("button.png", {46, 46, 46, 46}); }
std::shared_ptr<engine::Sprite> UIArt::Bar() { return Shape("bar.png", {15, 15, 15, 15}); }
std::shared_ptr<engine::Sprite> UIArt::Frame() { return Shape("frame.png", {40, 40, 40, 40}); }

// Copies no pixels: the sprite shares the glyph's page and uv rectangle, and each call builds a
// new sprite. A glyph that is not found or has no valid region gives null.
std::shared_ptr<engine::Sprite> UIArt::Icon(char32_t codepoint, int size) {
    const engine::GlyphInfo& glyph = engine::Font::Default().Glyph(codepoint, size);
    if (!glyph.found || !glyph.region.valid()) return nullptr;
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = "icon";
    sprite->texture = glyph.region.page;
    sprite->uv = glyph.region.uv;
    sprite->size = glm::vec2(glyph.region.size);
    return sprite;
}
