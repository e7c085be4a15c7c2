#pragma once
// A text label: font size, colour, alignment, wrapping at the rectangle's
// width, line breaks and rich colour tags (<color=#RRGGBBAA>...</color>).
// Glyphs come from the interface font chain; a character no face holds is
// left out and counted in missingGlyphs().
#include "platform/ui/Graphic.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Font;

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

// What a label does with text that does not fit its rectangle: lines below
// it and, unwrapped, the part past its right edge.
enum class TextOverflow { Overflow, Clip, Ellipsis };

class Text : public Graphic {
public:
    // Texts from outside (names, descriptions) are cut to this many
    // characters when they are read.
    static constexpr std::size_t maxShownCharacters = 300;

    std::string text;
    int fontSize = 36;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    bool richText = true;
    float lineSpacing = 1.0f;
    // Ellipsis ends the last line shown with "…". A rectangle without a
    // size shows everything.
    TextOverflow overflow = TextOverflow::Ellipsis;
    // Above 0, a text too big for its rectangle (or with a word wider than
    // it) is drawn smaller, down to this size, before overflow cuts it; such
    // a label never breaks a word across lines.
    int minFontSize = 0;
    // The default interface font when null.
    Font* font = nullptr;

    Text() { raycastTarget = false; }
    void Populate(UiMesh& mesh) override;
    // Width of the longest unwrapped line; height of the text at the
    // rectangle's width (wrapping as drawn).
    float PreferredSize(Axis axis) const override;
    float preferredWidth() const { return PreferredSize(Axis::Horizontal); }
    float preferredHeight() const { return PreferredSize(Axis::Vertical); }
    // The size the text is drawn at in a rectangle of this size.
    int FittedSize(glm::vec2 size) const;
    // Whether the text drawn at a size fits a rectangle of this size whole,
    // with no word broken across lines.
    bool FitsAt(int size, glm::vec2 box) const;
    // Characters of the current text that no face holds.
    int missingGlyphs() const;
    // The text without rich tags.
    std::string plainText() const;
    // The first maxCharacters characters of UTF-8 text, never cutting one.
    static std::string Capped(std::string_view text, std::size_t maxCharacters = maxShownCharacters);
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
        // A word was wider than a line, and one line broke inside it.
        bool wideWord = false;
        bool brokenWord = false;
    };
    // Lays out for a width (negative: no wrapping) at a font size (0: the
    // label's own).
    const Layout& LayoutFor(float width, int size = 0) const;
    // The glyphs drawn in a rectangle of this size under the overflow rule;
    // height gets the height of the lines shown.
    std::vector<Placed> Shown(const Layout& layout, glm::vec2 size, float* height = nullptr, int fontPx = 0) const;

private:
    Font& UsedFont() const;
    Layout Compute(float width, int size) const;
    int Px(int size) const { return size > 0 ? size : fontSize; }
    bool KeepsWords() const { return minFontSize > 0 && overflow == TextOverflow::Ellipsis; }

    // The last layouts asked for (unwrapped and wrapped): layout runs several
    // times a frame for the same text.
    struct Cached {
        bool valid = false;
        std::string text;
        int fontSize = 0;
        float width = 0.0f;
        float lineSpacing = 0.0f;
        bool richText = false;
        bool keepWords = false;
        glm::vec4 color{0.0f};
        const Font* font = nullptr;
        Layout layout;
    };
    // Unwrapped, wrapped, and wrapped at a fitted size.
    mutable Cached cache_[3];
};

}  // namespace engine
