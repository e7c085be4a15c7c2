/*
 * Drives one pre-rolled source from a road object's states. Each change reaches HandleState, which
 * arms the source on Init and plays it on a listed state; OnEnabled arms it too when the object is
 * already in Init.
 */
#include "content/AudioFxComponent.h"

#include "gameplay/ObjectBase.h"
#include "level/LevelManager.h"
#include "platform/engine/GameObject.h"

#include <algorithm>

void AudioFxComponent::OnCreated() {
    AudioSourceFx::OnCreated();
    ObjectBase* watched = objectBase.Get();
    if (watched == nullptr) return;
    const engine::Handle<AudioFxComponent> self(this);
    // The listener stays on the object for good, so it holds a handle and does nothing once the
    // component is gone.
    watched->OnStateChanged.AddForever([self](std::int32_t value) {
        if (AudioFxComponent* me = self.Get()) me->HandleState(value);
    });
}

void AudioFxComponent::OnEnabled() {
    const ObjectBase* watched = objectBase.Get();
    if (watched != nullptr && watched->State() == ObjectState::Init) Arm();
}

void AudioFxComponent::HandleState(std::int32_t value) {
    if (value == static_cast<std::int32_t>(ObjectState::Init)) Arm();
    if (Plays(value)) Play(Volume);
}

bool AudioFxComponent::Plays(std::int32_t value) const {
    const bool listed = std::any_of(PlayerStates.begin(), PlayerStates.end(),
                                    [value](ObjectState s) { return static_cast<std::int32_t>(s) == value; });
    if (!listed) return false;
    // With playAtFeverTime set, a listed state sounds only at ball state 4; otherwise at any.
    return !playAtFeverTime || LevelManager::ballState == FeverBallState;
}

void AudioFxComponent::Arm() {
    if (!gameObject().activeInHierarchy() || !clip) return;
    if (isBreakParent && transform().parent() != nullptr) transform().SetParent(nullptr);
    Init(clip);
    isInit = true;
}
