#include "platform/render/Font.h"

#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "platform/render/FontFaceCache.h"
#include "platform/render/FontconfigLibrary.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_FONT_FORMATS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

namespace engine {
namespace {

constexpr std::string_view tag = "Font";

std::unique_ptr<Font>& DefaultSlot() {
    static std::unique_ptr<Font> font;
    return font;
}

std::string& DefaultCacheFile() {
    static std::string file;
    return file;
}

const bool registered = [] {
    StaticReset::Register([] { Font::Reset(); });
    return true;
}();

// What fontconfig names for a family: the file, and every family that file
// declares (one file may stand for several families of a chain).
struct Found {
    std::string file;
    std::vector<std::string> families;
};

// The file fontconfig names for a family, only when it really is that family
// (fontconfig answers its best guess for anything).
Found FindFamily(const FontconfigApi& fc, FcConfig* config, const std::string& family) {
    Found found;
    FcPattern* pattern = fc.nameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (pattern == nullptr) return found;
    fc.configSubstitute(config, pattern, FcMatchPattern);
    fc.defaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = fc.fontMatch(config, pattern, &result);
    if (match != nullptr) {
        FcChar8* name = nullptr;
        FcChar8* path = nullptr;
        bool same = false;
        std::vector<std::string> names;
        for (int i = 0; fc.patternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
            if (fc.strCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0) same = true;
            names.emplace_back(reinterpret_cast<const char*>(name));
        }
        if (same && fc.patternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
            found.file = reinterpret_cast<const char*>(path);
            found.families = std::move(names);
        }
        fc.patternDestroy(match);
    }
    fc.patternDestroy(pattern);
    return found;
}

// The system's whole configuration is dozens of files to parse, most of
// start-up; the usual folders with their caches find a family by name as
// well. A family they lack is looked for in the whole configuration.
constexpr const char* quickConfig = R"(<?xml version="1.0"?>
<fontconfig>
  <dir>/usr/share/fonts</dir>
  <dir>/usr/local/share/fonts</dir>
  <dir prefix="xdg">fonts</dir>
  <dir>~/.fonts</dir>
  <cachedir>/var/cache/fontconfig</cachedir>
  <cachedir prefix="xdg">fontconfig</cachedir>
  <cachedir>~/.fontconfig</cachedir>
</fontconfig>)";

FcConfig* QuickConfig(const FontconfigApi& fc) {
    FcConfig* config = fc.configCreate();
    if (config == nullptr) return nullptr;
    if (!fc.configParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(quickConfig), FcFalse) ||
        !fc.configBuildFonts(config)) {
        fc.configDestroy(config);
        return nullptr;
    }
    return config;
}

// Configurations made on first use and dropped with it, so that fontconfig
// keeps nothing for the rest of the run. Without the library (logged once)
// no family is found.
class Configs {
public:
    Configs() = default;
    Configs(const Configs&) = delete;
    Configs& operator=(const Configs&) = delete;
    ~Configs() {
        if (quick_) fc_->configDestroy(quick_);
        if (full_) fc_->configDestroy(full_);
    }

    Found Find(const std::string& family) {
        if (!quickTried_) {
            quickTried_ = true;
            std::string error;
            fc_ = FontconfigLibrary::Get(error);
            quick_ = fc_ ? QuickConfig(*fc_) : nullptr;
        }
        if (!fc_) return {};
        Found found = quick_ ? FindFamily(*fc_, quick_, family) : Found{};
        if (!found.file.empty()) return found;
        if (!fullTried_) {
            fullTried_ = true;
            full_ = fc_->initLoadConfigAndFonts();
            if (full_ == nullptr) Log::Warning(tag, "fontconfig did not start");
        }
        return full_ ? FindFamily(*fc_, full_, family) : Found{};
    }

    // Family names compared as fontconfig compares them.
    bool SameFamily(const std::string& a, const std::string& b) const {
        return fc_ && fc_->strCmpIgnoreCase(reinterpret_cast<const FcChar8*>(a.c_str()),
                                            reinterpret_cast<const FcChar8*>(b.c_str())) == 0;
    }

private:
    std::shared_ptr<const FontconfigApi> fc_;
    FcConfig* quick_ = nullptr;
    FcConfig* full_ = nullptr;
    bool quickTried_ = false;
    bool fullTried_ = false;
};

int ClampSize(int size) { return std::clamp(size, 4, 256); }

std::uint64_t Key(char32_t codepoint, int size) { return (static_cast<std::uint64_t>(size) << 32) | codepoint; }

}  // namespace

// Each family is looked for and its face opened when a character first asks
// for it: most text is held by the first face, and finding and opening the
// fallback faces (above all the large CJK ones) was most of what the first
// text of a start cost. The chain is the families' files in order, each file
// once: a family whose file an earlier family gave adds nothing.
struct Font::Faces {
    FT_Library library = nullptr;
    std::vector<std::string> families;
    std::vector<bool> looked;
    // Empty for a family with no file, or with the file of an earlier family.
    std::vector<std::string> files;
    std::vector<FT_Face> faces;  // null until opened
    std::vector<bool> unopenable;
    std::vector<int> sizes;  // pixel size each face is set to
    // Per face: -1 not asked yet, else whether its table gives the advances.
    std::vector<signed char> tableAdvances;
    // Kept while some family is not looked for yet.
    std::unique_ptr<Configs> configs;
    std::size_t unlooked = 0;

    explicit Faces(const std::vector<std::string>& chain)
        : families(chain), looked(chain.size(), false), files(chain.size()), faces(chain.size(), nullptr),
          unopenable(chain.size(), false), sizes(chain.size(), 0), tableAdvances(chain.size(), -1),
          unlooked(chain.size()) {}
    ~Faces() {
        for (FT_Face face : faces)
            if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
    std::size_t count() const { return families.size(); }

    // Every family's file at once (from a cache or a lookup).
    void Take(const std::vector<std::string>& found) {
        std::set<std::string> seen;
        for (std::size_t i = 0; i < count(); ++i) {
            looked[i] = true;
            if (found[i].empty()) Log::WarningF(tag, "No font of the family '{}'", families[i]);
            else if (seen.insert(found[i]).second) files[i] = found[i];
        }
        unlooked = 0;
    }
    // Looks for one family's file. It can only be an earlier family's file
    // when it declares that family, so only such a family is looked for too.
    void Look(std::size_t index) {
        if (looked[index]) return;
        looked[index] = true;
        Found found = configs ? configs->Find(families[index]) : Found{};
        if (found.file.empty()) Log::WarningF(tag, "No font of the family '{}'", families[index]);
        for (std::size_t j = 0; j < index && !found.file.empty(); ++j) {
            const bool maybe = looked[j] || std::any_of(found.families.begin(), found.families.end(),
                                                        [&](const std::string& name) {
                                                            return configs->SameFamily(name, families[j]);
                                                        });
            if (!maybe) continue;
            Look(j);
            if (files[j] == found.file) found.file.clear();
        }
        files[index] = std::move(found.file);
        // Fontconfig keeps nothing once every family is known.
        if (--unlooked == 0) configs.reset();
    }
    // The face, looked for and opened on first use; null when there is none.
    FT_Face Open(std::size_t index) {
        if (faces[index] != nullptr || unopenable[index]) return faces[index];
        Look(index);
        if (files[index].empty()) {
            unopenable[index] = true;
            return nullptr;
        }
        if (FT_New_Face(library, files[index].c_str(), 0, &faces[index]) != 0) {
            Log::WarningF(tag, "Cannot open the font '{}'", files[index]);
            faces[index] = nullptr;
            unopenable[index] = true;
        }
        return faces[index];
    }
    // The first face of the chain that opens, or -1.
    int First() {
        for (std::size_t i = 0; i < count(); ++i)
            if (Open(i) != nullptr) return static_cast<int>(i);
        return -1;
    }
    // A fixed (not variable) face of PostScript outlines with a table of
    // advances: loading a glyph there gives the table's advance scaled and
    // rounded to whole pixels, which reading the table alone gives too.
    // TrueType faces can move advances as they hint, so they load.
    bool TableAdvances(std::size_t index) {
        if (tableAdvances[index] < 0) {
            const FT_Face face = faces[index];
            const char* format = FT_Get_Font_Format(face);
            const auto* header = FT_IS_SFNT(face) ? static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA))
                                                  : nullptr;
            tableAdvances[index] = format != nullptr && std::string_view(format) == "CFF" && FT_IS_SCALABLE(face) &&
                                   !FT_HAS_MULTIPLE_MASTERS(face) && header != nullptr && header->number_Of_HMetrics > 0;
        }
        return tableAdvances[index] > 0;
    }
    void SetSize(std::size_t index, int size) {
        if (sizes[index] == size) return;
        FT_Set_Pixel_Sizes(faces[index], 0, static_cast<FT_UInt>(size));
        sizes[index] = size;
    }
};

const std::vector<std::string>& Font::DefaultFamilies() {
    static const std::vector<std::string> families{"Inter", "DejaVu Sans", "Droid Sans Fallback", "NanumGothic", "Material Icons"};
    return families;
}

Font& Font::Default() {
    (void)registered;
    auto& slot = DefaultSlot();
    if (!slot) slot = std::make_unique<Font>(DefaultFamilies(), DefaultCacheFile());
    return *slot;
}

void Font::KeepFacesIn(std::string cacheFile) { DefaultCacheFile() = std::move(cacheFile); }

void Font::Reset() {
    DefaultSlot().reset();
    DefaultCacheFile().clear();
}

std::vector<std::string> Font::FamilyFiles() const {
    if (std::optional<std::vector<std::string>> kept = FontFaceCache::Files(cacheFile_, families_)) return *kept;
    Configs configs;
    std::vector<std::string> files;
    for (const std::string& family : families_) files.push_back(configs.Find(family).file);
    FontFaceCache::Keep(cacheFile_, families_, files);
    return files;
}

Font::Font(std::vector<std::string> families, std::string cacheFile)
    : families_(std::move(families)), cacheFile_(std::move(cacheFile)) {}

Font::Faces& Font::faces() {
    if (faces_) return *faces_;
    faces_ = std::make_unique<Faces>(families_);
    if (FT_Init_FreeType(&faces_->library) != 0) {
        Log::Error(tag, "FreeType did not start: interface text is not drawn");
        // No chain without the library: nothing is looked for or opened.
        faces_->library = nullptr;
        faces_ = std::make_unique<Faces>(std::vector<std::string>{});
        return *faces_;
    }
    // A cache is written for the whole chain, so with one every family is
    // known at once; without, each is looked for when first needed.
    if (!cacheFile_.empty()) faces_->Take(FamilyFiles());
    else faces_->configs = std::make_unique<Configs>();
    if (faces_->First() < 0) Log::Error(tag, "No interface font found: text is not drawn");
    return *faces_;
}

Font::~Font() = default;

int Font::faceCount() { return static_cast<int>(faceFiles().size()); }

std::vector<std::string> Font::faceFiles() {
    Faces& held = faces();
    std::vector<std::string> opened;
    for (std::size_t i = 0; i < held.count(); ++i)
        if (held.Open(i) != nullptr) opened.push_back(held.files[i]);
    return opened;
}

int Font::FaceFor(char32_t codepoint, unsigned& glyphIndex) {
    Faces& held = faces();
    const int count = static_cast<int>(held.count());
    // Private characters mean interface icons, which the last face of the
    // chain holds; a text face's own private characters are something else.
    const bool icon = codepoint >= 0xE000 && codepoint <= 0xF8FF;
    for (int k = 0; k < count; ++k) {
        const int i = icon ? count - 1 - k : k;
        const FT_Face face = held.Open(static_cast<std::size_t>(i));
        if (face == nullptr) continue;
        glyphIndex = FT_Get_Char_Index(face, codepoint);
        if (glyphIndex != 0) return i;
    }
    return -1;
}

bool Font::HasGlyph(char32_t codepoint) {
    unsigned index = 0;
    return FaceFor(codepoint, index) >= 0;
}

FontMetrics Font::Metrics(int pixelSize) {
    const int size = ClampSize(pixelSize);
    return FaceMetrics(size).value_or(FontMetrics{size * 0.8f, -size * 0.2f, size * 1.2f});
}

std::optional<FontMetrics> Font::FaceMetrics(int pixelSize) {
    const int size = ClampSize(pixelSize);
    if (!faces_) {
        if (const auto known = knownMetrics_.find(size); known != knownMetrics_.end()) return known->second;
    }
    Faces& held = faces();
    const int first = held.First();
    if (first < 0) return std::nullopt;
    held.SetSize(static_cast<std::size_t>(first), size);
    const FT_Size_Metrics& m = held.faces[static_cast<std::size_t>(first)]->size->metrics;
    return FontMetrics{m.ascender / 64.0f, m.descender / 64.0f, m.height / 64.0f};
}

void Font::KnowMetrics(int pixelSize, FontMetrics metrics) { knownMetrics_[ClampSize(pixelSize)] = metrics; }

// Loading without rendering gives the advance and the picture's size that
// rendering would: FreeType sizes the bitmap as it loads the outline.
const GlyphInfo& Font::Glyph(char32_t codepoint, int pixelSize) { return Measured(codepoint, ClampSize(pixelSize)); }

GlyphInfo& Font::Measured(char32_t codepoint, int size) {
    auto [it, added] = glyphs_.try_emplace(Key(codepoint, size));
    if (!added) return it->second;
    GlyphInfo& info = it->second;
    info.advance = size * 0.5f;
    unsigned index = 0;
    const int faceIndex = FaceFor(codepoint, index);
    if (faceIndex < 0) {
        ++missing_;
        Log::WarningF(tag, "No face holds the character U+{:04X}", static_cast<unsigned>(codepoint));
        return info;
    }
    Faces& held = faces();
    held.SetSize(static_cast<std::size_t>(faceIndex), size);
    FT_Face face = held.faces[static_cast<std::size_t>(faceIndex)];
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return info;
    info.found = true;
    info.advance = face->glyph->advance.x / 64.0f;
    info.width = static_cast<int>(face->glyph->bitmap.width);
    info.height = static_cast<int>(face->glyph->bitmap.rows);
    return info;
}

float Font::Advance(char32_t codepoint, int pixelSize) {
    const int size = ClampSize(pixelSize);
    const std::uint64_t key = Key(codepoint, size);
    if (const auto measured = glyphs_.find(key); measured != glyphs_.end()) return measured->second.advance;
    if (const auto read = advances_.find(key); read != advances_.end()) return read->second;
    unsigned index = 0;
    const int faceIndex = FaceFor(codepoint, index);
    Faces& held = faces();
    const auto i = static_cast<std::size_t>(faceIndex);
    // A character no face holds is counted and logged as measuring does.
    if (faceIndex < 0 || !held.TableAdvances(i)) return Measured(codepoint, size).advance;
    held.SetSize(i, size);
    FT_Face face = held.faces[i];
    FT_Fixed units = 0;
    if (FT_Get_Advance(face, index, FT_LOAD_NO_SCALE, &units) != 0) return Measured(codepoint, size).advance;
    // As FreeType scales the advance of a hinted glyph, to whole pixels in 26.6.
    const FT_Pos advance = (FT_MulFix(units, face->size->metrics.x_scale) + 32) & -64;
    return advances_.emplace(key, static_cast<float>(advance) / 64.0f).first->second;
}

FT_GlyphSlotRec_* Font::Render(char32_t codepoint, int size) {
    unsigned index = 0;
    const int faceIndex = FaceFor(codepoint, index);
    if (faceIndex < 0) return nullptr;
    Faces& held = faces();
    held.SetSize(static_cast<std::size_t>(faceIndex), size);
    FT_Face face = held.faces[static_cast<std::size_t>(faceIndex)];
    return FT_Load_Glyph(face, index, FT_LOAD_RENDER) == 0 ? face->glyph : nullptr;
}

namespace {

// White with the coverage as alpha, rows top first.
std::vector<std::uint8_t> Coverage(const FT_Bitmap& bitmap) {
    const int width = static_cast<int>(bitmap.width);
    const int height = static_cast<int>(bitmap.rows);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 255);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        for (int x = 0; x < width; ++x) {
            std::uint8_t coverage = 0;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) coverage = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            else if (bitmap.pixel_mode == FT_PIXEL_MODE_BGRA) coverage = row[x * 4 + 3];
            else coverage = row[x];
            rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 3] = coverage;
        }
    }
    return rgba;
}

}  // namespace

const GlyphInfo& Font::DrawnGlyph(char32_t codepoint, int pixelSize) {
    const int size = ClampSize(pixelSize);
    GlyphInfo& info = Measured(codepoint, size);
    if (info.drawn || !info.found) return info;
    info.drawn = true;
    const FT_GlyphSlot slot = Render(codepoint, size);
    if (slot == nullptr) return info;
    info.left = static_cast<float>(slot->bitmap_left);
    info.top = static_cast<float>(slot->bitmap_top);
    const int width = static_cast<int>(slot->bitmap.width);
    const int height = static_cast<int>(slot->bitmap.rows);
    if (width > 0 && height > 0) info.region = UiAtlas::Instance().Add(width, height, Coverage(slot->bitmap));
    return info;
}

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t value = 0;
        if (c < 0x80) value = c;
        else if ((c & 0xE0) == 0xC0) { extra = 1; value = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; value = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; value = c & 0x07; }
        else { ++i; continue; }
        bool ok = i + static_cast<std::size_t>(extra) < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) ok = false;
            else value = (value << 6) | (next & 0x3F);
        }
        if (!ok || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
            ++i;
            continue;
        }
        out.push_back(value);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) out.push_back(static_cast<char>(c));
        else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace engine
