/*
 * Keeps a sprite in the theme's colour while holding on to its own alpha. Theme events and
 * enabling both go through Followed, which picks the colour, and then SetColor, which fades to it
 * or writes it directly. The event handler also stores the fade time it was given, and later
 * enablings reuse it.
 */
#include "gameplay/ColorSprite.h"

#include "gameplay/ColorManager.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/TweenManager.h"

void ColorSprite::OnCreated() {
    if (!obj.Get()) obj = gameObject().GetComponent<engine::SpriteRenderer>();
    // Read before any fade has touched the sprite; Followed puts this alpha into each theme
    // colour.
    if (const engine::SpriteRenderer* sprite = obj.Get()) originalAlpha = sprite->color.a;
}

void ColorSprite::OnFirstFrame() {
    if (!highlightChanged && !mainChanged) return;
    listening = ColorManager::OnColorChanged.Add([this](glm::vec4 main, glm::vec4 highlight, float time, float delay) {
        timeAnimation = time;
        glm::vec4 color;
        if (Followed(main, highlight, color)) SetColor(color, time, delay);
    });
}

void ColorSprite::OnEnabled() {
    glm::vec4 color;
    // Takes the present theme from the statics, so the sprite catches up without waiting for the
    // next change event.
    if (Followed(ColorManager::MainColor, ColorManager::HighlightColor, color)) SetColor(color, timeAnimation, 0.0f);
}

bool ColorSprite::Followed(const glm::vec4& main, const glm::vec4& highlight, glm::vec4& out) const {
    if (!highlightChanged && !mainChanged) return false;
    out = highlightChanged ? highlight : main;
    // A negative alpha stands for opaque: -1 gives 1, while 0.4 stays 0.4.
    out.a = originalAlpha < 0.0f ? 1.0f : originalAlpha;
    return true;
}

void ColorSprite::SetColor(const glm::vec4& color, float animationTime, float delayTime) {
    engine::SpriteRenderer* sprite = obj.Get();
    if (sprite == nullptr) return;
    // One fade per sprite at a time: two would write the same colour in turn.
    engine::TweenManager::Kill(sprite);
    if (animationTime <= 0.0f && delayTime <= 0.0f) {
        sprite->color = color;
        return;
    }
    const engine::Handle<engine::SpriteRenderer> target(sprite);
    engine::TweenManager::To([target] { return target.Get() ? target->color : glm::vec4(0.0f); },
                             [target](glm::vec4 c) {
                                 if (target.Get()) target->color = c;
                             },
                             color, animationTime)
        .SetDelay(delayTime)
        .SetTarget(sprite);
}

// Leaves originalAlpha alone, so the next theme change or enabling brings the kept alpha back.
void ColorSprite::SetAlpha(float alpha, float animationTime) {
    engine::SpriteRenderer* sprite = obj.Get();
    if (sprite == nullptr) return;
    glm::vec4 color = sprite->color;
    color.a = alpha;
    SetColor(color, animationTime, 0.0f);
}
