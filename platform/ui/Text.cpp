/*
 * Turns a label's UTF-8 text into coloured glyph quads. Runs strips the colour tags and gives each
 * character its colour, Compute breaks the runs into lines and places glyphs from the text's top
 * left with y going up, and Shown cuts that layout to the rectangle. Populate ties these together:
 * it settles the font size first, fetches the layout for it, then aligns what Shown left.
 * Measuring and drawing both go through LayoutFor, whose mutable cache slots let const methods
 * reuse a layout until an input changes.
 */
#include "platform/ui/Text.h"

#include "platform/render/Font.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// One decoded character with its final colour. Newlines are kept as runs, since Compute needs them
// to end lines.
struct Run {
    char32_t c;
    glm::vec4 color;
};

// Accepts either letter case; -1 marks a character that is no hex digit, which makes ParseColor
// reject the whole tag.
int HexDigit(char32_t c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    return -1;
}

// "#RRGGBB" or "#RRGGBBAA".
bool ParseColor(std::u32string_view hex, glm::vec4& out) {
    if (hex.empty() || hex[0] != '#' || (hex.size() != 7 && hex.size() != 9)) return false;
    // Alpha starts at 1 because the six-digit form never writes it: "#FF8000" gives 1, 128/255, 0
    // and 1.
    float channels[4] = {1, 1, 1, 1};
    for (std::size_t i = 1, k = 0; i + 1 < hex.size() + 1 && k < (hex.size() - 1) / 2; i += 2, ++k) {
        const int hi = HexDigit(hex[i]);
        const int lo = HexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        channels[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

// Characters with their colours; colour tags are taken out, anything else
// that looks like a tag stays as text.
std::vector<Run> Runs(const std::u32string& text, glm::vec4 base, bool rich) {
    std::vector<Run> runs;
    // The bottom entry is the label's own colour and is never popped, so back() always has
    // something to return.
    std::vector<glm::vec4> stack{base};
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (rich && text[i] == '<') {
            // A stray '<' may find the '>' of a later tag. The text between then matches nothing,
            // the '<' is kept as a character, and the later tag is still read when the loop
            // reaches it.
            const std::size_t close = text.find('>', i);
            if (close != std::u32string::npos) {
                const std::u32string_view tag(text.data() + i + 1, close - i - 1);
                glm::vec4 color;
                if (tag.substr(0, 6) == U"color=" && ParseColor(tag.substr(6), color)) {
                    // The label's alpha also fades tagged text: a tag alpha of 0.5 under a label
                    // alpha of 0.5 gives 0.25. The tag's red, green and blue replace the label's,
                    // and a nested tag does not mix with the one around it.
                    stack.push_back(color * glm::vec4(1, 1, 1, base.a));
                    i = close;
                    continue;
                }
                // A closing tag with nothing open stays visible as text.
                if (tag == U"/color" && stack.size() > 1) {
                    stack.pop_back();
                    i = close;
                    continue;
                }
            }
        }
        runs.push_back({text[i], stack.back()});
    }
    return runs;
}

// The line may end at such a character, which is then dropped: it belongs to neither the line
// before nor the one after.
bool IsBreakable(char32_t c) { return c == ' ' || c == '\t'; }
// Scripts written without spaces may break between any two characters.
bool IsWide(char32_t c) { return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x3000 && c <= 0x30FF); }

}  // namespace

// Looked up on each call, so assigning `font` takes effect at the next layout; the cache compares
// the resulting pointer.
Font& Text::UsedFont() const { return font ? *font : Font::Default(); }

// The reference points into a cache slot and holds only until a call with other inputs refills
// that slot.
const Text::Layout& Text::LayoutFor(float width, int size) const {
    const int px = Px(size);
    // The size is tested first: any size other than fontSize goes to slot 2, wrapped or not, so
    // trying smaller sizes does not push out the layouts at the label's own size.
    Cached& slot = cache_[px != fontSize ? 2 : width < 0.0f ? 0 : 1];
    const Font* used = &UsedFont();
    // Each input that Compute reads must be compared here and stored below; one left out would
    // keep a stale layout on screen.
    if (!slot.valid || slot.text != text || slot.fontSize != px || slot.width != width ||
        slot.lineSpacing != lineSpacing || slot.richText != richText || slot.keepWords != KeepsWords() ||
        slot.color != color || slot.font != used) {
        slot.layout = Compute(width, px);
        slot.text = text;
        slot.fontSize = px;
        slot.width = width;
        slot.lineSpacing = lineSpacing;
        slot.richText = richText;
        slot.keepWords = KeepsWords();
        slot.color = color;
        slot.font = used;
        slot.valid = true;
    }
    return slot.layout;
}

// Greedy line breaking in one pass over the runs, then a second pass that places the glyphs. A
// negative width turns wrapping off, leaving only newlines to end lines.
Text::Layout Text::Compute(float width, int px) const {
    Layout layout;
    // A label that fits its text keeps a word too wide for it whole on its
    // line, where it ends in "…", rather than break it.
    const bool keepWords = KeepsWords();
    Font& f = UsedFont();
    const FontMetrics metrics = f.Metrics(px);
    const float lineHeight = metrics.lineHeight * lineSpacing;
    const std::vector<Run> runs = Runs(DecodeUtf8(text), color, richText);

    struct Line {
        std::size_t begin, end;  // into runs
        float width;
    };
    std::vector<Line> lines;
    std::size_t lineStart = 0;
    float x = 0.0f;
    // Cleared whenever a line ends, so a break point never refers to an earlier line.
    std::size_t lastBreak = std::string::npos;  // run index after which the line may break
    float widthAtBreak = 0.0f;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const char32_t c = runs[i].c;
        if (c == '\n') {
            // The newline lies outside both ranges. One at the very end leaves an empty last line,
            // which still adds to the height.
            lines.push_back({lineStart, i, x});
            lineStart = i + 1;
            x = 0.0f;
            lastBreak = std::string::npos;
            continue;
        }
        const float advance = f.Advance(c, px);
        // Half a pixel of slack absorbs rounding in the summed advances. Requiring i > lineStart
        // puts at least one character on each line, so even a zero width makes progress, and it
        // keeps runs[i - 1] below in range. Spaces never start a new line; they hang past the
        // edge.
        const bool past = width >= 0.0f && x + advance > width + 0.5f && i > lineStart && !IsBreakable(c);
        const bool atSpace = lastBreak != std::string::npos && lastBreak >= lineStart;
        // Between two characters of a script without spaces is a break like any other.
        const bool inWord = past && !atSpace && !IsWide(c) && !IsWide(runs[i - 1].c);
        // Set even when the word is kept whole, because FitsAt relies on it to turn down this
        // size.
        if (inWord) layout.wideWord = true;
        if (past && !(inWord && keepWords)) {
            if (atSpace) {
                // With advances of 10 and a width of 50, "ab cdef" overflows at 'e': the line "ab"
                // is stored with width 20, measured before the space, and the next line starts at
                // 'c'.
                lines.push_back({lineStart, lastBreak, widthAtBreak});
                lineStart = lastBreak + 1;
            } else {
                if (inWord) layout.brokenWord = true;
                lines.push_back({lineStart, i, x});
                lineStart = i;
            }
            x = 0.0f;
            // The characters between the break and this one have moved to the new line, so their
            // width is summed again: 20 for "cd" in the example above, before 'e' is added.
            for (std::size_t k = lineStart; k < i; ++k) x += f.Advance(runs[k].c, px);
            lastBreak = std::string::npos;
        }
        if (IsBreakable(c)) {
            lastBreak = i;
            widthAtBreak = x;
        } else if (IsWide(c)) {
            lastBreak = std::string::npos;
        }
        x += advance;
        if (IsWide(c) && i + 1 < runs.size()) {
            // Break after a wide character by ending the line before the next one.
            lastBreak = std::string::npos;
        }
    }
    // The last line has no newline to end it, so it is stored here. Empty text therefore still
    // counts as one line.
    lines.push_back({lineStart, runs.size(), x});

    layout.lines = static_cast<int>(lines.size());
    for (const Line& line : lines) layout.size.x = std::max(layout.size.x, line.width);
    layout.size.y = lineHeight * static_cast<float>(lines.size());

    // The text's top is y = 0, so the first baseline lies one ascender below it and later ones go
    // further down.
    float baseline = -metrics.ascender;
    for (const Line& line : lines) {
        float pen = 0.0f;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            layout.glyphs.push_back({runs[i].c, {pen, baseline}, runs[i].color});
            pen += f.Advance(runs[i].c, px);
        }
        // Remember the line width on its glyphs for alignment below.
        baseline -= lineHeight;
    }
    return layout;
}

// Works on a copy and leaves the cached layout whole. fontPx must be the size the layout was made
// at, since advances and line height are measured again here.
std::vector<Text::Placed> Text::Shown(const Layout& layout, glm::vec2 size, float* height, int fontPx) const {
    const int px = Px(fontPx);
    if (height != nullptr) *height = layout.size.y;
    if (overflow == TextOverflow::Overflow || size.x <= 0.0f || size.y <= 0.0f) return layout.glyphs;
    Font& f = UsedFont();
    const FontMetrics metrics = f.Metrics(px);
    const float lineHeight = std::max(1.0f, metrics.lineHeight * lineSpacing);
    // A line is kept while it ends inside the rectangle (give or take the
    // space under its letters), so that it never runs onto what lies below;
    // the first always is.
    const int keptLines = std::max(1, static_cast<int>(std::floor((size.y + lineHeight * 0.25f) / lineHeight)));
    // Recovers the line number from the baseline. Empty lines have no glyphs, so the number can
    // jump by more than one.
    const auto lineOf = [&](const Placed& g) {
        return static_cast<int>(std::lround((-metrics.ascender - g.origin.y) / lineHeight));
    };
    const auto advance = [&](char32_t c) { return f.Advance(c, px); };
    const bool dots = overflow == TextOverflow::Ellipsis;
    // A font without the ellipsis character gets three full stops instead, and their joint width
    // is what must fit.
    const char32_t mark = f.HasGlyph(U'\u2026') ? U'\u2026' : U'.';
    const int marks = mark == U'.' ? 3 : 1;
    const float markWidth = dots ? advance(mark) * static_cast<float>(marks) : 0.0f;

    std::vector<Placed> shown;
    shown.reserve(layout.glyphs.size());
    // Ends the line just copied: drops glyphs until the mark fits, adds it.
    const auto endLine = [&](std::size_t lineBegin) {
        // With a width of 100, glyphs of 10 and a mark of 10, ten glyphs fit but the tenth is
        // dropped, as 90 + 10 + 10 is past the edge; the mark then starts at 90.
        while (shown.size() > lineBegin &&
               shown.back().origin.x + advance(shown.back().codepoint) + markWidth > size.x + 0.5f)
            shown.pop_back();
        if (!dots) return;
        const glm::vec2 at = shown.size() > lineBegin
                                 ? glm::vec2(shown.back().origin.x + advance(shown.back().codepoint), shown.back().origin.y)
                                 : glm::vec2(0.0f, -metrics.ascender - lineHeight * static_cast<float>(keptLines - 1));
        const glm::vec4 tint = shown.size() > lineBegin ? shown.back().color : color;
        for (int k = 0; k < marks; ++k) shown.push_back({mark, at + glm::vec2(advance(mark) * static_cast<float>(k), 0.0f), tint});
    };
    std::size_t lineBegin = 0;
    int line = 0;
    bool cut = false;
    for (const Placed& g : layout.glyphs) {
        const int at = lineOf(g);
        if (at != line) {
            // Lines below the rectangle are left out; the last one shown says so.
            if (at >= keptLines) {
                // The last kept line gets the mark even if it fits by itself, to show that text
                // goes on below. The height shrinks to the kept lines so that Populate aligns only
                // what is drawn.
                endLine(lineBegin);
                if (height != nullptr) *height = lineHeight * static_cast<float>(keptLines);
                return shown;
            }
            if (cut) endLine(lineBegin);
            line = at;
            lineBegin = shown.size();
            cut = false;
        }
        // Once one glyph is past the edge the rest of its line is skipped, even a narrower one
        // that might fit.
        if (cut) continue;
        if (g.origin.x + advance(g.codepoint) > size.x + 0.5f) {
            cut = true;
            continue;
        }
        shown.push_back(g);
    }
    if (cut) endLine(lineBegin);
    return shown;
}

void Text::Populate(UiMesh& mesh) {
    const RectTransform* rt = rectTransform();
    if (rt == nullptr || text.empty()) return;
    const UiRect r = rt->rect();
    const int px = FittedSize({r.width, r.height});
    const Layout& layout = LayoutFor(wrap ? r.width : -1.0f, px);
    float shownHeight = layout.size.y;
    const std::vector<Placed> glyphs = Shown(layout, {r.width, r.height}, &shownHeight, px);
    Font& f = UsedFont();
    // Relies on the order of TextAnchor, three columns to a row: MiddleRight is 5, so column 2 and
    // row 1.
    const int column = static_cast<int>(alignment) % 3;
    const int row = static_cast<int>(alignment) / 3;
    const float top = row == 0 ? r.y + r.height
                      : row == 1 ? r.y + (r.height + shownHeight) * 0.5f
                                 : r.y + shownHeight;
    // Line widths for horizontal alignment.
    std::vector<std::pair<float, float>> lineSpans;  // baseline -> width
    // Widths come from the glyphs left after cutting, mark included, so a shortened line is
    // centred as it appears. Glyphs arrive line by line with one shared baseline value, so
    // comparing with the last entry is enough.
    for (const Placed& g : glyphs) {
        const float end = g.origin.x + f.Advance(g.codepoint, px);
        if (lineSpans.empty() || lineSpans.back().first != g.origin.y) lineSpans.push_back({g.origin.y, end});
        else lineSpans.back().second = std::max(lineSpans.back().second, end);
    }
    std::size_t span = 0;
    for (const Placed& g : glyphs) {
        while (span + 1 < lineSpans.size() && lineSpans[span].first != g.origin.y) ++span;
        const float lineWidth = lineSpans.empty() ? 0.0f : lineSpans[span].second;
        const float left = column == 0 ? r.x : column == 1 ? r.x + (r.width - lineWidth) * 0.5f : r.x + r.width - lineWidth;
        const GlyphInfo& info = f.DrawnGlyph(g.codepoint, px);
        // A glyph without a picture draws nothing, but its advance has already counted towards the
        // line width.
        if (!info.found || !info.region.valid()) continue;
        // The corner is rounded to whole pixels and the other one is offset by the picture's exact
        // size, so the glyph is neither stretched nor blurred.
        const glm::vec2 lo(std::round(left + g.origin.x + info.left),
                           std::round(top + g.origin.y + info.top - static_cast<float>(info.region.size.y)));
        const glm::vec2 hi = lo + glm::vec2(info.region.size);
        mesh.push_back(MakeQuad(info.region.page, lo, hi, info.region.uv, g.color));
    }
}

// The wideWord test is needed besides the width: a word broken across lines would pass the size
// checks.
bool Text::FitsAt(int size, glm::vec2 box) const {
    const Layout& layout = LayoutFor(wrap ? box.x : -1.0f, size);
    return !layout.wideWord && layout.size.x <= box.x + 0.5f && layout.size.y <= box.y + 0.5f;
}

int Text::FittedSize(glm::vec2 size) const {
    if (minFontSize <= 0 || minFontSize >= fontSize || size.x <= 0.0f || size.y <= 0.0f || text.empty()) return fontSize;
    // Steps of a few pixels: fine enough to look chosen, few enough layouts.
    constexpr int step = 2;
    // From 36 down to a minimum of 31 this tries 36, 34 and 32, then returns 31 untested, leaving
    // any overflow to Shown.
    for (int px = fontSize; px > minFontSize; px -= step)
        if (FitsAt(px, size)) return px;
    return minFontSize;
}

// Measures at fontSize, not at the fitted size, and counts lines that overflow would hide.
// Rounding up keeps a rectangle of this size from being slightly too small.
float Text::PreferredSize(Axis axis) const {
    if (axis == Axis::Horizontal) return std::ceil(LayoutFor(-1.0f).size.x);
    const RectTransform* rt = rectTransform();
    const float width = wrap && rt ? rt->rect().width : -1.0f;
    return std::ceil(LayoutFor(width).size.y);
}

// Counts occurrences, not distinct characters: the same missing one twice adds 2.
int Text::missingGlyphs() const {
    Font& f = UsedFont();
    int missing = 0;
    for (const Run& run : Runs(DecodeUtf8(text), color, richText))
        if (run.c != '\n' && run.c != ' ' && !f.HasGlyph(run.c)) ++missing;
    return missing;
}

std::string Text::Capped(std::string_view text, std::size_t maxCharacters) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character; any other starts one. For "aéb" capped
        // at 2, the cut comes at 'b', the third start, and keeps three bytes.
        const bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (starts && characters++ == maxCharacters) return std::string(text.substr(0, i));
    }
    return std::string(text);
}

std::string Text::plainText() const {
    std::u32string out;
    for (const Run& run : Runs(DecodeUtf8(text), color, richText)) out.push_back(run.c);
    return EncodeUtf8(out);
}

}  // namespace engine
