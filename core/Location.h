#pragma once
#include "core/EnumText.h"

#include <cstdint>

// The screen a stage was picked on (read by the publisher's event log).
enum class Location : std::int32_t { Home = 0, Result = 1, Revive = 2, Replay = 3 };

template <>
struct EnumNames<Location> {
    static constexpr std::array<std::pair<Location, std::string_view>, 4> table = {{
        {Location::Home, "Home"},
        {Location::Result, "Result"},
        {Location::Revive, "Revive"},
        {Location::Replay, "Replay"},
    }};
};
