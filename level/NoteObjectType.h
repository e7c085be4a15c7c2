#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

// What a tile carries. Repeats every speed-class value and adds the road's
// objects; -1 (START) means no object.
enum class NoteObjectType : std::int16_t {
    START = -1,
    X1S = 0, X1 = 1, X1F = 2, X1E = 3,
    X2S = 4, X2 = 5, X2F = 6, X2E = 7,
    X4S = 8, X4 = 9, X4F = 10, X4E = 11,
    X8S = 12, X8 = 13, X8F = 14, X8E = 15,
    X16S = 16, X16 = 17, X16F = 18, X16E = 19,
    X32S = 20, X32 = 21, X32F = 22, X32E = 23,
    X64S = 24, X64 = 25, X64F = 26, X64E = 27,
    XMAX = 28, BONUS = 29, CP1 = 30, CP2 = 31, END = 32,
    X8R = 60, X8U = 61, XHR = 70, XHU = 71,
    D1 = 100, D2 = 101, D4 = 102, D8 = 103, D16 = 104,
    B1 = 120, X1L = 121, X1N = 122, X1D = 123,
    O1S = 124, O1D = 125, O2F = 126, O2L = 127, O2R = 128,
    R1 = 129, R1N = 130, X1B = 131, X1Star = 132, X1Firework = 133,
    X2D = 134, X3D = 135, X4D = 136, X5D = 137, XDR = 138, XN0 = 139,
};

inline constexpr NoteObjectType NoElement = NoteObjectType::START;

// The value's name, or its number for a value without one.
std::string NoteObjectTypeName(NoteObjectType type);
// Every value with a name, in increasing order.
std::vector<NoteObjectType> NamedNoteObjectTypes();
// Exact-case name lookup.
std::optional<NoteObjectType> ParseNoteObjectType(std::string_view name);

// X1D and the diamond rows X2D..X5D. Inline, as the obstacle test: asked per laid tile.
inline bool IsDiamond(NoteObjectType type) {
    return type == NoteObjectType::X1D || (type >= NoteObjectType::X2D && type <= NoteObjectType::X5D);
}
// What the ball is meant to take: the landing notes (X1S..CP2, X1L, X1N),
// the diamonds and the diamond row's end (XDR).
bool IsTargetNote(NoteObjectType type);
// Thorns and hammers.
inline bool IsObstacleObject(NoteObjectType type) {
    return type >= NoteObjectType::O1S && type <= NoteObjectType::O2R;
}
