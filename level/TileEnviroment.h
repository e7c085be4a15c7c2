#pragma once

#include <glm/vec3.hpp>

#include <cstdint>

enum class TileEnviromentType : std::uint8_t { None = 0, DiamondGate = 1 };

// Carried by every tile; the builders never fill it.
struct TileEnviroment {
    TileEnviromentType type = TileEnviromentType::None;
    glm::vec3 position{0.0f};
    glm::vec3 forward{0.0f};
    float attime = 0.0f;
};
