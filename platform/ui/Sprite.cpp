/*
 * Makes sprites whose pixels are painted or decoded only when first prepared. FromPixels, Painted
 * and Load fill in the name, size and border and leave the rest in pending. Prepare runs that
 * once, and Place puts the pixels in the shared atlas or, failing that, in a texture of the
 * sprite's own. texture and uv are therefore to be read after Prepare. Load also keeps its sprites
 * in a cache by path.
 */
#include "platform/ui/Sprite.h"

#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "platform/render/Texture.h"
#include "platform/render/UiAtlas.h"

#include <map>
#include <optional>
#include <vector>

namespace engine {
namespace {

std::map<std::string, std::shared_ptr<Sprite>>& Cache() {
    static std::map<std::string, std::shared_ptr<Sprite>> cache;
    return cache;
}

const bool registered = [] {
    StaticReset::Register([] { Sprite::ClearCache(); });
    return true;
}();

}  // namespace

void Sprite::ClearCache() { Cache().clear(); }

std::shared_ptr<Sprite> Sprite::FromPixels(std::string name, int width, int height, std::span<const std::uint8_t> rgba,
                                           glm::vec4 border) {
    // 16 by 16 takes 1024 bytes; the cast comes first so that the product is not worked out in
    // int.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) {
        Log::ErrorF("UI", "Sprite '{}': the pixels do not match {}x{}", name, width, height);
        return nullptr;
    }
    // The span's memory may be gone by the time the sprite is prepared, so the pixels are copied.
    return Painted(std::move(name), width, height,
                   [pixels = std::vector<std::uint8_t>(rgba.begin(), rgba.end())]() mutable { return std::move(pixels); }, border);
}

std::shared_ptr<Sprite> Sprite::Painted(std::string name, int width, int height,
                                        std::function<std::vector<std::uint8_t>()> paint, glm::vec4 border) {
    (void)registered;
    if (width <= 0 || height <= 0 || !paint) {
        Log::ErrorF("UI", "Sprite '{}': nothing to paint at {}x{}", name, width, height);
        return nullptr;
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->name = std::move(name);
    sprite->size = {width, height};
    sprite->border = border;
    sprite->pending = [paint = std::move(paint)](Sprite& self) { self.Place(paint()); };
    return sprite;
}

void Sprite::Prepare() {
    if (!pending) return;
    // Moved out first so that the work runs once, even if it calls Prepare again, and what it
    // captured is freed at the end.
    const std::function<void(Sprite&)> prepare = std::move(pending);
    pending = nullptr;
    prepare(*this);
}

void Sprite::Place(const std::vector<std::uint8_t>& rgba) {
    const int width = static_cast<int>(size.x);
    const int height = static_cast<int>(size.y);
    // pending is already cleared here, so pixels of the wrong size are not asked for again.
    if (rgba.size() != static_cast<std::size_t>(width) * height * 4) {
        Log::ErrorF("UI", "Sprite '{}': the pixels painted do not match {}x{}", name, width, height);
        return;
    }
    const AtlasRegion region = UiAtlas::Instance().Add(width, height, rgba);
    if (region.valid()) {
        texture = region.page;
        uv = region.uv;
        return;
    }
    // Too large for the atlas: its own texture, rows bottom first.
    std::vector<std::uint8_t> flipped(rgba.size());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(rgba.begin() + static_cast<std::ptrdiff_t>(y * row), row,
                    flipped.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * row));
    // owned keeps the texture alive; texture is only a plain pointer to it.
    owned = std::make_shared<Texture>(width, height, std::move(flipped));
    owned->wrapMode = WrapMode::Clamp;
    texture = owned.get();
}

void Sprite::Mimic(const std::shared_ptr<Sprite>& other) {
    if (!other) {
        // Without another sprite only the picture changes; size and border stay as they were.
        const AtlasRegion white = UiAtlas::Instance().White();
        texture = white.page;
        uv = white.uv;
        return;
    }
    other->Prepare();
    texture = other->texture;
    // Shared, so that a texture outside the atlas lives as long as either sprite.
    owned = other->owned;
    uv = other->uv;
    size = other->size;
    border = other->border;
}

std::shared_ptr<Sprite> Sprite::Load(const std::string& path, glm::vec4 border, Fallback fallback) {
    (void)registered;
    auto found = Cache().find(path);
    // The path alone is the key: a later call with another border or fallback gets the first
    // sprite unchanged.
    if (found != Cache().end()) return found->second;
    std::optional<std::vector<std::uint8_t>> bytes = Texture::ReadFile(path);
    // A failed read is not cached, so the next call tries the file again.
    if (!bytes) return nullptr;
    const std::optional<Texture::Size> header = Texture::ReadSize(*bytes, path);
    if (!header) return nullptr;
    auto sprite = std::make_shared<Sprite>();
    sprite->name = path;
    sprite->size = {header->width, header->height};
    sprite->border = border;
    // The sprite comes in as an argument; capturing the shared pointer would make it own itself
    // until prepared.
    sprite->pending = [bytes = std::move(*bytes), fallback = std::move(fallback)](Sprite& self) {
        const std::shared_ptr<Texture> decoded = Texture::Decode(bytes, self.name);
        if (!decoded) return self.Mimic(fallback ? fallback() : nullptr);
        // Texture rows are bottom first; the atlas takes them top first.
        const int w = decoded->width();
        const int h = decoded->height();
        std::vector<std::uint8_t> top(decoded->pixels().size());
        const std::size_t row = static_cast<std::size_t>(w) * 4;
        for (int y = 0; y < h; ++y)
            std::copy_n(decoded->pixels().begin() + static_cast<std::ptrdiff_t>(y * row), row,
                        top.begin() + static_cast<std::ptrdiff_t>((h - 1 - y) * row));
        self.Place(top);
    };
    Cache()[path] = sprite;
    return sprite;
}

}  // namespace engine
