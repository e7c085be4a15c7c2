#pragma once
// Developer lines (jump arcs and the like). There is no editor view to show
// them in, so they are only kept, newest last, for tools and tests to read.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstddef>
#include <vector>

namespace engine {

struct DebugLine {
    glm::vec3 start{0.0f};
    glm::vec3 end{0.0f};
    glm::vec4 color{1.0f};
};

class DebugDraw {
public:
    // Keeps at most this many lines; the oldest go first.
    static constexpr std::size_t maxLines = 4096;

    static void Line(const glm::vec3& start, const glm::vec3& end, const glm::vec4& color);
    static const std::vector<DebugLine>& Lines();
    static void Clear();
};

}  // namespace engine
