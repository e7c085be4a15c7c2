/*
 * Multiplies glm vectors axis by axis: (1, 2, 3) and (2, 0, 4) give (2, 0, 12), not a dot product.
 */
#pragma once
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

// Component-wise products.
class VectorExtend {
public:
    static glm::vec3 Multi(const glm::vec3& a, const glm::vec3& b) { return a * b; }
    static glm::vec3 Multi(const glm::vec3& a, float x, float y, float z) { return a * glm::vec3(x, y, z); }
    static glm::vec2 Multi(const glm::vec2& a, const glm::vec2& b) { return a * b; }
};
