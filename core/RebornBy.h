/*
 * Gives the payment kinds of a continue fixed numbers and lists the text of each in its EnumNames
 * table.
 */
#pragma once
#include "core/EnumText.h"

#include <cstdint>

// Payment kind of a continue.
enum class RebornBy : std::int32_t { Free = 0, Coin = 1, Diamond = 2, Ads = 3 };

template <>
struct EnumNames<RebornBy> {
    static constexpr std::array<std::pair<RebornBy, std::string_view>, 4> table = {{
        {RebornBy::Free, "Free"},
        {RebornBy::Coin, "Coin"},
        {RebornBy::Diamond, "Diamond"},
        {RebornBy::Ads, "Ads"},
    }};
};
