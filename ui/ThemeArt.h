#pragma once
// The interface pictures painted in code, in the theme's colours, beside
// the theme that owns the look. Each is painted when first drawn and kept
// under a name of its own: a run that never shows one never pays for it.
#include <glm/vec4.hpp>

#include <memory>

namespace engine {
struct Sprite;
}

class ThemeArt {
public:
    // Three stars in a strip `side` pixels high, the first `filled` in the
    // star colour, the rest in the track colour.
    static std::shared_ptr<engine::Sprite> StarStrip(int filled, int side = 48);
    // A square fading from one colour at the top to another at the bottom;
    // `which` tells the pictures apart.
    static std::shared_ptr<engine::Sprite> Gradient(int which, glm::vec4 top, glm::vec4 bottom);
    // A white ring, tinted when drawn; as thick as half its side, a disc.
    static std::shared_ptr<engine::Sprite> Ring(int side, float thickness);
};
