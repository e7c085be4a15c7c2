#pragma once
// How a surface is drawn: a colour, an optional texture with offset and
// scale, lit (Lambert + ambient) or unlit, opaque or blended. Renderers share
// a material through shared_ptr; a renderer's own copy tints it alone.
#include "platform/render/Texture.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <memory>
#include <string>

namespace engine {

class Material {
public:
    Material() = default;
    explicit Material(const glm::vec4& color, bool lit = true) : color(color), lit(lit) {}

    static std::shared_ptr<Material> Create(const glm::vec4& color = glm::vec4(1.0f), bool lit = true) {
        return std::make_shared<Material>(color, lit);
    }

    // False (with the error logged) keeps the current texture.
    bool LoadTexture(const std::string& path);

    glm::vec4 color{1.0f};
    std::shared_ptr<Texture> mainTexture;
    glm::vec2 mainTextureOffset{0.0f};
    glm::vec2 mainTextureScale{1.0f};
    bool lit = true;
    // Blended and drawn after the opaque surfaces, back to front.
    bool transparent = false;
};

}  // namespace engine
