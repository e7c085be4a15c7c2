#pragma once
// Lists of colliders kept in the order of the world's slots, patched one
// entry at a time as colliders join or leave.
#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine {

// Where the entry of that slot stands, or would stand.
template <class List>
auto SlotPlace(List& list, std::uint32_t slot) {
    return std::lower_bound(list.begin(), list.end(), slot,
                            [](const auto& kept, std::uint32_t wanted) { return kept.slot < wanted; });
}

// Puts the entry in or out; true when that changed the list.
template <class Entry>
bool PlaceBySlot(std::vector<Entry>& list, const Entry& entry, bool in) {
    const auto at = SlotPlace(list, entry.slot);
    const bool there = at != list.end() && at->slot == entry.slot;
    if (in == there) return false;
    if (in) list.insert(at, entry);
    else list.erase(at);
    return true;
}

}  // namespace engine
