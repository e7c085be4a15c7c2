/*
 * Checks that the installed interface fonts have a glyph for every character of every translation.
 * Each language file is read and parsed by LocalizedManager's own functions, its texts are split
 * into code points, and each point is looked up in the character sets that fontconfig reports.
 * Fonts are asked for coverage only; nothing is rendered. The result depends on the fonts of the
 * machine that runs the test.
 */
#include "ServicesTest.h"

#include "platform/engine/Paths.h"
#include "platform/store/FileSystem.h"
#include "services/LocalizedManager.h"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <set>

namespace {
// The faces the interface draws with: Latin, the fallback, CJK and Hangul.
constexpr std::array<const char*, 4> interfaceFaces = {"Inter", "DejaVu Sans", "Droid Sans Fallback", "NanumGothic"};

// Splits UTF-8 into code points, and gives an empty list for a bad lead byte or a sequence cut off
// by the end. An empty text also gives an empty list, so the caller's check rejects empty
// translations too.
std::vector<char32_t> CodePoints(const std::string& text) {
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the length: 0xC3 >> 5 is 0x6, so two bytes follow
        // this pattern.
        const int length = lead < 0x80 ? 1 : lead >> 5 == 0x6 ? 2 : lead >> 4 == 0xE ? 3 : lead >> 3 == 0x1E ? 4 : 0;
        if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) return {};
        // The mask keeps the payload bits of the lead. For C3 A9 it is 0x7F >> 2 = 0x1F, leaving
        // 3; the next byte adds 0x29, and 3 << 6 | 0x29 is U+00E9.
        char32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) point = point << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        points.push_back(point);
        i += static_cast<std::size_t>(length);
    }
    return points;
}

// Whether any installed font of the interface faces has a glyph for point.
class FaceCoverage {
public:
    // A configuration of our own, so that everything fontconfig holds is freed again.
    FaceCoverage() : config(FcInitLoadConfigAndFonts()) {
        for (const char* family : interfaceFaces) {
            FcPattern* pattern = FcPatternCreate();
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
            // Only the character set is requested, so the listed patterns carry no other property.
            FcObjectSet* objects = FcObjectSetBuild(FC_CHARSET, nullptr);
            if (FcFontSet* fonts = FcFontList(config, pattern, objects)) {
                for (int i = 0; i < fonts->nfont; ++i) {
                    FcCharSet* charset = nullptr;
                    // The set returned here belongs to the pattern and would go with the font set
                    // below. FcCharSetCopy takes a reference of our own, which the destructor
                    // gives back.
                    if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &charset) == FcResultMatch)
                        charsets.push_back(FcCharSetCopy(charset));
                }
                FcFontSetDestroy(fonts);
            }
            FcObjectSetDestroy(objects);
            FcPatternDestroy(pattern);
        }
    }
    ~FaceCoverage() {
        for (FcCharSet* charset : charsets) FcCharSetDestroy(charset);
        if (config != nullptr) FcConfigDestroy(config);
    }
    // A copy would hold the same pointers and release them a second time.
    FaceCoverage(const FaceCoverage&) = delete;
    FaceCoverage& operator=(const FaceCoverage&) = delete;

    bool Draws(char32_t point) const {
        // One face with the glyph is enough, as the faces stand in for each other.
        return std::any_of(charsets.begin(), charsets.end(),
                           [point](FcCharSet* charset) { return FcCharSetHasChar(charset, point); });
    }
    bool empty() const { return charsets.empty(); }

private:
    FcConfig* config;
    std::vector<FcCharSet*> charsets;
};

using LanguageGlyphsTest = ServicesTest;

TEST_F(LanguageGlyphsTest, TheInterfaceFacesDrawEveryTextOfEveryLanguage) {
    engine::Paths::SetResourcesPath(GAME_RESOURCES_DIR);
    const FaceCoverage faces;
    // Without a single face, each character would be reported missing; this names the real cause
    // instead.
    ASSERT_FALSE(faces.empty()) << "no interface face installed";
    for (const LocalizationCode& language : LocalizedManager::languages) {
        LocalizedManager::Table table;
        const auto text =
            engine::FileSystem::ReadAll(LocalizedManager::FilePath(language.code), LocalizedManager::maxFileBytes);
        ASSERT_TRUE(text && LocalizedManager::ParseTable(*text, table)) << language.code;
        for (const auto& [key, value] : table) {
            const std::vector<char32_t> points = CodePoints(value);
            EXPECT_FALSE(points.empty()) << language.code << " " << key << ": not UTF-8";
            // A set, so the number reported counts different characters, not how often they occur.
            std::set<char32_t> missing;
            for (const char32_t point : points) {
                // A line break is laid out, not drawn.
                if (point != U'\n' && !faces.Draws(point)) missing.insert(point);
            }
            EXPECT_TRUE(missing.empty()) << language.code << " " << key << ": " << missing.size() << " glyphs missing";
        }
        // The language's own name, shown on the language button.
        for (const char32_t point : CodePoints(std::string(language.name))) EXPECT_TRUE(faces.Draws(point)) << language.code;
    }
    engine::Paths::Reset();
}
}  // namespace
