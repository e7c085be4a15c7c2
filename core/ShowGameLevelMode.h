/*
 * Numbers the places that can offer the Easy/Hard choice, with None as zero; a new value also
 * needs its own table row and a larger array size.
 */
#pragma once
#include "core/EnumText.h"

#include <cstdint>

// Where the Easy/Hard choice is offered.
enum class ShowGameLevelMode : std::int32_t { None = 0, InGame = 1, Stage = 2, Popup = 3 };

template <>
struct EnumNames<ShowGameLevelMode> {
    static constexpr std::array<std::pair<ShowGameLevelMode, std::string_view>, 4> table = {{
        {ShowGameLevelMode::None, "None"},
        {ShowGameLevelMode::InGame, "InGame"},
        {ShowGameLevelMode::Stage, "Stage"},
        {ShowGameLevelMode::Popup, "Popup"},
    }};
};
