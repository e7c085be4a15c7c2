/*
 * Paints stars, gradients and rings pixel by pixel into RGBA buffers. Each method builds a name
 * from its arguments and passes it to Sprite::Painted with a lambda that fills the buffer. The
 * lambdas capture by value because painting can happen after the method has returned. The name
 * stands for the finished picture, so arguments that change the look need to change the name as
 * well.
 */
#include "ui/ThemeArt.h"

#include "platform/ui/Sprite.h"
#include "ui/Theme.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Whether a point lies inside a five-pointed star of radius 1 about the origin.
bool InStar(float x, float y) {
    const float radius = std::hypot(x, y);
    if (radius > 1.0f) return false;
    constexpr float step = 2.0f * std::numbers::pi_v<float> / 5.0f;
    // Measured from straight up. atan2 can go down to minus two and a half steps; adding ten whole
    // steps makes the angle positive for fmod without moving it within its step.
    const float angle = std::atan2(x, y) + step * 10.0f;
    // 1 at a tip and 0 midway between two tips, so the outline runs from radius 1 in to 0.45. A
    // quarter step from a tip, t is 0.5 and the limit 0.5875.
    const float t = std::abs(std::fmod(angle, step) / step - 0.5f) * 2.0f;
    return radius <= 0.45f + 0.55f * t * t;
}

// Channels must lie in 0 to 1, since a float outside the byte's range has no defined conversion.
// Fractions are cut off: 0.5 becomes 127.
void Put(std::vector<std::uint8_t>& rgba, std::size_t pixel, glm::vec4 color) {
    for (std::size_t c = 0; c < 4; ++c) rgba[pixel * 4 + c] = static_cast<std::uint8_t>(color[static_cast<int>(c)] * 255.0f);
}

}  // namespace

std::shared_ptr<engine::Sprite> ThemeArt::StarStrip(int filled, int side) {
    const int width = side * 3;
    const std::string name = "stars" + std::to_string(side) + "_" + std::to_string(filled);
    return engine::Sprite::Painted(name, width, side, [filled, side, width] {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * side * 4), 0);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < width; ++x) {
                // Maps pixel centres of each square to -1.1 to 1.1, which leaves a margin around
                // the star of radius 1. v is flipped because row 0 is the top.
                const float u = (static_cast<float>(x % side) + 0.5f) / static_cast<float>(side) * 2.2f - 1.1f;
                const float v = 1.1f - (static_cast<float>(y) + 0.5f) / static_cast<float>(side) * 2.2f;
                if (!InStar(u, v)) continue;
                // x / side is the star's index: with side 48, x = 100 lies in star 2, which is lit
                // when `filled` is 3.
                Put(rgba, static_cast<std::size_t>(y * width + x), x / side < filled ? Theme::Color::star : Theme::Color::track);
            }
        }
        return rgba;
    });
}

std::shared_ptr<engine::Sprite> ThemeArt::Gradient(int which, glm::vec4 top, glm::vec4 bottom) {
    constexpr int side = 64;
    return engine::Sprite::Painted("gradient" + std::to_string(which), side, side, [top, bottom] {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side * side * 4));
        for (int y = 0; y < side; ++y) {
            // Dividing by side - 1 makes row 0 exactly `top` and row 63 exactly `bottom`.
            const glm::vec4 color = glm::mix(top, bottom, static_cast<float>(y) / (side - 1));
            for (int x = 0; x < side; ++x) Put(rgba, static_cast<std::size_t>(y * side + x), color);
        }
        return rgba;
    });
}

std::shared_ptr<engine::Sprite> ThemeArt::Ring(int side, float thickness) {
    const std::string name = "ring" + std::to_string(side) + "_" + std::to_string(static_cast<int>(thickness));
    return engine::Sprite::Painted(name, side, side, [side, thickness] {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side * side * 4), 0);
        const float r = static_cast<float>(side) / 2.0f;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const float d = std::hypot(static_cast<float>(x) + 0.5f - r, static_cast<float>(y) + 0.5f - r);
                // Distance to the nearer rim, negative outside the band; clamped, it gives a soft
                // edge one pixel wide. With side 64 and thickness 8 the band runs from 24 to 32: d
                // = 28 is opaque, 31.5 half clear, 20 fully clear.
                const float edge = std::min(r - d, d - (r - thickness));
                Put(rgba, static_cast<std::size_t>(y * side + x), {1.0f, 1.0f, 1.0f, std::clamp(edge, 0.0f, 1.0f)});
            }
        return rgba;
    });
}
