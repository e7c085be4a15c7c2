#pragma once
#include "platform/ui/Graphic.h"

#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// Colour keys along 0..1, blended linearly between keys.
struct ColorGradient {
    std::vector<std::pair<float, glm::vec4>> keys;

    // Magenta-red to red, the interface's default accent gradient.
    static ColorGradient Default();
    glm::vec4 Evaluate(float t) const;
    bool operator==(const ColorGradient&) const = default;
};

// Lays a gradient over an interface graphic's vertices when its mesh is built.
class UIGradient : public engine::BaseMeshEffect {
public:
    enum class Type : std::int32_t { Horizontal = 0, Vertical = 1 };
    enum class Blend : std::int32_t { Override = 0, Add = 1, Multiply = 2 };

    Type gradientType = Type::Horizontal;
    Blend blendMode = Blend::Override;
    float _offset = 0.0f;
    ColorGradient effectGradient = ColorGradient::Default();

    Type GradientType() const { return gradientType; }
    void SetGradientType(Type value) { gradientType = value; }
    Blend BlendMode() const { return blendMode; }
    void SetBlendMode(Blend value) { blendMode = value; }
    float Offset() const { return _offset; }
    void SetOffset(float value) { _offset = value; }
    const ColorGradient& EffectGradient() const { return effectGradient; }
    void SetEffectGradient(ColorGradient value) { effectGradient = std::move(value); }

    // First and last keys; white without keys.
    glm::vec4 colorFirst() const;
    glm::vec4 colorLast() const;
    // A new gradient from first to last; this effect's own is not changed.
    static ColorGradient Set(const glm::vec4& first, const glm::vec4& last);
    glm::vec4 BlendColor(const glm::vec4& colorA, const glm::vec4& colorB) const;

    void ModifyMesh(engine::UiMesh& mesh, const engine::UiRect& rect) override;
    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<UIGradient>(*this); }
};
