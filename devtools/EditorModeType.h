#pragma once
#include <cstdint>
#include <string_view>

// The level-preview mode. Values are stored as preferences, so keep them fixed.
enum class EditorModeType : std::int32_t { None = 0, Preview = 1, Editor = 2 };

constexpr std::string_view ToString(EditorModeType type) {
    switch (type) {
        case EditorModeType::None: return "None";
        case EditorModeType::Preview: return "Preview";
        case EditorModeType::Editor: return "Editor";
    }
    return "";
}
