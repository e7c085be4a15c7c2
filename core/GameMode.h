#pragma once
#include "core/EnumText.h"

#include <cstdint>

// The game flow: a song list between runs, or runs one after another.
enum class GameMode : std::int32_t { StageList = 0, HyperCasual = 1 };

template <>
struct EnumNames<GameMode> {
    static constexpr std::array<std::pair<GameMode, std::string_view>, 2> table = {{
        {GameMode::StageList, "StageList"},
        {GameMode::HyperCasual, "HyperCasual"},
    }};
};
