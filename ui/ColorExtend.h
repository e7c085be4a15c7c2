#pragma once
#include "platform/render/Gradient.h"
#include "platform/tween/TweenHandle.h"

#include <glm/vec4.hpp>

#include <functional>
#include <string>

namespace engine {
class Graphic;
class Material;
class MeshRenderer;
class SceneText;
class SpriteRenderer;
}  // namespace engine

// Colour access for everything the game draws, and colour texts for rich
// text. Colours are r, g, b, a in 0..1; an html colour text is RRGGBBAA in
// upper case without "#".
class ColorExtend {
public:
    using Done = std::function<void()>;

    static glm::vec4 GetColor(const engine::Graphic& graphic);
    static glm::vec4 SetColor(engine::Graphic& graphic, const glm::vec4& color);
    static glm::vec4 SetAlpha(engine::Graphic& graphic, float alpha);
    static glm::vec4 GetColor(const engine::SpriteRenderer& sprite);
    static glm::vec4 SetColor(engine::SpriteRenderer& sprite, const glm::vec4& color);
    static glm::vec4 SetAlpha(engine::SpriteRenderer& sprite, float alpha);
    static glm::vec4 GetColor(const engine::Material& material);
    static glm::vec4 SetColor(engine::Material& material, const glm::vec4& color);
    static glm::vec4 SetAlpha(engine::Material& material, float alpha);
    // The shared material: every object sharing it changes.
    static glm::vec4 SetColor(engine::MeshRenderer& renderer, const glm::vec4& color);
    // Gives the renderer its own material copy first.
    static glm::vec4 SetAlpha(engine::MeshRenderer& renderer, float alpha);
    static glm::vec4 GetColor(const engine::SceneText& text);
    static glm::vec4 SetColor(engine::SceneText& text, const glm::vec4& color);
    static glm::vec4 SetAlpha(engine::SceneText& text, float alpha);

    // Runs the renderer's own material copy through the gradient from `from`
    // to `to`; answers the colour at `from`, transparent black without a renderer.
    static glm::vec4 DOColor(engine::MeshRenderer* meshRenderer, const engine::Gradient& gradient,
                             float duration = 1.0f, float from = 0.0f, float to = 1.0f);

    // a = alpha / 255, or 1 when negative.
    static glm::vec4 SetAlpha(glm::vec4 color, int alpha);
    // a = alpha, or 1 when negative.
    static glm::vec4 SetAlpha(glm::vec4 color, float alpha = -1.0f);

    // After the delay: to start, then to end, each over animationTime.
    static void DoColor(engine::Graphic* obj, glm::vec4 start, glm::vec4 end, float animationTime = 0.5f,
                        float delayTime = 0.0f, Done onStart = nullptr, Done onDone = nullptr);

    // The colour's r, g, b with alpha / 255; "BE0A00FF" (logged) when the
    // colour cannot be written, so that a colour tag stays well formed.
    static std::string ConverterColor(const glm::vec4& color, int alpha = 255);
    // The rich-text colour tag around str, full alpha.
    static std::string ConvertStringColor(const std::string& str, const glm::vec4& color);
};

class ColorExtentions {
public:
    // A 0..1 value tween blending a copy of color toward toColor; onBlend
    // hears each blended colour.
    static engine::TweenHandle DoColor(glm::vec4 color, glm::vec4 toColor, float duration,
                                       std::function<void(const glm::vec4&)> onBlend = nullptr);
};
