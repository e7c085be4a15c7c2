#pragma once
#include "core/EnumText.h"

#include <glm/vec4.hpp>

#include <cstdint>

// The body a ball skin is built from.
enum class BallShape : std::int32_t { Sphere = 0, Gem = 1, Cube = 2, Spiky = 3, Ringed = 4 };

// How a ball skin's surface is drawn: lit, lit with a highlight, unlit and
// bright, or see-through around a core.
enum class BallMaterial : std::int32_t { Matte = 0, Glossy = 1, Glow = 2, Glass = 3 };

template <>
struct EnumNames<BallShape> {
    static constexpr std::array<std::pair<BallShape, std::string_view>, 5> table = {{
        {BallShape::Sphere, "Sphere"},
        {BallShape::Gem, "Gem"},
        {BallShape::Cube, "Cube"},
        {BallShape::Spiky, "Spiky"},
        {BallShape::Ringed, "Ringed"},
    }};
};

template <>
struct EnumNames<BallMaterial> {
    static constexpr std::array<std::pair<BallMaterial, std::string_view>, 4> table = {{
        {BallMaterial::Matte, "Matte"},
        {BallMaterial::Glossy, "Glossy"},
        {BallMaterial::Glow, "Glow"},
        {BallMaterial::Glass, "Glass"},
    }};
};

namespace Velora::Data {

// What a ball of the catalogue looks like; the skin and the shop's picture
// are both made from it.
struct BallLook {
    BallShape shape = BallShape::Sphere;
    BallMaterial material = BallMaterial::Glossy;
    glm::vec4 body{0.96f, 0.96f, 1.0f, 1.0f};
    // Band, spikes, ring or glass core.
    glm::vec4 accent{0.58f, 0.58f, 0.70f, 1.0f};
    glm::vec4 trail{0.96f, 0.96f, 1.0f, 1.0f};
    // Of the jump trail, in world units.
    float trailWidth = 0.7f;
    // Rolling sparks per second; 0 rolls without.
    float sparks = 24.0f;

    static constexpr float maxTrailWidth = 3.0f;
    static constexpr float maxSparks = 120.0f;
};

}  // namespace Velora::Data
