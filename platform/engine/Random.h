#pragma once
// One seeded generator for the whole game, so headless runs repeat exactly.
#include <cstdint>

namespace engine {

class Random {
public:
    static void Seed(std::uint32_t seed);
    // [min, maxExclusive); min when the range is empty.
    static int Range(int min, int maxExclusive);
    // [min, max]
    static float Range(float min, float max);
    // [0, 1]
    static float value();
};

}  // namespace engine
