/*
 * Keeps one table of layer names for the whole program and translates between names, indices and
 * masks. The first use builds the table and registers a reset that puts the default names back.
 */
#include "platform/physics/LayerMask.h"

#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"

#include <array>

namespace engine {
namespace {

using NameTable = std::array<std::string, LayerMask::kLayerCount>;

NameTable DefaultNames() {
    NameTable names;
    names[0] = "Default";
    return names;
}

NameTable& Names() {
    static NameTable names = [] {
        StaticReset::Register([] { LayerMask::ResetNames(); });
        return DefaultNames();
    }();
    return names;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed layers hold empty strings, so an empty name would match the first of them.
    if (name.empty()) return -1;
    const NameTable& names = Names();
    for (int i = 0; i < kLayerCount; ++i) {
        // If two layers share a name, the lower index wins.
        if (names[i] == name) return i;
    }
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= kLayerCount) return {};
    return Names()[layer];
}

bool LayerMask::SetLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= kLayerCount) {
        Log::WarningF("Physics", "Layer {} is outside 0..{}; not named", layer, kLayerCount - 1);
        return false;
    }
    Names()[layer] = std::move(name);
    return true;
}

LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    LayerMask mask;
    // An unknown name gives -1, which FromLayer turns into no bits; names on layers 0 and 3 give 1
    // | 8 = 9.
    for (const std::string_view name : names) mask.value |= FromLayer(NameToLayer(name)).value;
    return mask;
}

void LayerMask::ResetNames() { Names() = DefaultNames(); }

}  // namespace engine
