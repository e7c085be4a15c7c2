#pragma once
#include <glm/vec4.hpp>

#include <vector>

// One colour set of the palette, in 0..1 channels.
struct ColorData {
    glm::vec4 accentColor{0.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 foregroundColor{1.0f, 1.0f, 1.0f, 200.0f / 255.0f};
    glm::vec4 backgroundColor{25.0f / 255.0f, 75.0f / 255.0f, 128.0f / 255.0f, 1.0f};
};

// A palette: its sets, or the default set alone while none is given.
class Colors {
public:
    ColorData defaultColor;
    std::vector<ColorData> list;
    bool listSet = false;

    std::vector<ColorData>& List() {
        if (!listSet) {
            list = {defaultColor};
            listSet = true;
        }
        return list;
    }
    void SetList(std::vector<ColorData> sets) {
        list = std::move(sets);
        listSet = true;
    }
};
