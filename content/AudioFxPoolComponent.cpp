#include "content/AudioFxPoolComponent.h"

#include "content/SoundFxManager.h"
#include "gameplay/ObjectBase.h"
#include "gameplay/WatchedObject.h"
#include "platform/engine/GameObject.h"

#include <algorithm>
#include <cctype>

namespace {

bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

}  // namespace

// A copy finds its watched object again inside the copied tree.
AudioFxPoolComponent::AudioFxPoolComponent(const AudioFxPoolComponent& other)
    : engine::Component(other),
      objectBase(other.objectBase),
      PlayerStates(other.PlayerStates),
      soundName(other.soundName),
      objectBaseDepth(WatchedObject::DepthAbove(other, other.objectBase.Get())) {}

void AudioFxPoolComponent::OnCreated() {
    if (objectBaseDepth >= 0) objectBase = WatchedObject::AtDepth(*this, objectBaseDepth);
    ObjectBase* watched = objectBase.Get();
    if (watched == nullptr) return;
    const engine::Handle<AudioFxPoolComponent> self(this);
    watched->OnStateChanged.AddForever([self](std::int32_t value) {
        if (const AudioFxPoolComponent* me = self.Get()) me->HandleState(value);
    });
}

void AudioFxPoolComponent::HandleState(std::int32_t value) const {
    const bool listed = std::any_of(PlayerStates.begin(), PlayerStates.end(),
                                    [value](ObjectState s) { return static_cast<std::int32_t>(s) == value; });
    if (listed && !IsBlank(soundName)) SoundFxManager::Play(soundName);
}
