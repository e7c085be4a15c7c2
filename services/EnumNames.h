#pragma once
#include <array>
#include <cstddef>
#include <string_view>

// The name at index of an enum's name table; empty outside it.
template <std::size_t N>
constexpr std::string_view EnumName(const std::array<std::string_view, N>& names, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < N ? names[static_cast<std::size_t>(index)]
                                                               : std::string_view();
}
