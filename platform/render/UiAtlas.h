#pragma once
// Shared pages that glyphs and small interface pictures are packed into, so
// that a screen of text and panels draws from one texture in few batches.
// Each page keeps a white block for plain coloured quads. Main thread only.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace engine {

class Texture;

struct AtlasRegion {
    const Texture* page = nullptr;
    // u0, v0 (bottom left), u1, v1 (top right).
    glm::vec4 uv{0.0f};
    glm::ivec2 size{0};
    bool valid() const { return page != nullptr; }
};

class UiAtlas {
public:
    static constexpr int pageSide = 1024;
    // Larger pictures keep their own texture.
    static constexpr int maxPacked = 512;

    static UiAtlas& Instance();

    // Copies an RGBA picture (top row first) into a page; invalid when it
    // does not fit on an empty page.
    AtlasRegion Add(int width, int height, std::span<const std::uint8_t> rgbaTopFirst);
    // A white texel's uv on the first page (made on first use).
    AtlasRegion White();

    int pageCount() const { return static_cast<int>(pages_.size()); }
    const Texture* page(int index) const;
    // The page texture a region lies on, for renderers that hold their texture.
    std::shared_ptr<Texture> SharedPage(const Texture* page) const;

    // Drops every page: for tests.
    static void Reset();

private:
    struct Page {
        // Pictures are copied into its pixels as they are added.
        std::shared_ptr<Texture> texture;
        int shelfX = 0;
        int shelfY = 0;
        int shelfHeight = 0;
    };

    bool Place(Page& page, int width, int height, glm::ivec2& at);
    Page& NewPage();

    std::vector<Page> pages_;
    AtlasRegion white_;
};

}  // namespace engine
