#pragma once

#include <string>
#include <string_view>
#include <vector>

// Text helpers for the "_"-joined type names and the level file's cells.
class TypeName {
public:
    static std::vector<std::string> Split(std::string_view text, char separator = '_');
    static std::string_view Trim(std::string_view text);
    static bool Contains(std::string_view text, std::string_view part) {
        return text.find(part) != std::string_view::npos;
    }
};
