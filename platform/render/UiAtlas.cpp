/*
 * Packs small pictures into shared square textures and hands back the uv box of each. Add tries
 * the newest page only, opens another when Place finds no room, then copies the picture row by row
 * into the page's texture. Place fills shelves from the bottom up and does not take space back.
 * Pages live until Reset, after which a region's raw page pointer dangles unless someone holds the
 * texture through SharedPage.
 */
#include "platform/render/UiAtlas.h"

#include "platform/engine/StaticReset.h"
#include "platform/render/Texture.h"

#include <algorithm>

namespace engine {
namespace {
// Empty texels on all four sides of a picture, so at least two lie between neighbours and bilinear
// filtering does not mix them.
constexpr int padding = 1;

std::unique_ptr<UiAtlas>& Slot() {
    static std::unique_ptr<UiAtlas> atlas;
    return atlas;
}

const bool registered = [] {
    StaticReset::Register([] { UiAtlas::Reset(); });
    return true;
}();
}  // namespace

UiAtlas& UiAtlas::Instance() {
    (void)registered;
    auto& slot = Slot();
    if (!slot) slot = std::make_unique<UiAtlas>();
    return *slot;
}

void UiAtlas::Reset() { Slot().reset(); }

UiAtlas::Page& UiAtlas::NewPage() {
    Page page;
    // The page's texture holds its only copy: a page is 4 MB, made while the
    // first frame is drawn.
    page.texture = std::make_shared<Texture>(pageSide, pageSide,
                                             std::vector<std::uint8_t>(static_cast<std::size_t>(pageSide) * pageSide * 4));
    page.texture->wrapMode = WrapMode::Clamp;
    pages_.push_back(std::move(page));
    return pages_.back();
}

// A 100 x 20 picture takes a 102 x 22 cell; with shelfX at 950 it would end at 1052, past 1024, so
// a new shelf starts above the tallest cell of the old one. The shelf moves even when the answer
// is then false, which leaves `at` as it was.
bool UiAtlas::Place(Page& page, int width, int height, glm::ivec2& at) {
    const int w = width + padding * 2;
    const int h = height + padding * 2;
    if (page.shelfX + w > pageSide) {
        page.shelfY += page.shelfHeight;
        page.shelfX = 0;
        page.shelfHeight = 0;
    }
    if (page.shelfY + h > pageSide || w > pageSide) return false;
    at = {page.shelfX + padding, page.shelfY + padding};
    page.shelfX += w;
    page.shelfHeight = std::max(page.shelfHeight, h);
    return true;
}

AtlasRegion UiAtlas::Add(int width, int height, std::span<const std::uint8_t> rgba) {
    if (width <= 0 || height <= 0 || width > maxPacked || height > maxPacked ||
        rgba.size() != static_cast<std::size_t>(width) * height * 4)
        return {};
    glm::ivec2 at{0};
    Page* page = pages_.empty() ? nullptr : &pages_.back();
    if (page == nullptr || !Place(*page, width, height, at)) {
        page = &NewPage();
        if (!Place(*page, width, height, at)) return {};
    }
    // Rows go bottom first, so the picture's top row lands highest.
    const auto rowBytes = static_cast<std::size_t>(width) * 4;
    for (int row = 0; row < height; ++row) {
        // For a height of 4 placed at y 1, row 0 goes to y 4 and row 3 to y 1.
        const int y = at.y + (height - 1 - row);
        page->texture->CopyPixels(rgba.subspan(static_cast<std::size_t>(row) * rowBytes, rowBytes),
                                  (static_cast<std::size_t>(y) * pageSide + at.x) * 4);
    }
    const float side = static_cast<float>(pageSide);
    AtlasRegion region;
    region.page = page->texture.get();
    region.uv = {at.x / side, at.y / side, (at.x + width) / side, (at.y + height) / side};
    region.size = {width, height};
    return region;
}

AtlasRegion UiAtlas::White() {
    if (white_.valid()) return white_;
    std::vector<std::uint8_t> block(4 * 4 * 4, 255);
    AtlasRegion region = Add(4, 4, block);
    // Sample the middle so filtering never reaches the neighbours.
    const glm::vec2 centre((region.uv.x + region.uv.z) * 0.5f, (region.uv.y + region.uv.w) * 0.5f);
    // Both corners are one point: a block at (1, 1) gives 3 / 1024, where four white texels meet.
    region.uv = {centre, centre};
    white_ = region;
    return white_;
}

const Texture* UiAtlas::page(int index) const {
    return index >= 0 && index < pageCount() ? pages_[static_cast<std::size_t>(index)].texture.get() : nullptr;
}

std::shared_ptr<Texture> UiAtlas::SharedPage(const Texture* page) const {
    for (const Page& held : pages_)
        if (held.texture.get() == page) return held.texture;
    return nullptr;
}

}  // namespace engine
