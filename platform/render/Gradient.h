#pragma once
// A colour gradient: colour keys and alpha keys, each with a time in 0..1,
// evaluated by linear blending between neighbouring keys.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <vector>

namespace engine {
// Its own namespace keeps it apart from the interface's vertex-colour
// effect of the same short name; ColorGradient names it where both are seen.
inline namespace render {

struct GradientColorKey {
    glm::vec3 color{1.0f};
    float time = 0.0f;
};

struct GradientAlphaKey {
    float alpha = 1.0f;
    float time = 0.0f;
};

class Gradient {
public:
    Gradient() = default;
    // Two keys: `from` at 0 and `to` at 1, alpha included.
    Gradient(const glm::vec4& from, const glm::vec4& to);

    std::vector<GradientColorKey> colorKeys;
    std::vector<GradientAlphaKey> alphaKeys;

    glm::vec4 Evaluate(float time) const;
    // Colour key `index` with an alpha: the alpha key at the same position
    // when there is one, else the alpha the gradient has at the key's time.
    // Transparent black for an index out of range.
    glm::vec4 KeyColor(std::size_t index) const;
    glm::vec4 FirstColor() const { return KeyColor(0); }
    glm::vec4 LastColor() const { return colorKeys.empty() ? glm::vec4(0.0f) : KeyColor(colorKeys.size() - 1); }
};

}  // namespace render

using ColorGradient = render::Gradient;

}  // namespace engine
