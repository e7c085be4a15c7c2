#pragma once
#include "core/EnumText.h"

#include <cstdint>

// Where a continue resumes: on the spot or at the last checkpoint.
enum class RebornType : std::int32_t { Continue = 0, Checkpoint = 1 };

template <>
struct EnumNames<RebornType> {
    static constexpr std::array<std::pair<RebornType, std::string_view>, 2> table = {{
        {RebornType::Continue, "Continue"},
        {RebornType::Checkpoint, "Checkpoint"},
    }};
};
