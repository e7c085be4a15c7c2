#pragma once
#include "core/EnumText.h"

#include <cstdint>

// A stage's difficulty mode; the name forms content file names ("song12_Easy").
enum class LevelMode : std::int32_t { Easy = 0, Medium = 1, Hard = 2, Expert = 3 };

template <>
struct EnumNames<LevelMode> {
    static constexpr std::array<std::pair<LevelMode, std::string_view>, 4> table = {{
        {LevelMode::Easy, "Easy"},
        {LevelMode::Medium, "Medium"},
        {LevelMode::Hard, "Hard"},
        {LevelMode::Expert, "Expert"},
    }};
};
