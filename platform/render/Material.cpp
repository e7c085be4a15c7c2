#include "platform/render/Material.h"

namespace engine {

bool Material::LoadTexture(const std::string& path) {
    std::shared_ptr<Texture> loaded = Texture::LoadFile(path);
    if (!loaded) return false;
    mainTexture = std::move(loaded);
    return true;
}

}  // namespace engine
