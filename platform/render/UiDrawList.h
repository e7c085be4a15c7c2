#pragma once
// What the interface draws in one frame: quads of textured, vertex-coloured
// vertices in screen pixels (origin bottom left), in draw order. Consecutive
// quads with the same texture and clip share a batch, which the desktop
// backend draws with one GL call; headless the list is kept for inspection.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <vector>

namespace engine {

class Texture;

struct UiVertex {
    glm::vec2 position{0.0f};
    glm::vec2 uv{0.0f};
    glm::vec4 color{1.0f};
};

struct UiBatchRange {
    const Texture* texture = nullptr;
    // x, y, width, height in pixels; only when clipped.
    glm::vec4 clip{0.0f};
    bool clipped = false;
    int firstQuad = 0;
    int quadCount = 0;
};

class UiDrawList {
public:
    // Corners in order bottom left, top left, top right, bottom right.
    using Quad = std::array<UiVertex, 4>;

    void Clear();
    // owner names the element that made the quad, for tests and hit tests.
    void AddQuad(const Texture* texture, const Quad& quad, const void* owner, const glm::vec4* clip = nullptr);

    const std::vector<UiVertex>& vertices() const { return vertices_; }
    const std::vector<UiBatchRange>& batches() const { return batches_; }
    int quadCount() const { return static_cast<int>(owners_.size()); }
    const void* ownerOf(int quad) const { return owners_[quad]; }
    const Quad& quad(int index) const;
    // Quads of one element, in draw order.
    std::vector<int> QuadsOf(const void* owner) const;
    // Bounding box (x, y, width, height) of an element's quads; zero when none.
    glm::vec4 BoundsOf(const void* owner) const;

private:
    std::vector<UiVertex> vertices_;
    std::vector<UiBatchRange> batches_;
    std::vector<const void*> owners_;
};

}  // namespace engine
