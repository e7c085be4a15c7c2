/*
 * Loads the main texture and routes properties by name: the main colour's aliases go to the color
 * field, other colours to a map.
 */
#include "platform/render/Material.h"

namespace engine {

bool Material::LoadTexture(const std::string& path) {
    std::shared_ptr<Texture> loaded = Texture::LoadFile(path);
    if (!loaded) return false;
    mainTexture = std::move(loaded);
    return true;
}

}  // namespace engine

namespace engine {

namespace {
bool IsMainColor(const std::string& name) { return name == "Tint" || name == "Tint Color" || name == "_Color"; }
}  // namespace

void Material::SetColor(const std::string& name, const glm::vec4& value) {
    if (IsMainColor(name)) color = value;
    else namedColors_[name] = value;
}

glm::vec4 Material::GetColor(const std::string& name) const {
    if (IsMainColor(name)) return color;
    const auto found = namedColors_.find(name);
    // A name that was never set reads as transparent black, and find keeps the read from adding an
    // entry.
    return found == namedColors_.end() ? glm::vec4(0.0f) : found->second;
}

void Material::SetTextureOffset(const std::string& name, const glm::vec2& value) {
    // Offsets under other names are dropped, and read back as zero.
    if (name == "_MainTex") mainTextureOffset = value;
}

glm::vec2 Material::GetTextureOffset(const std::string& name) const {
    return name == "_MainTex" ? mainTextureOffset : glm::vec2(0.0f);
}

}  // namespace engine
