/*
 * Collects debug lines in one shared list, created on first use, which also registers its own
 * clearing with StaticReset.
 */
#include "platform/render/DebugDraw.h"

#include "platform/engine/StaticReset.h"

namespace engine {
namespace {

std::vector<DebugLine>& Store() {
    static std::vector<DebugLine> lines;
    static const bool registered = [] {
        StaticReset::Register([] { lines.clear(); });
        return true;
    }();
    (void)registered;
    return lines;
}

}  // namespace

void DebugDraw::Line(const glm::vec3& start, const glm::vec3& end, const glm::vec4& color) {
    std::vector<DebugLine>& lines = Store();
    // Dropping the oldest half at once, 2048 of 4096, spares shifting the whole list on each later
    // call.
    if (lines.size() >= maxLines) lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(maxLines / 2));
    lines.push_back(DebugLine{start, end, color});
}

const std::vector<DebugLine>& DebugDraw::Lines() { return Store(); }

void DebugDraw::Clear() { Store().clear(); }

}  // namespace engine
