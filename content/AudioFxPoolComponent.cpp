/*
 * Listens to a road object's state changes and, on a listed state, asks SoundFxManager to play the
 * effect called soundName; the component holds no source itself.
 */
#include "content/AudioFxPoolComponent.h"

#include "content/SoundFxManager.h"
#include "gameplay/ObjectBase.h"
#include "platform/engine/GameObject.h"

#include <algorithm>
#include <cctype>

namespace {

// An empty text counts as blank too, as all_of is true over no characters.
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

}  // namespace

void AudioFxPoolComponent::OnCreated() {
    ObjectBase* watched = objectBase.Get();
    if (watched == nullptr) return;
    const engine::Handle<AudioFxPoolComponent> self(this);
    // A handle rather than this, so a change after the component is gone does nothing.
    watched->OnStateChanged.AddForever([self](std::int32_t value) {
        if (const AudioFxPoolComponent* me = self.Get()) me->HandleState(value);
    });
}

void AudioFxPoolComponent::HandleState(std::int32_t value) const {
    const bool listed = std::any_of(PlayerStates.begin(), PlayerStates.end(),
                                    [value](ObjectState s) { return static_cast<std::int32_t>(s) == value; });
    if (listed && !IsBlank(soundName)) SoundFxManager::Play(soundName);
}
