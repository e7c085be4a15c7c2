#pragma once
// How a surface is drawn: a colour, an optional texture with offset and
// scale, lit (Lambert + ambient) or unlit, opaque or blended. Renderers share
// a material through shared_ptr; a renderer's own copy tints it alone.
#include "platform/render/Texture.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <map>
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

    // Colours by property name: "Tint", "Tint Color" and "_Color" are the
    // surface colour; other names are kept for whoever reads them.
    void SetColor(const std::string& name, const glm::vec4& value);
    glm::vec4 GetColor(const std::string& name) const;
    // Texture offset by name: "_MainTex" is the main texture's.
    void SetTextureOffset(const std::string& name, const glm::vec2& value);
    glm::vec2 GetTextureOffset(const std::string& name) const;

    glm::vec4 color{1.0f};
    std::shared_ptr<Texture> mainTexture;
    glm::vec2 mainTextureOffset{0.0f};
    glm::vec2 mainTextureScale{1.0f};
    bool lit = true;
    // Blended and drawn after the opaque surfaces, back to front.
    bool transparent = false;

private:
    std::map<std::string, glm::vec4> namedColors_;
};

}  // namespace engine
