#include "platform/engine/Random.h"

#include <random>

namespace engine {
namespace {

// Our own mapping from raw draws, so results do not depend on how a standard
// library implements its distributions.
std::mt19937& Generator() {
    static std::mt19937 generator(1);
    return generator;
}

}  // namespace

void Random::Seed(std::uint32_t seed) { Generator().seed(seed); }

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
    const std::uint64_t pick = (static_cast<std::uint64_t>(Generator()()) * span) >> 32;
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(pick));
}

float Random::Range(float min, float max) { return min + (max - min) * value(); }

float Random::value() {
    return static_cast<float>(static_cast<double>(Generator()()) / static_cast<double>(std::mt19937::max()));
}

}  // namespace engine
