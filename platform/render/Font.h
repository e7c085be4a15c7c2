#pragma once
// Interface text faces: a chain of font families found through fontconfig,
// glyphs rasterised with FreeType into the shared interface atlas. A
// character the first face lacks is taken from the next face of the chain;
// one that no face has is left out (counted, never drawn as garbage).
#include "platform/render/UiAtlas.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct FT_GlyphSlotRec_;

namespace engine {

struct GlyphInfo {
    bool found = false;
    // Advance in pixels at the asked size: all that laying out needs.
    float advance = 0.0f;
    // The size of its picture in pixels, known without rasterising; 0 for blanks.
    int width = 0;
    int height = 0;
    // Set once the glyph is drawn (DrawnGlyph): its picture in the atlas,
    // invalid for blanks, and its left and top bearing in pixels.
    bool drawn = false;
    AtlasRegion region;
    float left = 0.0f;
    float top = 0.0f;
};


struct FontMetrics {
    float ascender = 0.0f;
    float descender = 0.0f;  // negative, below the baseline
    float lineHeight = 0.0f;
};

class Font {
public:
    // The interface's chain: Latin face, fallback, CJK, Korean, icons.
    static const std::vector<std::string>& DefaultFamilies();
    static Font& Default();

    // The faces are looked for (fontconfig) and opened on first use, so a
    // run that never lays out or draws text never pays for them. With a
    // cacheFile, the lookup's answer is kept there for the next start.
    explicit Font(std::vector<std::string> families, std::string cacheFile = {});
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Pixel sizes are clamped to 4..256. Glyph measures only; DrawnGlyph
    // also rasterises into the atlas, on the first draw that needs it.
    const GlyphInfo& Glyph(char32_t codepoint, int pixelSize);
    const GlyphInfo& DrawnGlyph(char32_t codepoint, int pixelSize);
    // Glyph's advance alone, all that laying out text reads: a face of
    // outlines with a table of advances gives it without loading the glyph.
    float Advance(char32_t codepoint, int pixelSize);
    FontMetrics Metrics(int pixelSize);
    // The same as the first face gives them; none when no face is found.
    std::optional<FontMetrics> FaceMetrics(int pixelSize);
    // Line metrics an earlier start measured with the same faces: until the
    // faces are opened for something else, Metrics gives these, so a start
    // that lays out only empty texts never opens a face.
    void KnowMetrics(int pixelSize, FontMetrics metrics);
    bool HasGlyph(char32_t codepoint);

    // Characters asked for that no face of the chain holds.
    std::uint64_t missingCount() const { return missing_; }
    int faceCount();
    // The file of each face that was found, in chain order.
    std::vector<std::string> faceFiles();

    // The cacheFile of the default font (empty: it looks every time). Set
    // before the first text is laid out.
    static void KeepFacesIn(std::string cacheFile);

    // Drops the default font and its cache file's name: for tests.
    static void Reset();

private:
    struct Faces;
    Faces& faces();
    GlyphInfo& Measured(char32_t codepoint, int size);
    // Index of the first face holding the character, -1 when none does.
    int FaceFor(char32_t codepoint, unsigned& glyphIndex);
    // The glyph rendered in its face's slot; null when no face holds it or
    // it cannot be rendered.
    FT_GlyphSlotRec_* Render(char32_t codepoint, int size);
    // The file of each family, empty where there is none, from the cache
    // file or a lookup that renews it.
    std::vector<std::string> FamilyFiles() const;

    std::vector<std::string> families_;
    std::string cacheFile_;
    std::unique_ptr<Faces> faces_;
    std::unordered_map<std::uint64_t, GlyphInfo> glyphs_;
    // Advances read from a face's table, for glyphs not measured.
    std::unordered_map<std::uint64_t, float> advances_;
    std::unordered_map<int, FontMetrics> knownMetrics_;
    std::uint64_t missing_ = 0;
};

// Decodes UTF-8; bytes that are not valid UTF-8 are skipped.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

}  // namespace engine
