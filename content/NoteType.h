#pragma once
#include "core/EnumText.h"

#include <cstdint>

// Speed class of a note from the gaps around it. Each class Xn takes four
// values: S starts a run, the plain value, F, and E ends a run. The value
// names are also the texts of combo names, so keep them as written.
enum class NoteType : std::int32_t {
    START = -1,
    X1S = 0, X1 = 1, X1F = 2, X1E = 3,
    X2S = 4, X2 = 5, X2F = 6, X2E = 7,
    X4S = 8, X4 = 9, X4F = 10, X4E = 11,
    X8S = 12, X8 = 13, X8F = 14, X8E = 15,
    X16S = 16, X16 = 17, X16F = 18, X16E = 19,
    X32S = 20, X32 = 21, X32F = 22, X32E = 23,
    X64S = 24, X64 = 25, X64F = 26, X64E = 27,
    XMAX = 28,
    BONUS = 29,
    CP1 = 30,
    CP2 = 31,
    END = 32,
};

template <>
struct EnumNames<NoteType> {
    static constexpr std::array<std::pair<NoteType, std::string_view>, 34> table = {{
        {NoteType::START, "START"},
        {NoteType::X1S, "X1S"},
        {NoteType::X1, "X1"},
        {NoteType::X1F, "X1F"},
        {NoteType::X1E, "X1E"},
        {NoteType::X2S, "X2S"},
        {NoteType::X2, "X2"},
        {NoteType::X2F, "X2F"},
        {NoteType::X2E, "X2E"},
        {NoteType::X4S, "X4S"},
        {NoteType::X4, "X4"},
        {NoteType::X4F, "X4F"},
        {NoteType::X4E, "X4E"},
        {NoteType::X8S, "X8S"},
        {NoteType::X8, "X8"},
        {NoteType::X8F, "X8F"},
        {NoteType::X8E, "X8E"},
        {NoteType::X16S, "X16S"},
        {NoteType::X16, "X16"},
        {NoteType::X16F, "X16F"},
        {NoteType::X16E, "X16E"},
        {NoteType::X32S, "X32S"},
        {NoteType::X32, "X32"},
        {NoteType::X32F, "X32F"},
        {NoteType::X32E, "X32E"},
        {NoteType::X64S, "X64S"},
        {NoteType::X64, "X64"},
        {NoteType::X64F, "X64F"},
        {NoteType::X64E, "X64E"},
        {NoteType::XMAX, "XMAX"},
        {NoteType::BONUS, "BONUS"},
        {NoteType::CP1, "CP1"},
        {NoteType::CP2, "CP2"},
        {NoteType::END, "END"},
    }};
};

constexpr int ToInt(NoteType type) { return static_cast<int>(type); }
constexpr NoteType ToNoteType(int value) { return static_cast<NoteType>(value); }

// Start and end marks of the classes X1 to X16, the only ones the typing makes.
constexpr bool IsRunStart(NoteType type) {
    const int v = ToInt(type);
    return v >= 0 && v <= ToInt(NoteType::X16S) && v % 4 == 0;
}
constexpr bool IsRunEnd(NoteType type) {
    const int v = ToInt(type);
    return v >= 0 && v <= ToInt(NoteType::X16E) && v % 4 == 3;
}
