/*
 * Reads and writes colours on graphics, sprites, materials, mesh renderers and scene texts, runs
 * colour tweens and writes colours as hex text. The accessors change the colour at once and return
 * the value now in place, while the tween functions return straight away and leave the rest to
 * later callbacks. Those callbacks outlive the call, so they hold handles and copies instead of
 * references to the arguments.
 */
#include "ui/ColorExtend.h"

#include "platform/engine/Handle.h"
#include "platform/engine/Log.h"
#include "platform/render/Gradient.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SceneText.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiTween.h"

#include <fmt/format.h>
#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

glm::vec4 ColorExtend::GetColor(const engine::Graphic& graphic) { return graphic.color; }
glm::vec4 ColorExtend::SetColor(engine::Graphic& graphic, const glm::vec4& color) { return graphic.color = color; }
glm::vec4 ColorExtend::SetAlpha(engine::Graphic& graphic, float alpha) {
    graphic.color.a = alpha;
    return graphic.color;
}
glm::vec4 ColorExtend::GetColor(const engine::SpriteRenderer& sprite) { return sprite.color; }
glm::vec4 ColorExtend::SetColor(engine::SpriteRenderer& sprite, const glm::vec4& color) { return sprite.color = color; }
glm::vec4 ColorExtend::SetAlpha(engine::SpriteRenderer& sprite, float alpha) {
    sprite.color.a = alpha;
    return sprite.color;
}
glm::vec4 ColorExtend::GetColor(const engine::Material& material) { return material.color; }
glm::vec4 ColorExtend::SetColor(engine::Material& material, const glm::vec4& color) { return material.color = color; }
glm::vec4 ColorExtend::SetAlpha(engine::Material& material, float alpha) {
    material.color.a = alpha;
    return material.color;
}
glm::vec4 ColorExtend::SetColor(engine::MeshRenderer& renderer, const glm::vec4& color) {
    // A renderer without a material gets a fresh one, so the write below has a target.
    if (!renderer.sharedMaterial()) renderer.SetSharedMaterial(engine::Material::Create());
    renderer.sharedMaterial()->color = color;
    return color;
}
glm::vec4 ColorExtend::SetAlpha(engine::MeshRenderer& renderer, float alpha) {
    engine::Material& own = renderer.material();
    own.color.a = alpha;
    return own.color;
}

glm::vec4 ColorExtend::GetColor(const engine::SceneText& text) { return text.color; }
glm::vec4 ColorExtend::SetColor(engine::SceneText& text, const glm::vec4& color) { return text.color = color; }
glm::vec4 ColorExtend::SetAlpha(engine::SceneText& text, float alpha) {
    text.color.a = alpha;
    return text.color;
}

glm::vec4 ColorExtend::DOColor(engine::MeshRenderer* meshRenderer, const engine::Gradient& gradient, float duration,
                               float from, float to) {
    if (meshRenderer == nullptr) return glm::vec4(0.0f);
    const glm::vec4 first = gradient.Evaluate(from);
    // Sets the first colour now, so the old one does not show until the tween's first step.
    meshRenderer->material().color = first;
    const engine::Handle<engine::MeshRenderer> h(meshRenderer);
    // The tween's getter and setter share this number: the setter stores each step and the getter
    // reads it back.
    auto value = std::make_shared<float>(from);
    // The tween keeps its own copy: the caller's gradient may be gone by then.
    engine::TweenManager::To([value] { return *value; },
                             [h, value, gradient](float v) {
                                 *value = v;
                                 // The renderer may be destroyed while the tween runs; the step
                                 // then changes no colour.
                                 if (engine::MeshRenderer* r = h.Get()) r->material().color = gradient.Evaluate(v);
                             },
                             to, duration)
        .SetTarget(meshRenderer);
    return first;
}

glm::vec4 ColorExtend::SetAlpha(glm::vec4 color, int alpha) {
    // The argument's type picks the scale: SetAlpha(color, 1) gives 1/255, nearly clear, while
    // SetAlpha(color, 1.0f) gives full alpha. 128 gives about 0.502. Values above 255 are not
    // clamped.
    color.a = alpha < 0 ? 1.0f : static_cast<float>(alpha) / 255.0f;
    return color;
}

glm::vec4 ColorExtend::SetAlpha(glm::vec4 color, float alpha) {
    // NaN fails the comparison and so gives 1 as well. Values above 1 pass through unchanged.
    color.a = alpha >= 0.0f ? alpha : 1.0f;
    return color;
}

void ColorExtend::DoColor(engine::Graphic* obj, glm::vec4 start, glm::vec4 end, float animationTime, float delayTime,
                          Done onStart, Done onDone) {
    if (obj == nullptr) return;
    const engine::Handle<engine::Graphic> h(obj);
    // The second tween is created when the first completes, so the delay counts once: with
    // animationTime 0.5 and delayTime 1 the run takes 2 seconds.
    engine::UiTween::Color(*obj, start, animationTime)
        .SetDelay(delayTime)
        .OnStart([onStart] { if (onStart) onStart(); })
        .OnComplete([h, end, animationTime, onDone] {
            // When the graphic is gone by now, the blend to end does not start and onDone is not
            // called.
            if (engine::Graphic* g = h.Get())
                engine::UiTween::Color(*g, end, animationTime).OnComplete([onDone] { if (onDone) onDone(); });
        });
}

std::string ColorExtend::ConverterColor(const glm::vec4& color, int alpha) {
    try {
        // The alpha argument takes the place of color.a, which is not read.
        const float channels[4] = {color.r, color.g, color.b, static_cast<float>(alpha) / 255.0f};
        int bytes[4];
        for (int i = 0; i < 4; ++i) {
            // Checked before the rounding, because NaN passes through clamp and lround has no
            // defined result for it.
            if (!std::isfinite(channels[i])) throw std::invalid_argument("colour channel is not a number");
            // Clamping keeps a byte within 0..255 and so within two hex digits. 0.5 becomes 127.5,
            // rounds to 128 and is written as 80; 1.7 is written as FF.
            bytes[i] = static_cast<int>(std::lround(std::clamp(channels[i], 0.0f, 1.0f) * 255.0f));
        }
        return fmt::format("{:02X}{:02X}{:02X}{:02X}", bytes[0], bytes[1], bytes[2], bytes[3]);
    } catch (const std::exception& e) {
        engine::Log::Error("", std::string("RGBConverter: ") + e.what() + "\n");
        // Callers write "<color=#" before it: the fallback must be digits only.
        return "BE0A00FF";
    }
}

std::string ColorExtend::ConvertStringColor(const std::string& str, const glm::vec4& color) {
    return "<color=#" + ConverterColor(color, 255) + ">" + str + "</color>";
}

engine::TweenHandle ColorExtentions::DoColor(glm::vec4 color, glm::vec4 toColor, float duration,
                                             std::function<void(const glm::vec4&)> onBlend) {
    // Shared storage keeps the blended colour from one step to the next after this call has
    // returned.
    auto own = std::make_shared<glm::vec4>(color);
    return engine::UiTween::Virtual(0.0f, 1.0f, duration, [own, toColor, onBlend](float t) {
        *own = glm::mix(*own, toColor, t);
        if (onBlend) onBlend(*own);
    });
}
