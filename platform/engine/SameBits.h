#pragma once
// Bit for bit equality of plain values: caches of placements and sizes tell
// a real change from a write of what is already held, and a zero turning
// negative counts as a change, since it reaches the matrices.
#include <cstring>
#include <type_traits>

namespace engine {

template <class T>
bool SameBits(const T& a, const T& b) {
    static_assert(std::is_trivially_copyable_v<T>);
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace engine
