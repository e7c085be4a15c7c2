#pragma once
// A text label: font size, colour, alignment, wrapping at the rectangle's
// width, line breaks and rich colour tags (<color=#RRGGBBAA>...</color>).
// Glyphs come from the interface font chain; a character no face holds is
// left out and counted in missingGlyphs().
#include "platform/ui/Graphic.h"

#include <string>

namespace engine {

class Font;

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

class Text : public Graphic {
public:
    std::string text;
    int fontSize = 36;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    bool richText = true;
    float lineSpacing = 1.0f;
    // The default interface font when null.
    Font* font = nullptr;

    Text() { raycastTarget = false; }
    void Populate(UiMesh& mesh) override;
    // Width of the longest unwrapped line; height of the text at the
    // rectangle's width (wrapping as drawn).
    float PreferredSize(Axis axis) const override;
    float preferredWidth() const { return PreferredSize(Axis::Horizontal); }
    float preferredHeight() const { return PreferredSize(Axis::Vertical); }
    // Characters of the current text that no face holds.
    int missingGlyphs() const;
    // The text without rich tags.
    std::string plainText() const;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Text>(*this); }

    struct Placed {
        char32_t codepoint = 0;
        glm::vec2 origin{0.0f};  // baseline start, local
        glm::vec4 color{1.0f};
    };
    struct Layout {
        std::vector<Placed> glyphs;
        glm::vec2 size{0.0f};
        int lines = 0;
    };
    // Lays out for a width (negative: no wrapping).
    const Layout& LayoutFor(float width) const;

private:
    Font& UsedFont() const;
    Layout Compute(float width) const;

    // The last layouts asked for (unwrapped and wrapped): layout runs several
    // times a frame for the same text.
    struct Cached {
        bool valid = false;
        std::string text;
        int fontSize = 0;
        float width = 0.0f;
        float lineSpacing = 0.0f;
        bool richText = false;
        glm::vec4 color{0.0f};
        const Font* font = nullptr;
        Layout layout;
    };
    mutable Cached cache_[2];
};

}  // namespace engine
