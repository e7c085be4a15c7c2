#include "UiKit.h"
#include "platform/render/Font.h"
#include "platform/render/UiAtlas.h"
#include "platform/ui/Text.h"
#include "tests/support/TestFolder.h"

#include <glm/glm.hpp>

#include <algorithm>

namespace {

using engine::RectTransform;
using uikit::UiKitTest;
using UiTextTest = UiKitTest;

engine::Text* Label(RectTransform& rt, const std::string& text, int size = 40) {
    auto* label = rt.gameObject().AddComponent<engine::Text>();
    label->text = text;
    label->fontSize = size;
    return label;
}

TEST_F(UiTextTest, FontChainFindsLatinCjkAndIconFaces) {
    engine::Font& font = engine::Font::Default();
    EXPECT_GE(font.faceCount(), 3);
    for (char32_t c : {U'A', U'é', U'Ж', U'ệ', U'日', U'한', U'中', U'\uE88E'}) EXPECT_TRUE(font.HasGlyph(c)) << static_cast<unsigned>(c);
    // A private character no face holds is left out, counted, never drawn.
    RectTransform* rt = Rect("Label", {600, 100});
    engine::Text* label = Label(*rt, "a\U000F0001b");
    EXPECT_EQ(label->missingGlyphs(), 1);
    EXPECT_EQ(engine::UiSystem::Build().QuadsOf(label).size(), 2u);
}

// Laying out only measures: no glyph is rasterised and no atlas page made
// until a draw needs them, and drawing finds the sizes measuring gave.
TEST_F(UiTextTest, MeasuringMakesNoPictureAndAgreesWithDrawing) {
    engine::Font& font = engine::Font::Default();
    const std::pair<char32_t, int> cases[] = {{U'A', 40}, {U'g', 13}, {U'é', 64}, {U'Ж', 28},
                                              {U'日', 40}, {U'한', 33}, {U'\uE88E', 96}, {U' ', 40}};
    std::vector<engine::GlyphInfo> measured;
    for (const auto& [c, size] : cases) measured.push_back(font.Glyph(c, size));
    EXPECT_EQ(engine::UiAtlas::Instance().pageCount(), 0);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const engine::GlyphInfo& drawn = font.DrawnGlyph(cases[i].first, cases[i].second);
        EXPECT_TRUE(drawn.found) << i;
        EXPECT_EQ(drawn.advance, measured[i].advance) << i;
        EXPECT_EQ(drawn.region.size, glm::ivec2(measured[i].width, measured[i].height)) << i;
    }
    EXPECT_EQ(engine::UiAtlas::Instance().pageCount(), 1);
}

// An advance read without loading the glyph is the one loading gives, in
// every face of the chain, at small, usual and the largest sizes.
TEST_F(UiTextTest, AnAdvanceAloneIsTheMeasuredOne) {
    engine::Font& font = engine::Font::Default();
    const std::u32string characters = U"AVWagjy.,;:!?'-_ 0123456789%…éĲЖệ日本語한中\uE88E\U000F0001";
    for (int size : {4, 11, 13, 28, 40, 44, 57, 96, 256, 300}) {
        engine::Font fresh(engine::Font::DefaultFamilies());
        for (char32_t c : characters) {
            const float alone = fresh.Advance(c, size);
            EXPECT_EQ(alone, font.Glyph(c, size).advance) << static_cast<unsigned>(c) << " at " << size;
            // Measuring after the advance was read changes nothing.
            EXPECT_EQ(fresh.Glyph(c, size).advance, alone) << static_cast<unsigned>(c) << " at " << size;
        }
        EXPECT_EQ(fresh.missingCount(), 1u) << size;
    }
}

// Families looked for one by one as characters need them make the chain
// that looking for all at once (as with a cache file) makes: a missing
// family adds nothing, and a family whose file an earlier one gave is no
// face of its own, even when an icon (searched from the end) asks first.
TEST_F(UiTextTest, FamiliesLookedForLateMakeTheSameChain) {
    const std::vector<std::vector<std::string>> chains{
        {"DejaVu Sans", "Inter", "Material Icons", "Inter"},
        {"No Such Family", "DejaVu Sans", "Material Icons"},
        {"Material Icons", "DejaVu Sans", "Material Icons", "No Such Family"},
    };
    // U+E002 is in the Latin face and the icon face; U+EF00 only in the fallback.
    const std::u32string asked = U"\uE002\uEF00A\u00E9\uE88E";
    for (const auto& chain : chains) {
        TestFolder folder;
        engine::Font all(chain, folder.File("faces.cache"));
        engine::Font late(chain);
        for (char32_t c : asked) {
            const engine::GlyphInfo& expected = all.Glyph(c, 40);
            const engine::GlyphInfo& got = late.Glyph(c, 40);
            EXPECT_EQ(got.found, expected.found) << chain.front() << " " << static_cast<unsigned>(c);
            EXPECT_EQ(got.advance, expected.advance) << chain.front() << " " << static_cast<unsigned>(c);
            EXPECT_EQ(glm::ivec2(got.width, got.height), glm::ivec2(expected.width, expected.height))
                << chain.front() << " " << static_cast<unsigned>(c);
        }
        EXPECT_EQ(late.faceFiles(), all.faceFiles()) << chain.front();
    }
}

// The faces are found when text is first measured; a label measures the
// same then as with faces found before, and as after it is drawn.
TEST_F(UiTextTest, ALabelMeasuresTheSameWhenTheFacesAreFoundLate) {
    engine::Font early(engine::Font::DefaultFamilies());
    ASSERT_GE(early.faceCount(), 3);
    RectTransform* rt = Rect("Late", {300, 400});
    engine::Text* late = Label(*rt, "Stage 12: ệ 日本語 \uE88E", 44);
    late->wrap = true;
    engine::Text* ready = Label(*Rect("Early", {300, 400}), late->text, 44);
    ready->wrap = true;
    ready->font = &early;
    const glm::vec2 lateSize(late->PreferredSize(engine::Axis::Horizontal), late->PreferredSize(engine::Axis::Vertical));
    EXPECT_EQ(engine::UiAtlas::Instance().pageCount(), 0);
    EXPECT_EQ(lateSize, glm::vec2(ready->PreferredSize(engine::Axis::Horizontal),
                                  ready->PreferredSize(engine::Axis::Vertical)));
    EXPECT_GT(lateSize.y, 44.0f);
    EXPECT_FALSE(engine::UiSystem::Build().QuadsOf(late).empty());
    EXPECT_EQ(lateSize, glm::vec2(late->PreferredSize(engine::Axis::Horizontal), late->PreferredSize(engine::Axis::Vertical)));
    ready->font = nullptr;
}

TEST_F(UiTextTest, RichColourTagsColourTheirCharactersOnly) {
    RectTransform* rt = Rect("Label", {800, 100});
    engine::Text* label = Label(*rt, "ab<color=#FF0000FF>cd</color>e");
    label->color = {1, 1, 1, 0.5f};
    EXPECT_EQ(label->plainText(), "abcde");
    const engine::UiDrawList& list = engine::UiSystem::Build();
    const std::vector<int> quads = list.QuadsOf(label);
    ASSERT_EQ(quads.size(), 5u);
    EXPECT_EQ(list.quad(quads[0])[0].color, glm::vec4(1, 1, 1, 0.5f));
    EXPECT_EQ(list.quad(quads[2])[0].color, glm::vec4(1, 0, 0, 0.5f));
    EXPECT_EQ(list.quad(quads[4])[0].color, glm::vec4(1, 1, 1, 0.5f));
    // A tag that is not a colour stays as text.
    label->text = "<b>x";
    EXPECT_EQ(label->plainText(), "<b>x");
}

TEST_F(UiTextTest, LinesBreakAtBlanksAtNewLinesAndAnywhereInCjk) {
    RectTransform* rt = Rect("Label", {260, 100});
    engine::Text* label = Label(*rt, "alpha beta gamma delta");
    EXPECT_GE(label->LayoutFor(260.0f).lines, 2);
    EXPECT_EQ(label->LayoutFor(-1.0f).lines, 1);
    label->text = "one\ntwo";
    EXPECT_EQ(label->LayoutFor(-1.0f).lines, 2);
    label->text = "日本語のテキストは空白なしで折り返す";
    const engine::Text::Layout cjk = label->LayoutFor(260.0f);
    EXPECT_GE(cjk.lines, 3);
    EXPECT_LE(cjk.size.x, 261.0f);
}

TEST_F(UiTextTest, AlignmentPlacesTheLineInsideTheRectangle) {
    RectTransform* rt = Rect("Label", {800, 200});
    engine::Text* label = Label(*rt, "Hi");
    struct Case {
        engine::TextAnchor anchor;
        float left, right;  // expected screen x range of the glyphs, within a margin
    };
    const float lo = 540 - 400;
    const float hi = 540 + 400;
    const Case cases[] = {{engine::TextAnchor::UpperLeft, lo, lo + 120},
                          {engine::TextAnchor::MiddleCenter, 540 - 60, 540 + 60},
                          {engine::TextAnchor::LowerRight, hi - 120, hi}};
    for (const Case& c : cases) {
        label->alignment = c.anchor;
        const glm::vec4 b = engine::UiSystem::Build().BoundsOf(label);
        EXPECT_GE(b.x, c.left - 1.0f);
        EXPECT_LE(b.x + b.z, c.right + 1.0f);
    }
    label->alignment = engine::TextAnchor::UpperLeft;
    const glm::vec4 top = engine::UiSystem::Build().BoundsOf(label);
    EXPECT_GT(top.y + top.w, 960 + 100 - 60);
}

TEST_F(UiTextTest, AHugeNameStaysInsideItsLabelAndEndsInAnEllipsis) {
    const std::string name(100 * 1024, 'W');
    struct Case {
        bool wrap;
        glm::vec2 size;
    };
    for (const Case c : {Case{false, {600, 60}}, Case{true, {600, 150}}}) {
        RectTransform* rt = Rect("Name", c.size);
        engine::Text* label = Label(*rt, engine::Text::Capped(name));
        label->wrap = c.wrap;
        // Without the cut the label ran 300 glyphs past its right edge or
        // thirty lines below its bottom.
        const glm::vec4 b = engine::UiSystem::Build().BoundsOf(label);
        EXPECT_LE(b.z, c.size.x + 1.0f) << c.wrap;
        EXPECT_LE(b.w, c.size.y + engine::Font::Default().Metrics(40).lineHeight) << c.wrap;
        const auto shown = label->Shown(label->LayoutFor(c.wrap ? c.size.x : -1.0f), c.size);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().codepoint, U'\u2026') << c.wrap;
        rt->gameObject().SetActive(false);
    }
}

TEST_F(UiTextTest, ClipAndOverflowAreTheLabelsChoice) {
    RectTransform* rt = Rect("Name", {300, 60});
    engine::Text* label = Label(*rt, std::string(200, 'W'));
    label->wrap = false;
    label->overflow = engine::TextOverflow::Clip;
    const std::vector<engine::Text::Placed> clipped = label->Shown(label->LayoutFor(-1.0f), {300, 60});
    ASSERT_FALSE(clipped.empty());
    EXPECT_EQ(clipped.back().codepoint, U'W');
    EXPECT_LT(clipped.size(), 200u);
    label->overflow = engine::TextOverflow::Overflow;
    EXPECT_EQ(label->Shown(label->LayoutFor(-1.0f), {300, 60}).size(), 200u);
    // A rectangle without a size yet shows all of it.
    label->overflow = engine::TextOverflow::Ellipsis;
    EXPECT_EQ(label->Shown(label->LayoutFor(-1.0f), {0, 0}).size(), 200u);
}

// A label with a smallest size draws a text too long for its box smaller,
// down to that size and no further; without one it keeps its size.
TEST_F(UiTextTest, ALongTextShrinksWithinItsSmallestSize) {
    struct Case {
        const char* text;
        int minSize;
        bool shrinks;
        bool fits;
    };
    const Case cases[] = {
        {"Clockwork Garden", 28, true, true},
        {"Clockwork Garden", 0, false, false},
        {"Clockwork Garden and a very long line that cannot fit", 28, true, false},
        {"Short", 28, false, true},
    };
    for (const Case& c : cases) {
        RectTransform* rt = Rect("Name", {300, 60});
        engine::Text* label = Label(*rt, c.text, 44);
        label->wrap = true;
        label->minFontSize = c.minSize;
        const int px = label->FittedSize({300, 60});
        EXPECT_EQ(px < 44, c.shrinks) << c.text << " " << c.minSize;
        EXPECT_GE(px, c.minSize > 0 ? c.minSize : 44) << c.text;
        EXPECT_EQ(label->FitsAt(px, {300, 60}), c.fits) << c.text << " " << c.minSize;
        rt->gameObject().SetActive(false);
    }
}

// A word wider than the box is broken across lines, and the layout says so.
TEST_F(UiTextTest, AWordBrokenAcrossLinesIsReported) {
    RectTransform* rt = Rect("Name", {200, 200});
    engine::Text* label = Label(*rt, "Interstitial", 44);
    label->wrap = true;
    EXPECT_TRUE(label->LayoutFor(200.0f).brokenWord);
    EXPECT_FALSE(label->LayoutFor(600.0f).brokenWord);
    EXPECT_FALSE(label->LayoutFor(200.0f, 24).brokenWord) << "smaller, it fits whole";
    label->text = "Two words";
    EXPECT_FALSE(label->LayoutFor(200.0f).brokenWord) << "a break between words";
    label->text = "\u65e5\u672c\u8a9e\u306e\u6587\u7ae0\u3067\u3059";
    EXPECT_FALSE(label->LayoutFor(200.0f).brokenWord) << "a script without spaces breaks anywhere";
}

// A label that fits its text keeps a word too wide for its box whole, cut
// at the edge with "…", and the words after it on lines of their own.
TEST_F(UiTextTest, ALabelThatFitsItsTextEndsAnOverlongWordInAnEllipsis) {
    const glm::vec2 box{200.0f, 200.0f};
    RectTransform* rt = Rect("Name", box);
    engine::Text* label = Label(*rt, "Supercalifragilistic song", 44);
    label->wrap = true;
    label->minFontSize = 28;
    const int px = label->FittedSize(box);
    EXPECT_EQ(px, 28);
    const engine::Text::Layout& layout = label->LayoutFor(box.x, px);
    EXPECT_TRUE(layout.wideWord);
    EXPECT_FALSE(layout.brokenWord);
    EXPECT_EQ(layout.lines, 2);
    const auto shown = label->Shown(layout, box, nullptr, px);
    EXPECT_NE(std::find_if(shown.begin(), shown.end(), [](const engine::Text::Placed& g) { return g.codepoint == U'\u2026'; }),
              shown.end());
    for (const engine::Text::Placed& g : shown) EXPECT_LE(g.origin.x, box.x);
}

// A line that would end below the box is left out and the one above ends
// in "…": the text never runs onto what lies under its box.
TEST_F(UiTextTest, NoLineRunsBelowTheBox) {
    const float line = engine::Font::Default().Metrics(40).lineHeight;
    const glm::vec2 box{300.0f, line * 1.4f};
    RectTransform* rt = Rect("Name", box);
    engine::Text* label = Label(*rt, "Play my favourite song of all", 40);
    label->wrap = true;
    const engine::Text::Layout& layout = label->LayoutFor(box.x);
    ASSERT_GE(layout.lines, 2);
    float height = 0.0f;
    const auto shown = label->Shown(layout, box, &height);
    ASSERT_FALSE(shown.empty());
    EXPECT_LE(height, box.y);
    EXPECT_EQ(shown.back().codepoint, U'\u2026');
}

TEST(UiTextCapTest, CapsAtACharacterBoundary) {
    const std::string cases[][3] = {
        {"abc", "3", "abc"},
        {"abcd", "3", "abc"},
        {"\u00e9\u00e9\u00e9\u00e9", "2", "\u00e9\u00e9"},
        {"a\u65e5\U0001F600b", "3", "a\u65e5\U0001F600"},
        {"\U0001F600\U0001F600", "1", "\U0001F600"},
        {"", "2", ""},
    };
    for (const auto& [text, cap, expected] : cases)
        EXPECT_EQ(engine::Text::Capped(text, std::stoul(cap)), expected) << text;
    EXPECT_EQ(engine::Text::Capped(std::string(10 * 1024 * 1024, 'x')).size(), engine::Text::maxShownCharacters);
}

}  // namespace
