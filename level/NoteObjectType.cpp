/*
 * Keeps one constant table of type and name pairs and scans it in both directions, so writing and
 * parsing agree on the spelling. The listing of named types comes from the same table, while the
 * target test works on the numeric values alone.
 */
#include "level/NoteObjectType.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {
using Entry = std::pair<NoteObjectType, std::string_view>;
using enum NoteObjectType;
// The first match wins in both lookups. An enum value added without an entry here is written as
// its number and cannot be parsed by name.
constexpr std::array names{
    Entry{START, "START"}, Entry{X1S, "X1S"}, Entry{X1, "X1"}, Entry{X1F, "X1F"}, Entry{X1E, "X1E"},
    Entry{X2S, "X2S"}, Entry{X2, "X2"}, Entry{X2F, "X2F"}, Entry{X2E, "X2E"},
    Entry{X4S, "X4S"}, Entry{X4, "X4"}, Entry{X4F, "X4F"}, Entry{X4E, "X4E"},
    Entry{X8S, "X8S"}, Entry{X8, "X8"}, Entry{X8F, "X8F"}, Entry{X8E, "X8E"},
    Entry{X16S, "X16S"}, Entry{X16, "X16"}, Entry{X16F, "X16F"}, Entry{X16E, "X16E"},
    Entry{X32S, "X32S"}, Entry{X32, "X32"}, Entry{X32F, "X32F"}, Entry{X32E, "X32E"},
    Entry{X64S, "X64S"}, Entry{X64, "X64"}, Entry{X64F, "X64F"}, Entry{X64E, "X64E"},
    Entry{XMAX, "XMAX"}, Entry{BONUS, "BONUS"}, Entry{CP1, "CP1"}, Entry{CP2, "CP2"}, Entry{END, "END"},
    Entry{X8R, "X8R"}, Entry{X8U, "X8U"}, Entry{XHR, "XHR"}, Entry{XHU, "XHU"},
    Entry{D1, "D1"}, Entry{D2, "D2"}, Entry{D4, "D4"}, Entry{D8, "D8"}, Entry{D16, "D16"},
    Entry{B1, "B1"}, Entry{X1L, "X1L"}, Entry{X1N, "X1N"}, Entry{X1D, "X1D"},
    Entry{O1S, "O1S"}, Entry{O1D, "O1D"}, Entry{O2F, "O2F"}, Entry{O2L, "O2L"}, Entry{O2R, "O2R"},
    Entry{R1, "R1"}, Entry{R1N, "R1N"}, Entry{X1B, "X1B"}, Entry{X1Star, "X1Star"},
    Entry{X1Firework, "X1Firework"}, Entry{X2D, "X2D"}, Entry{X3D, "X3D"}, Entry{X4D, "X4D"},
    Entry{X5D, "X5D"}, Entry{XDR, "XDR"}, Entry{XN0, "XN0"},
};
}  // namespace

std::string NoteObjectTypeName(NoteObjectType type) {
    for (const auto& [value, name] : names) {
        if (value == type) return std::string(name);
    }
    // For example 40 has no entry and becomes "40", which ParseNoteObjectType does not read back.
    return std::to_string(static_cast<int>(type));
}

std::vector<NoteObjectType> NamedNoteObjectTypes() {
    std::vector<NoteObjectType> named;
    named.reserve(names.size());
    for (const auto& entry : names) named.push_back(entry.first);
    // std::unique drops only equal neighbours, so the sort has to come first; it also keeps the
    // result increasing whatever order the table has.
    std::sort(named.begin(), named.end());
    named.erase(std::unique(named.begin(), named.end()), named.end());
    return named;
}

std::optional<NoteObjectType> ParseNoteObjectType(std::string_view name) {
    for (const auto& [value, text] : names) {
        if (text == name) return value;
    }
    return std::nullopt;
}

bool IsTargetNote(NoteObjectType type) {
    // The range relies on the enum's numbering: X1S is 0 and CP2 is 31, so START (-1) and END (32)
    // fall just outside.
    return (type >= X1S && type <= CP2) || type == X1L || type == X1N || IsDiamond(type) || type == XDR;
}
