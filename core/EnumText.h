#pragma once
#include <array>
#include <charconv>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

// Names of the enumerations that are written to files, logs and analytics:
// each one specialises EnumNames beside its declaration with the names as
// written in code.
template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires { EnumNames<E>::table; };

// "" for a value outside the enumeration.
template <NamedEnum E>
constexpr std::string_view ToString(E value) {
    for (const auto& [entry, name] : EnumNames<E>::table) {
        if (entry == value) return name;
    }
    return {};
}

template <NamedEnum E>
constexpr bool IsDefined(E value) {
    for (const auto& entry : EnumNames<E>::table) {
        if (entry.first == value) return true;
    }
    return false;
}

// A name in the enumeration's own letter case, or the number of one of its
// values; anything else is nullopt.
template <NamedEnum E>
std::optional<E> ParseEnum(std::string_view text) {
    for (const auto& [entry, name] : EnumNames<E>::table) {
        if (name == text) return entry;
    }
    std::underlying_type_t<E> number{};
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, number);
    if (text.empty() || error != std::errc() || at != end) return std::nullopt;
    const E value = static_cast<E>(number);
    return IsDefined(value) ? std::optional<E>(value) : std::nullopt;
}
