// Shown names (stage lists, saves, the player's own songs) and language texts
// reach the screen through UTF-8 decoding and the label's layout: any bytes
// must decode to characters that encode and decode back to themselves, and
// lay out and fill a mesh without a fault. The first bytes choose the size,
// width and flags. FreeType and fontconfig stay outside the instrumentation
// (system libraries); the layout, the colour tags and the decoder are ours.
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/input/Screen.h"
#include "platform/render/Font.h"
#include "platform/render/UiAtlas.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

engine::Text* label = nullptr;
engine::RectTransform* box = nullptr;

void CheckUtf8(std::string_view bytes) {
    const std::u32string decoded = engine::DecodeUtf8(bytes);
    for (const char32_t c : decoded)
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) __builtin_trap();
    if (engine::DecodeUtf8(engine::EncodeUtf8(decoded)) != decoded) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetConsole(false);
    engine::Screen::SetSize(1080, 1920);
    engine::GameObject* canvas = engine::GameObject::Create("Canvas");
    engine::RectTransform* root = canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::Canvas>();
    box = engine::RectTransform::Create("Label", root);
    label = box->gameObject().AddComponent<engine::Text>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);
    CheckUtf8(text);
    label->text = std::string(text);
    label->fontSize = 8 + data[0] % 89;
    label->richText = (data[2] & 1) != 0;
    label->wrap = (data[2] & 2) != 0;
    label->lineSpacing = (data[2] & 4) != 0 ? 1.5f : 1.0f;
    const float width = static_cast<float>(data[1]) * 4.0f;
    box->SetSizeDelta({width, 200.0f});
    const engine::Text::Layout& wrapped = label->LayoutFor(width);
    if (wrapped.lines < 1 || wrapped.glyphs.size() > text.size()) __builtin_trap();
    (void)label->LayoutFor(-1.0f);
    engine::UiMesh mesh;
    label->Populate(mesh);
    (void)label->plainText();
    (void)label->missingGlyphs();
    // Every new character and size takes atlas room: start again before it grows large.
    if (engine::UiAtlas::Instance().pageCount() > 4) {
        engine::Font::Reset();
        engine::UiAtlas::Reset();
    }
    return 0;
}
