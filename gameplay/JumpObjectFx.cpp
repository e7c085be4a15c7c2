/*
 * Animates a jump mark from its note's states. Die flashes each registered sprite to its spent
 * colour, bobs the mark and plays its particles; Start puts the lit colours back; Init stops the
 * bob and returns the mark to rest. Sprites take part only once Light has recorded them, and the
 * tweens hold weak handles, so a sprite or mark may go away in mid-animation.
 */
#include "gameplay/JumpObjectFx.h"

#include "platform/engine/GameObject.h"
#include "platform/render/Gradient.h"
#include "platform/tween/TweenManager.h"

void ChangeColorObject::Deactivate(float duration) const {
    engine::SpriteRenderer* sprite = spriteObject.Get();
    if (sprite == nullptr) return;
    engine::Gradient flash;
    // White is reached a fifth of the way through: with a duration of 0.1 s that is at 0.02 s, and
    // the rest fades to the spent colour. Alpha stays 1 throughout, so the alpha of either colour
    // plays no part.
    flash.colorKeys = {{glm::vec3(activeColor), 0.0f}, {glm::vec3(1.0f), 0.2f}, {glm::vec3(deactiveColor), 1.0f}};
    flash.alphaKeys = {{1.0f, 0.0f}, {1.0f, 0.2f}, {1.0f, 1.0f}};
    engine::TweenManager::Kill(sprite);
    const engine::Handle<engine::SpriteRenderer> target(sprite);
    engine::TweenManager::To([] { return 0.0f; },
                             [target, flash](float t) {
                                 if (target.Get()) target->color = flash.Evaluate(t);
                             },
                             1.0f, duration)
        .SetEase(engine::Ease::Linear)
        .SetTarget(sprite)
        .SetDrawnOnly();
}

void JumpObjectFx::Light(engine::SpriteRenderer& sprite) {
    // Must run while the sprite shows its lit colour, since that colour is copied here. A white
    // sprite gets a spent colour of (0.35, 0.35, 0.4); alpha is kept.
    changeColors.push_back({&sprite, sprite.color, sprite.color * glm::vec4(0.35f, 0.35f, 0.4f, 1.0f)});
}

void JumpObjectFx::OnCreated() {
    NoteFxComponent::OnCreated();
    // The action relights the sprites by calling the handler directly with Start, whatever state
    // the action itself waits for.
    if (NoteActionByState* action = lightOn.Get())
        action->action.Add(*this, [this] { OnStateChanged(ObjectState::Start); });
}

void JumpObjectFx::OnStateChanged(ObjectState state) {
    switch (state) {
    case ObjectState::Die: {
        for (const ChangeColorObject& change : changeColors) change.Deactivate(bourceDuration);
        if (engine::GameObject* bobbing = mark.Get()) {
            const engine::Handle<engine::GameObject> target(bobbing);
            // The height is read from the mark itself as the start; the first loop moves it to
            // deepBource and the second brings it back.
            engine::TweenManager::To([target] { return target.Get() ? target->transform().localPosition().y : 0.0f; },
                                     [target](float y) {
                                         if (!target.Get()) return;
                                         glm::vec3 at = target->transform().localPosition();
                                         at.y = y;
                                         target->transform().SetLocalPosition(at);
                                     },
                                     deepBource, bourceDuration)
                .SetLoops(2, engine::LoopType::Yoyo)
                .SetTarget(bobbing)
                .SetDrawnOnly();
        }
        // The mark's own burst; never the shared element effects.
        if (engine::ParticleSystem* particle = DieParticle.Get()) particle->Play();
        break;
    }
    case ObjectState::Start:
        for (const ChangeColorObject& change : changeColors)
            if (engine::SpriteRenderer* sprite = change.spriteObject.Get()) sprite->color = change.activeColor;
        break;
    case ObjectState::Init:
        if (engine::GameObject* bobbing = mark.Get()) {
            // The bob must be stopped before the reset, or its next step would overwrite the
            // height set here.
            engine::TweenManager::Kill(bobbing);
            bobbing->transform().SetLocalPosition(glm::vec3(0.0f));
        }
        break;
    default: break;
    }
}
