#pragma once
// A picture or a plain coloured rectangle: simple, sliced (borders kept,
// middle stretched), tiled, or filled (horizontally, vertically or radially
// by a fill amount).
#include "platform/ui/Graphic.h"
#include "platform/ui/Sprite.h"

#include <memory>

namespace engine {

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1.0f;
    // Horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: 0 bottom,
    // 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    void Populate(UiMesh& mesh) override;
    float PreferredSize(Axis axis) const override;
    void SetNativeSize();
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Image>(*this); }

private:
    void Simple(UiMesh& mesh, const UiRect& r, const Texture* tex, glm::vec4 uv) const;
    void Sliced(UiMesh& mesh, const UiRect& r, const Texture* tex, glm::vec4 uv) const;
    void Tiled(UiMesh& mesh, const UiRect& r, const Texture* tex, glm::vec4 uv) const;
    void Filled(UiMesh& mesh, const UiRect& r, const Texture* tex, glm::vec4 uv) const;
};

}  // namespace engine
