#pragma once
// A set of the 32 object layers, and the table that names them. Layer 0 is
// "Default"; the game names its own layers (such as "Ball") at start-up.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class LayerMask {
public:
    static constexpr int kLayerCount = 32;

    // An empty set, as a layer field starts out.
    constexpr LayerMask() = default;
    constexpr LayerMask(std::uint32_t bits) : value(bits) {}

    static constexpr LayerMask Everything() { return LayerMask(0xFFFFFFFFu); }
    static constexpr LayerMask FromLayer(int layer) {
        return layer >= 0 && layer < kLayerCount ? LayerMask(1u << layer) : LayerMask();
    }
    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < kLayerCount && (value & (1u << layer)) != 0;
    }

    // -1 when no layer carries the name.
    static int NameToLayer(std::string_view name);
    // Empty for unnamed layers and out-of-range indices.
    static std::string LayerToName(int layer);
    // False (and nothing named) for an index outside 0..31.
    static bool SetLayerName(int layer, std::string name);
    // Unknown names add nothing.
    static LayerMask GetMask(std::initializer_list<std::string_view> names);
    // Back to "Default" alone.
    static void ResetNames();

    std::uint32_t value = 0;
};

}  // namespace engine
