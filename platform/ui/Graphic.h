#pragma once
// Something the interface draws: a colour, whether presses stop on it, and
// the quads it makes in its own rectangle. Mesh effects on the same object
// may recolour or move those vertices before they are drawn.
#include "platform/engine/Component.h"
#include "platform/render/UiDrawList.h"
#include "platform/ui/RectTransform.h"

#include <glm/vec4.hpp>

#include <vector>

namespace engine {

struct UiMeshQuad {
    const Texture* texture = nullptr;
    UiDrawList::Quad quad{};
};
using UiMesh = std::vector<UiMeshQuad>;

class Graphic : public Component {
public:
    glm::vec4 color{1.0f};
    // Multiplies the colour when drawn (pressed and disabled controls).
    glm::vec4 tint{1.0f};
    bool raycastTarget = true;

    RectTransform* rectTransform() const { return RectTransform::Of(&gameObject()); }
    // Quads in local coordinates; colours already multiplied by color.
    virtual void Populate(UiMesh& mesh) = 0;
    // Sizes a layout asks for when the graphic has a natural one; negative when not.
    virtual float PreferredSize(Axis /*axis*/) const { return -1.0f; }

    float alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }

protected:
    // One quad over a local rectangle with a uv rectangle.
    static UiMeshQuad MakeQuad(const Texture* texture, glm::vec2 lo, glm::vec2 hi, glm::vec4 uv, glm::vec4 color);
};

// Recolours or reshapes a graphic's vertices (gradients and the like).
class BaseMeshEffect : public Component {
public:
    virtual void ModifyMesh(UiMesh& mesh, const UiRect& rect) = 0;
};

// Blends the vertex colours from bottom to top (or left to right).
class GradientEffect : public BaseMeshEffect {
public:
    glm::vec4 bottom{1.0f};
    glm::vec4 top{1.0f};
    bool horizontal = false;
    void ModifyMesh(UiMesh& mesh, const UiRect& rect) override;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<GradientEffect>(*this); }
};

}  // namespace engine
