#pragma once
// The table the art tool writes beside the interface art it paints: one
// line per picture with its nine-slice borders, so that the game slices
// each shape where the tool drew its corners.
//   name,file,width,height,left,bottom,right,top
//   panel,panel.png,128,128,36,36,36,36
#include <glm/vec4.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class SpriteTable {
public:
    struct Entry {
        std::string name;
        // Beside the table; a plain file name.
        std::string file;
        int width = 0;
        int height = 0;
        // Left, bottom, right, top in pixels, as the interface's sprites take them.
        glm::vec4 border{0.0f};
    };

    static constexpr std::string_view FileName = "sprites.csv";
    static constexpr std::string_view Header = "name,file,width,height,left,bottom,right,top";
    static constexpr std::size_t MaxBytes = 16 * 1024;
    static constexpr std::size_t MaxEntries = 64;
    static constexpr int MaxSide = 2048;

    // Lines that do not read are left out, each with its reason in `problems`;
    // a text over the size cap or without the header reads as empty.
    static SpriteTable Parse(std::string_view text);
    // The file's text parsed; empty with a problem when it cannot be read.
    static SpriteTable Load(const std::string& path);
    const Entry* Find(std::string_view name) const;
    const std::vector<Entry>& entries() const { return entries_; }
    const std::vector<std::string>& problems() const { return problems_; }

private:
    static std::optional<Entry> ParseLine(std::string_view line, std::string& problem);

    std::vector<Entry> entries_;
    std::vector<std::string> problems_;
};
