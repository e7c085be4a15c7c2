/*
 * Turns the theme's constants into styles for the builder, and supplies the sprites they carry.
 * Two function-local statics hold the state: the art table with its pictures, tied to one
 * resources folder, and the measured icon sizes, which can outlive the run in a cache file. An art
 * request goes through the table to a picture loaded on first use. An icon request looks in the
 * saved sizes first and asks the font when the size is unknown. KeepIconSizesIn belongs before the
 * first icon, because it discards the sizes held so far; KeepIconSizes writes them out later.
 */
#include "ui/Theme.h"

#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/StaticReset.h"
#include "platform/render/Font.h"
#include "platform/render/FontFaceCache.h"
#include "platform/store/AtomicFile.h"
#include "platform/ui/Sprite.h"
#include "ui/SpriteTable.h"

#include <fmt/format.h>

#include <bit>
#include <cstdint>
#include <charconv>
#include <filesystem>
#include <map>
#include <optional>
#include <unordered_map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {
// Indexed by the Art enum, so the order must match it: Art::Bar is 2 and finds "bar".
constexpr std::array<std::string_view, 4> ArtNames{"panel", "button", "bar", "frame"};
constexpr float ButtonHeight = 132.0f;

// The table and the pictures read from it, for one resources folder.
struct Loaded {
    std::string resources;
    std::optional<SpriteTable> table;
    // The outer optional tells whether loading was tried, the inner pointer whether it worked. A
    // failed picture is kept as a null pointer, so it is neither loaded nor logged again.
    std::array<std::optional<std::shared_ptr<engine::Sprite>>, ArtNames.size()> sprites;
};

Loaded& Cache() {
    static Loaded loaded;
    return loaded;
}

const engine::StaticReset::Entry resetStatics{&Theme::ResetStatics};

constexpr std::string_view IconHeader = "icon-sizes 2";
constexpr std::size_t IconCacheBytes = 64 * 1024;

// Packs the pixel size into the upper 32 bits and the character into the lower: 0xE88E at 56
// pixels becomes 0x380000E88E. Sorting by key therefore groups by size, then by character.
std::uint64_t IconKey(char32_t codepoint, int pixels) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(pixels)) << 32) | codepoint;
}

// What the sizes were measured with: this program (its font code and
// FreeType) and the font files the faces cache names, stamps and all.
std::string IconStamp(const std::string& facesFile) {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const std::optional<std::string> faces = engine::AtomicFile::Read(facesFile, engine::FontFaceCache::maxFileBytes);
    const std::optional<engine::FontFaceCache::Answer> answer =
        faces ? engine::FontFaceCache::Parse(*faces) : std::nullopt;
    // An empty stamp means that the sizes can't be vouched for; Read then ignores the file and
    // KeepIconSizes leaves it unwritten. It comes back when the program path or faces file can't
    // be read, the font families differ, or a font file no longer matches its stamp.
    if (!answer || answer->families != engine::Font::DefaultFamilies()) return {};
    for (const engine::FontFaceCache::Stamp& held : answer->stamps)
        if (engine::FontFaceCache::StampOf(held.path) != held) return {};
    const engine::FontFaceCache::Stamp stamp = engine::FontFaceCache::StampOf(program.string());
    // The length of the faces text goes in before the text itself. Read compares by prefix, and
    // without the length a shorter faces text could match the beginning of a longer saved one.
    return fmt::format("program\t{}\t{}\t{}\nfaces\t{}\n{}", stamp.path, stamp.size, stamp.time, faces->size(), *faces);
}

// The icon sizes in memory and the files behind them. `read` marks that loading was tried, `added`
// that a size was measured which the file doesn't hold yet.
struct IconSizes {
    std::string file, facesFile;
    bool read = false;
    bool added = false;
    std::unordered_map<std::uint64_t, glm::ivec2> sizes;

    // Loads the file all or nothing: lines are parsed into local containers, and a malformed one
    // returns before `sizes` or the font is touched. It must run before the first measurement,
    // since success replaces `sizes` outright.
    void Read() {
        // Set before anything can fail, so a missing or stale file is tried once and not again for
        // each icon.
        read = true;
        if (file.empty()) return;
        const std::optional<std::string> text = engine::AtomicFile::Read(file, IconCacheBytes);
        if (!text) return;
        const std::string stamp = IconStamp(facesFile);
        std::string_view rest(*text);
        const std::string head = std::string(IconHeader) + "\n" + stamp;
        if (stamp.empty() || !rest.starts_with(head)) return;
        rest.remove_prefix(head.size());
        std::unordered_map<std::uint64_t, glm::ivec2> found;
        // Line metrics first, one line a size of the type scale: "m", the
        // pixel size, then ascender, descender and line height as float bits.
        std::vector<std::pair<int, engine::FontMetrics>> metrics;
        // Icon lines begin with a hex digit, which "m" is not, so the prefix alone ends this
        // section.
        while (rest.starts_with("m ")) {
            int pixels = 0;
            std::uint32_t bits[3] = {};
            const char* at = rest.data() + 2;
            const char* const end = rest.data() + rest.size();
            // Reads one number and the separator it must end with, then moves `at` past both: from
            // "56 3f800000 " it takes 56 and stops at the 3. The test against `end` comes before
            // the separator is read, so a cut-off line fails without reading beyond the text.
            const auto field = [&](auto& value, int base, char after) {
                const auto [next, error] = std::from_chars(at, end, value, base);
                if (error != std::errc() || next == end || *next != after) return false;
                at = next + 1;
                return true;
            };
            if (!field(pixels, 10, ' ') || !field(bits[0], 16, ' ') || !field(bits[1], 16, ' ') ||
                !field(bits[2], 16, '\n'))
                return;
            // Going through the bits brings back exactly the float that was saved, with no decimal
            // rounding: 3f800000 is 1.0.
            metrics.emplace_back(pixels, engine::FontMetrics{std::bit_cast<float>(bits[0]), std::bit_cast<float>(bits[1]),
                                                              std::bit_cast<float>(bits[2])});
            rest.remove_prefix(static_cast<std::size_t>(at - rest.data()));
        }
        while (!rest.empty()) {
            // A line: the character in hex, then the pixel size, width and height.
            unsigned codepoint = 0;
            int pixels = 0, width = 0, height = 0;
            const char* at = rest.data();
            const char* const end = at + rest.size();
            const auto field = [&](auto& value, int base, char after) {
                const auto [next, error] = std::from_chars(at, end, value, base);
                if (error != std::errc() || next == end || *next != after) return false;
                at = next + 1;
                return true;
            };
            // IconSprite doesn't record a size with a zero side, so one here marks the file as
            // damaged. The line "e88e 56 48 50" gives character 0xE88E at 56 pixels a size of 48
            // by 50.
            if (!field(codepoint, 16, ' ') || !field(pixels, 10, ' ') || !field(width, 10, ' ') ||
                !field(height, 10, '\n') || width <= 0 || height <= 0)
                return;
            found[IconKey(codepoint, pixels)] = {width, height};
            rest.remove_prefix(static_cast<std::size_t>(at - rest.data()));
        }
        sizes = std::move(found);
        // Handed to the font last, once the icon lines have parsed too.
        for (const auto& [pixels, kept] : metrics) engine::Font::Default().KnowMetrics(pixels, kept);
    }
};

IconSizes& Icons() {
    static IconSizes icons;
    return icons;
}

std::string ArtFolder() { return engine::Paths::resourcesPath() + "/ui/"; }

// Loads the table on first use and again when the resources path changes. A reload also drops the
// pictures, since they came from the old folder, and ends the life of references taken earlier
// into the cache.
const SpriteTable& Table() {
    Loaded& loaded = Cache();
    if (loaded.table && loaded.resources == engine::Paths::resourcesPath()) return *loaded.table;
    loaded = Loaded{};
    loaded.resources = engine::Paths::resourcesPath();
    loaded.table = SpriteTable::Load(ArtFolder() + std::string(SpriteTable::FileName));
    for (const std::string& problem : loaded.table->problems())
        engine::Log::WarningF("Theme", "The interface art table: {}", problem);
    return *loaded.table;
}

std::shared_ptr<engine::Sprite> LoadArt(std::string_view name) {
    const SpriteTable::Entry* entry = Table().Find(name);
    if (entry == nullptr) {
        engine::Log::WarningF("Theme", "The interface art table has no {}: it draws as a plain rectangle", name);
        return nullptr;
    }
    std::shared_ptr<engine::Sprite> sprite = engine::Sprite::Load(ArtFolder() + entry->file, entry->border);
    // A size mismatch is a warning only; the sprite is still returned with the table's borders.
    if (sprite && sprite->size != glm::vec2(entry->width, entry->height))
        engine::Log::WarningF("Theme", "{} is {} x {}, the table says {} x {}: its corners may look off", entry->file,
                              sprite->size.x, sprite->size.y, entry->width, entry->height);
    return sprite;
}

}  // namespace

// Clears the file names along with the sizes, so nothing is saved until KeepIconSizesIn is called
// again.
void Theme::ResetStatics() {
    Cache() = Loaded{};
    Icons() = IconSizes{};
}

void Theme::KeepIconSizesIn(std::string cacheFile, std::string facesFile) {
    Icons() = IconSizes{};
    Icons().file = std::move(cacheFile);
    Icons().facesFile = std::move(facesFile);
}

void Theme::KeepIconSizes() {
    IconSizes& icons = Icons();
    // `added` keeps a run that measured nothing new from rewriting the file.
    if (!icons.added || icons.file.empty()) return;
    const std::string stamp = IconStamp(icons.facesFile);
    // Returns with `added` still set, so a later call can try again.
    if (stamp.empty()) return;
    // The hash map has no fixed order; sorting gives the same text for the same sizes. Sizes read
    // from the old file are included, as the file is replaced whole.
    std::map<std::uint64_t, glm::ivec2> sorted(icons.sizes.begin(), icons.sizes.end());
    std::string text = std::string(IconHeader) + "\n" + stamp;
    // The text sizes' line metrics too: a later start that lays out only
    // empty texts then opens no face at all.
    for (const int pixels : TypeSizes) {
        const std::optional<engine::FontMetrics> metrics = engine::Font::Default().FaceMetrics(pixels);
        if (!metrics) continue;
        text += fmt::format("m {} {:x} {:x} {:x}\n", pixels, std::bit_cast<std::uint32_t>(metrics->ascender),
                            std::bit_cast<std::uint32_t>(metrics->descender),
                            std::bit_cast<std::uint32_t>(metrics->lineHeight));
    }
    // Unpacks the key: the cast keeps the character, the shift leaves the pixel size, so
    // 0x380000E88E is written as "e88e 56".
    for (const auto& [key, size] : sorted)
        text += fmt::format("{:x} {} {} {}\n", static_cast<std::uint32_t>(key), key >> 32, size.x, size.y);
    // Read passes the same limit, so a longer text would be of no use to a later start.
    if (text.size() <= IconCacheBytes) engine::AtomicFile::WriteCache(icons.file, text);
    icons.added = false;
}

std::shared_ptr<engine::Sprite> Theme::Sprite(Art art) {
    const auto index = static_cast<std::size_t>(art);
    // Called for its effect: it may replace the whole cache, so it must come before `slot` refers
    // into it. LoadArt calls it again, but by then the path matches and the slot stays valid.
    Table();
    auto& slot = Cache().sprites[index];
    if (!slot) slot = LoadArt(ArtNames[index]);
    return *slot;
}

std::shared_ptr<engine::Sprite> Theme::IconSprite(char32_t codepoint, Type size) {
    // Sized now for layout; the glyph goes into the atlas when first drawn.
    const int pixels = Size(size);
    IconSizes& icons = Icons();
    if (!icons.read) icons.Read();
    glm::ivec2 measured{};
    if (const auto known = icons.sizes.find(IconKey(codepoint, pixels)); known != icons.sizes.end()) {
        measured = known->second;
    } else {
        const engine::GlyphInfo& glyph = engine::Font::Default().Glyph(codepoint, pixels);
        // A missing or blank glyph gives no sprite and isn't recorded, so the next request asks
        // the font again.
        if (!glyph.found || glyph.width == 0 || glyph.height == 0) return nullptr;
        measured = {glyph.width, glyph.height};
        icons.sizes.emplace(IconKey(codepoint, pixels), measured);
        icons.added = true;
    }
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = "icon";
    sprite->size = glm::vec2(measured);
    // Captures plain values, so it doesn't depend on this call's locals. If the glyph gets no
    // valid region, texture and uv stay as they were.
    sprite->pending = [codepoint, pixels](engine::Sprite& self) {
        const engine::GlyphInfo& glyph = engine::Font::Default().DrawnGlyph(codepoint, pixels);
        if (!glyph.region.valid()) return;
        self.texture = glyph.region.page;
        self.uv = glyph.region.uv;
    };
    return sprite;
}

engine::TextStyle Theme::Text(Type type, glm::vec4 color, engine::TextAnchor alignment) {
    // A text too long for its box shrinks by up to a step of the scale.
    const Type smaller = type == Type::Caption ? type : static_cast<Type>(static_cast<int>(type) - 1);
    return {Size(type), color, alignment, Size(smaller)};
}

engine::PanelStyle Theme::Panel(glm::vec4 color, bool raycast) { return {Sprite(Art::Panel), color, raycast}; }

engine::PanelStyle Theme::Plain(glm::vec4 color, bool raycast) { return {nullptr, color, raycast}; }

engine::IconStyle Theme::Icon(char32_t codepoint, Type size, glm::vec4 color) { return {IconSprite(codepoint, size), color}; }

engine::ButtonStyle Theme::Button(glm::vec4 color) {
    return {{Sprite(Art::Button), color, true}, Text(Type::Body), ButtonHeight};
}

engine::IconButtonStyle Theme::RoundButton(char32_t icon, glm::vec4 color) {
    return {{Sprite(Art::Button), color, true}, Icon(icon, Type::Display), 0.6f};
}

engine::BarStyle Theme::Bar(glm::vec4 fill) { return {Sprite(Art::Bar), Color::track, fill}; }

engine::StackStyle Theme::Stack(Gap spacing, Gap padding, engine::TextAnchor alignment) {
    const float pad = Space(padding);
    return {{pad, pad, pad, pad}, Space(spacing), alignment, false, true};
}
