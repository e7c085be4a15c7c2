#pragma once
#include <glm/vec4.hpp>

// Colour helpers. Colours are r, g, b, a in 0..1.
class ColorExtend {
public:
    // Sets the alpha of the held colour, keeps r, g, b, and answers the new colour.
    // Takes the colour itself until sprite renderers exist.
    static glm::vec4 SetAlpha(glm::vec4& color, float alpha) {
        color.a = alpha;
        return color;
    }
};
