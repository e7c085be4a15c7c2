#pragma once
#include "core/EnumText.h"

#include <cstdint>

// Where a stage was started from (read by the publisher's event log).
enum class PlayType : std::int32_t { Tutorial = 0, Home = 1, Result = 2, Revive = 3, Replay = 4 };

template <>
struct EnumNames<PlayType> {
    static constexpr std::array<std::pair<PlayType, std::string_view>, 5> table = {{
        {PlayType::Tutorial, "Tutorial"},
        {PlayType::Home, "Home"},
        {PlayType::Result, "Result"},
        {PlayType::Revive, "Revive"},
        {PlayType::Replay, "Replay"},
    }};
};
