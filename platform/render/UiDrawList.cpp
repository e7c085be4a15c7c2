/*
 * Collects quads in draw order: four vertices and one owner per quad, and batches that cover runs
 * of quads. The three vectors must grow and empty together, since quadCount counts owners but
 * indexes vertices.
 */
#include "platform/render/UiDrawList.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <limits>

namespace engine {

void UiDrawList::Clear() {
    vertices_.clear();
    batches_.clear();
    owners_.clear();
}

void UiDrawList::AddQuad(const Texture* texture, const Quad& quad, const void* owner, const glm::vec4* clip) {
    const bool clipped = clip != nullptr;
    const glm::vec4 clipRect = clipped ? *clip : glm::vec4(0.0f);
    // Only the last batch is compared, which keeps draw order: textures A, B, A make three
    // batches.
    if (batches_.empty() || batches_.back().texture != texture || batches_.back().clipped != clipped ||
        (clipped && batches_.back().clip != clipRect)) {
        batches_.push_back(UiBatchRange{texture, clipRect, clipped, quadCount(), 0});
    }
    ++batches_.back().quadCount;
    vertices_.insert(vertices_.end(), quad.begin(), quad.end());
    owners_.push_back(owner);
}

const UiDrawList::Quad& UiDrawList::quad(int index) const {
    // The reference points into vertices_, so the next AddQuad or Clear can invalidate it.
    return *reinterpret_cast<const Quad*>(&vertices_[static_cast<std::size_t>(index) * 4]);
}

std::vector<int> UiDrawList::QuadsOf(const void* owner) const {
    std::vector<int> found;
    for (int i = 0; i < quadCount(); ++i)
        if (owners_[i] == owner) found.push_back(i);
    return found;
}

glm::vec4 UiDrawList::BoundsOf(const void* owner) const {
    glm::vec2 lo(std::numeric_limits<float>::max());
    // Uses lowest because min is the smallest positive float and would spoil boxes at negative
    // positions.
    glm::vec2 hi(std::numeric_limits<float>::lowest());
    bool any = false;
    for (int i : QuadsOf(owner)) {
        for (const UiVertex& v : quad(i)) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
        }
        any = true;
    }
    return any ? glm::vec4(lo, hi - lo) : glm::vec4(0.0f);
}

}  // namespace engine
