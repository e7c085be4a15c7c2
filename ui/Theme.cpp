#include "ui/Theme.h"

#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/StaticReset.h"
#include "platform/render/Font.h"
#include "platform/ui/Sprite.h"
#include "ui/SpriteTable.h"

#include <optional>
#include <string>
#include <string_view>

namespace {
constexpr std::array<std::string_view, 4> ArtNames{"panel", "button", "bar", "frame"};
constexpr float ButtonHeight = 132.0f;

// The table and the pictures read from it, for one resources folder.
struct Loaded {
    std::string resources;
    std::optional<SpriteTable> table;
    std::array<std::optional<std::shared_ptr<engine::Sprite>>, ArtNames.size()> sprites;
};

Loaded& Cache() {
    static Loaded loaded;
    return loaded;
}

const engine::StaticReset::Entry resetStatics{&Theme::ResetStatics};

std::string ArtFolder() { return engine::Paths::resourcesPath() + "/ui/"; }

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
    if (sprite && sprite->size != glm::vec2(entry->width, entry->height))
        engine::Log::WarningF("Theme", "{} is {} x {}, the table says {} x {}: its corners may look off", entry->file,
                              sprite->size.x, sprite->size.y, entry->width, entry->height);
    return sprite;
}

}  // namespace

void Theme::ResetStatics() {
    Cache() = Loaded{};
}

std::shared_ptr<engine::Sprite> Theme::Sprite(Art art) {
    const auto index = static_cast<std::size_t>(art);
    Table();
    auto& slot = Cache().sprites[index];
    if (!slot) slot = LoadArt(ArtNames[index]);
    return *slot;
}

std::shared_ptr<engine::Sprite> Theme::IconSprite(char32_t codepoint, Type size) {
    // Sized now for layout; the glyph goes into the atlas when first drawn.
    const int pixels = Size(size);
    const engine::GlyphInfo& glyph = engine::Font::Default().Glyph(codepoint, pixels);
    if (!glyph.found || glyph.width == 0 || glyph.height == 0) return nullptr;
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = "icon";
    sprite->size = glm::vec2(glyph.width, glyph.height);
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
