#include "level/LevelGenerate.h"

#include <array>
#include <charconv>

namespace {
struct KindCode {
    std::string_view name;
    NoteObjectType element;
    std::string_view action;
    std::string_view shape;
    int size;
};

using enum NoteObjectType;
// Long names that fix shape and size or carry an action.
constexpr std::array kinds{
    KindCode{"| |", START, "N", "", -1},
    KindCode{"Tile1", X1L, "N", "Tile", 1},      KindCode{"Tile2", X1L, "N", "Tile", 2},
    KindCode{"Circle1", X1L, "N", "Circle", 1},  KindCode{"Circle2", X1L, "N", "Circle", 2},
    KindCode{"SM1", X1L, "M1", "Tile", 1},       KindCode{"SM2", X1L, "M1", "Tile", 2},
    KindCode{"CM1", X1L, "M1", "Circle", 1},     KindCode{"CM2", X1L, "M1", "Circle", 2},
    KindCode{"DS", START, "DS", "Tile", 1},      KindCode{"DD", START, "DD", "Tile", 1},
    KindCode{"SS1", X1Star, "N", "Tile", 1},     KindCode{"SS2", X1Star, "N", "Tile", 2},
    KindCode{"CS1", X1Star, "N", "Circle", 1},   KindCode{"CS2", X1Star, "N", "Circle", 2},
    KindCode{"SD1", XDR, "N", "Tile", 1},        KindCode{"SD2", XDR, "N", "Tile", 2},
    KindCode{"CD1", XDR, "N", "Circle", 1},      KindCode{"CD2", XDR, "N", "Circle", 2},
    KindCode{"SN1", XN0, "N", "Tile", 1},        KindCode{"SN2", XN0, "N", "Tile", 2},
    KindCode{"CN1", XN0, "N", "Circle", 1},      KindCode{"CN2", XN0, "N", "Circle", 2},
};

bool ParseWhole(std::string_view text, int& value) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}
}  // namespace

const LevelGenerate::CodeTable& LevelGenerate::exportEnumDataStringDictionary() {
    static const CodeTable table{
        {"| |", "X1L"}, {"X1D", "D1"},   {"X2D", "D2"},   {"X3D", "D3"},   {"X4D", "D4"},   {"X5D", "D5"},
        {"Tile1", "S1"}, {"Tile2", "S2"}, {"Circle1", "C1"}, {"Circle2", "C2"}, {"DD", "DD"}, {"DS", "DS"},
        {"CM1", "CM1"}, {"CM2", "CM2"},  {"SM1", "SM1"},  {"SM2", "SM2"},  {"XDR", "D"},    {"SD1", "SD1"},
        {"SD2", "SD2"}, {"CD1", "CD1"},  {"CD2", "CD2"},  {"SS1", "SS1"},  {"SS2", "SS2"},  {"CS1", "CS1"},
        {"CS2", "CS2"}, {"O1S", "TS"},   {"O1D", "TD"},   {"O2F", "HF"},   {"O2L", "HL"},   {"O2R", "HR"},
        {"CN1", "CN1"}, {"CN2", "CN2"},  {"SN1", "SN1"},  {"SN2", "SN2"},
    };
    return table;
}

std::string LevelGenerate::EnumStringDataToExportData(const std::string& enumString) {
    for (const auto& [name, code] : exportEnumDataStringDictionary()) {
        if (name == enumString) return code;
    }
    return enumString;
}

std::string LevelGenerate::ExportDataToEnumStringData(const std::string& data) {
    for (const auto& [name, code] : exportEnumDataStringDictionary()) {
        if (code == data) return name;
    }
    return data;
}

bool LevelGenerate::TryParseTileEnumData(std::string_view stringData, std::string& stringAction,
                                         NoteObjectType& element, std::string& stringShape, int& size) {
    stringAction = "N";
    element = START;
    stringShape.clear();
    size = -1;
    for (const KindCode& kind : kinds) {
        if (kind.name != stringData) continue;
        element = kind.element;
        stringAction = std::string(kind.action);
        stringShape = std::string(kind.shape);
        size = kind.size;
        return true;
    }
    std::optional<NoteObjectType> named = ParseNoteObjectType(stringData);
    int number = 0;
    if (!named && ParseWhole(stringData, number)) named = static_cast<NoteObjectType>(number);
    if (!named) return false;
    element = *named;
    if (IsObstacleObject(element)) {
        stringShape = "Tile";
        size = 1;
    }
    return true;
}
