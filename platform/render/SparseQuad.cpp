#include "platform/render/SparseQuad.h"

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {
namespace {

// A bilinear sample reads the texels within one of its point: a texel's
// reach is a texel on every side.
constexpr float reach = 1.0f;

bool Touch(const glm::vec4& a, const glm::vec4& b) {
    return a.x <= b.z && b.x <= a.z && a.y <= b.w && b.y <= a.w;
}

glm::vec4 Shifted(const glm::vec4& r, glm::vec2 by) { return r + glm::vec4(by, by); }

glm::vec4 Union(const glm::vec4& a, const glm::vec4& b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.z, b.z), std::max(a.w, b.w)};
}

// Joins `pieces[j]` (or one of its repeats) into another piece it touches;
// false when no two touch.
bool JoinOne(std::vector<glm::vec4>& pieces, glm::vec2 size) {
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        for (std::size_t j = i + 1; j < pieces.size(); ++j) {
            for (int k = 0; k < 9; ++k) {
                const glm::vec2 repeat(static_cast<float>(k % 3 - 1) * size.x, static_cast<float>(k / 3 - 1) * size.y);
                const glm::vec4 other = Shifted(pieces[j], repeat);
                if (!Touch(pieces[i], other)) continue;
                pieces[i] = Union(pieces[i], other);
                pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(j));
                return true;
            }
        }
    }
    return false;
}

std::vector<glm::vec4> Footprint(const std::vector<std::uint8_t>& rgba, glm::ivec2 texels) {
    const glm::vec2 size(texels);
    std::vector<glm::vec4> pieces;
    for (int y = 0; y < texels.y; ++y)
        for (int x = 0; x < texels.x; ++x)
            if (rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(texels.x) + static_cast<std::size_t>(x)) * 4 + 3] != 0)
                pieces.emplace_back(x - reach, y - reach, x + 1 + reach, y + 1 + reach);
    while (JoinOne(pieces, size)) {
        // Past half a repeat a piece could meet its own repeats: the whole
        // texture is one piece then.
        const bool wide = std::any_of(pieces.begin(), pieces.end(), [size](const glm::vec4& r) {
            return r.z - r.x > size.x * 0.5f || r.w - r.y > size.y * 0.5f;
        });
        if (wide) return {{0.0f, 0.0f, size.x, size.y}};
    }
    return pieces;
}

// The quads alive, for the renderer's refresh (main thread only). A scene
// torn down at exit can outlive this list: its quads then leave it alone.
struct LiveQuads {
    std::vector<SparseQuad*> quads;
    ~LiveQuads() { gone = true; }
    static inline bool gone = false;
};

LiveQuads& Live() {
    static LiveQuads live;
    return live;
}

}  // namespace

SparseQuad::SparseQuad(const Texture& texture, glm::vec2 scale)
    : size_(texture.width(), texture.height()), scale_(scale), texels_(texture.pixels()),
      mesh_(std::make_shared<Mesh>()) {
    Live().quads.push_back(this);
}

const std::vector<glm::vec4>& SparseQuad::pieces() const {
    if (!texels_.empty()) {
        pieces_ = Footprint(texels_, glm::ivec2(size_));
        texels_ = {};
    }
    return pieces_;
}

SparseQuad::~SparseQuad() {
    if (!LiveQuads::gone) std::erase(Live().quads, this);
}

void SparseQuad::Scroll(glm::vec2 offset) {
    if (offset == offset_ && !pending_) return;
    offset_ = offset;
    pending_ = true;
}

void SparseQuad::RefreshAll() {
    for (const SparseQuad* quad : Live().quads) quad->Refresh();
}

void SparseQuad::Refresh() const {
    if (!pending_) return;
    pending_ = false;
    // The picture repeats every whole uv: the wrapped offset keeps the uvs small.
    const glm::vec2 from = glm::fract(offset_);
    const glm::ivec2 repeats = glm::ivec2(glm::ceil(from + scale_)) + 1;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> indices;
    for (int ky = -1; ky <= repeats.y; ++ky) {
        for (int kx = -1; kx <= repeats.x; ++kx) {
            for (const glm::vec4& piece : pieces()) {
                const glm::vec4 uv = Shifted(piece / glm::vec4(size_, size_), glm::vec2(kx, ky));
                // The quad's own place of these uvs, cut to the quad.
                const glm::vec2 low = glm::max((glm::vec2(uv.x, uv.y) - from) / scale_ - 0.5f, glm::vec2(-0.5f));
                const glm::vec2 high = glm::min((glm::vec2(uv.z, uv.w) - from) / scale_ - 0.5f, glm::vec2(0.5f));
                if (low.x >= high.x || low.y >= high.y) continue;
                const auto first = static_cast<std::uint32_t>(positions.size());
                // The corners in the quad's order, so that they wind as its cells do.
                for (const glm::vec2 at : {low, glm::vec2(low.x, high.y), high, glm::vec2(high.x, low.y)}) {
                    positions.emplace_back(at, 0.0f);
                    uvs.push_back((at + 0.5f) * scale_ + from);
                }
                indices.insert(indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
            }
        }
    }
    std::vector<glm::vec3> normals(positions.size(), glm::vec3(0.0f, 0.0f, -1.0f));
    mesh_->SetVertices(std::move(positions), std::move(normals), std::move(uvs));
    mesh_->SetIndices(std::move(indices));
}

}  // namespace engine
