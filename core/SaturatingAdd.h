#pragma once
#include <concepts>
#include <limits>

// Counters read from a hand-edited save may sit at the edge of their type;
// adding to them stops there instead of overflowing.
template <std::integral T, std::integral U>
constexpr T SaturatingAdd(T value, U delta) {
    constexpr long long lowest = std::numeric_limits<T>::min();
    constexpr long long highest = std::numeric_limits<T>::max();
    long long sum = 0;
    if (__builtin_add_overflow(static_cast<long long>(value), static_cast<long long>(delta), &sum))
        return delta < 0 ? static_cast<T>(lowest) : static_cast<T>(highest);
    if (sum < lowest) return static_cast<T>(lowest);
    if (sum > highest) return static_cast<T>(highest);
    return static_cast<T>(sum);
}
