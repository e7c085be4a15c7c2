#pragma once
// Interface text faces: a chain of font families found through fontconfig,
// glyphs rasterised with FreeType into the shared interface atlas. A
// character the first face lacks is taken from the next face of the chain;
// one that no face has is left out (counted, never drawn as garbage).
#include "platform/render/UiAtlas.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

struct GlyphInfo {
    bool found = false;
    AtlasRegion region;  // invalid for blanks
    // Left and top bearing and advance in pixels at the asked size.
    float left = 0.0f;
    float top = 0.0f;
    float advance = 0.0f;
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

    explicit Font(std::vector<std::string> families);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Pixel sizes are clamped to 4..256.
    const GlyphInfo& Glyph(char32_t codepoint, int pixelSize);
    FontMetrics Metrics(int pixelSize);
    bool HasGlyph(char32_t codepoint);

    // Characters asked for that no face of the chain holds.
    std::uint64_t missingCount() const { return missing_; }
    int faceCount() const;
    // The file of each face that was found, in chain order.
    std::vector<std::string> faceFiles() const;

    // Drops the default font: for tests.
    static void Reset();

private:
    struct Faces;
    // Index of the first face holding the character, -1 when none does.
    int FaceFor(char32_t codepoint, unsigned& glyphIndex);

    std::unique_ptr<Faces> faces_;
    std::unordered_map<std::uint64_t, GlyphInfo> glyphs_;
    std::uint64_t missing_ = 0;
};

// Decodes UTF-8; bytes that are not valid UTF-8 are skipped.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

}  // namespace engine
