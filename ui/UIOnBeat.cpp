/*
 * Turns rhythm events into short visual pulses: one component flashes its whole list of sprites on
 * a beat, the other scales a single object per beat and moves round its list. Both take a
 * subscription to the same rhythm event when enabled and give it up when disabled, and both ask
 * BeatAllowed before they touch anything. The flashes run as two chained tweens, a quick one to
 * the peak and a slower one back to startColor.
 */
#include "ui/UIOnBeat.h"

#include "content/SpectrumExtend.h"
#include "core/GameStateManager.h"
#include "platform/tween/TweenManager.h"
#include "ui/TransformExtend.h"

#include <algorithm>

namespace {
constexpr float flashIn = 0.125f;
constexpr float flashOut = 0.5f;

// The tween holds a handle, so a sprite destroyed in mid-flash is skipped instead of written to.
// Naming the sprite as target lets the beat handler find its running tweens through Complete.
engine::TweenHandle TweenColor(engine::SpriteRenderer& sprite, const glm::vec4& to, float duration) {
    engine::Handle<engine::SpriteRenderer> handle = &sprite;
    return engine::TweenManager::To([handle] { return handle ? handle->color : glm::vec4(1.0f); },
                                    [handle](glm::vec4 c) {
                                        if (handle) handle->color = c;
                                    },
                                    to, duration)
        .SetTarget(&sprite);
}

engine::TweenHandle TweenAlpha(engine::SpriteRenderer& sprite, float to, float duration) {
    engine::Handle<engine::SpriteRenderer> handle = &sprite;
    return engine::TweenManager::To([handle] { return handle ? handle->color.a : 1.0f; },
                                    [handle](float a) {
                                        if (handle) handle->color.a = a;
                                    },
                                    to, duration)
        .SetTarget(&sprite);
}
}  // namespace

bool BeatAllowed(GameState onlyBeatOn, Quality onlyDoThan) {
    if (onlyBeatOn != GameState::None && onlyBeatOn != GameStateManager::CurrentState()) return false;
    // The comparison is strict: with onlyDoThan at Low, its default, beats at Low quality are
    // refused.
    return static_cast<int>(QualityManager::Quality()) > static_cast<int>(onlyDoThan);
}

void UIOnBeatColor::OnCreated() {
    for (const auto& sprite : spriteOnBeats)
        if (sprite) sprite->color = startColor;
}

void UIOnBeatColor::OnEnabled() {
    beat = SpectrumExtend::OnRhythmHandle.Add([this](float data) { OnRhythmHandle(data); });
}

void UIOnBeatColor::OnDisabled() { beat = {}; }

void UIOnBeatColor::OnRhythmHandle(float data) {
    if (!BeatAllowed(onlyBeatOn, onlyDoThan) || spriteOnBeats.empty()) return;
    for (const auto& handle : spriteOnBeats) {
        engine::SpriteRenderer* sprite = handle.Get();
        if (sprite == nullptr) continue;
        engine::TweenManager::Complete(sprite);
        if (useBeatDataToAlpha) {
            // With a scale of 0.5 and an end alpha of 1, a peak of 1.2 gives alpha 0.6, while a
            // peak of 3 is capped at 1.
            const float peak = std::min(scaleBeatDataToAlpha * data, endColor.a);
            const float rest = startColor.a;
            engine::Handle<engine::SpriteRenderer> back = handle;
            // The callback carries copies of the sprite handle and the resting alpha, so it does
            // not depend on this component still existing.
            TweenAlpha(*sprite, peak, flashIn).OnComplete([back, rest] {
                if (back) TweenAlpha(*back, rest, flashOut);
            });
        } else {
            const glm::vec4 rest = startColor;
            engine::Handle<engine::SpriteRenderer> back = handle;
            TweenColor(*sprite, endColor, flashIn).OnComplete([back, rest] {
                if (back) TweenColor(*back, rest, flashOut);
            });
        }
    }
}

void UIOnBeatColor::DoColor() {
    for (const auto& handle : spriteOnBeats) {
        engine::SpriteRenderer* sprite = handle.Get();
        if (sprite == nullptr) continue;
        const glm::vec4 rest = startColor;
        engine::Handle<engine::SpriteRenderer> back = handle;
        TweenColor(*sprite, endColor, flashIn).OnComplete([back, rest] {
            if (back) TweenColor(*back, rest, flashOut);
        });
    }
}

void UIOnBeatScale::OnEnabled() {
    beat = SpectrumExtend::OnRhythmHandle.Add([this](float data) { OnRhythmHandle(data); });
}

void UIOnBeatScale::OnDisabled() { beat = {}; }

void UIOnBeatScale::OnRhythmHandle(float) {
    if (!BeatAllowed(onlyBeatOn, onlyDoThan) || transformsOnBeat.empty()) return;
    const int count = static_cast<int>(transformsOnBeat.size());
    // The second modulo keeps negative indexes in range: with three objects, 3 wraps to 0 and -1
    // becomes 2.
    const int index = ((indexOnBeat % count) + count) % count;
    if (engine::GameObject* target = transformsOnBeat[static_cast<std::size_t>(index)].Get())
        TransformExtend::DoScale(&target->transform(), scaleFrom, scaleTo, timeAnimation, 0.0f, true);
    // Advances even when the entry is gone, so a destroyed object costs one beat and does not
    // stall the rotation.
    indexOnBeat = index + 1;
}
