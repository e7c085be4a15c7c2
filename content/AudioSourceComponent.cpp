#include "content/AudioSourceComponent.h"

AudioSourceComponent::AudioSourceComponent() : audio(std::make_unique<engine::AudioSource>()) {}

void AudioSourceComponent::OnFirstFrame() {
    if (audio->playOnLoad() && audio->clip() && !audio->isPlaying()) audio->Play();
}

// A destroyed object must fall silent at once, not when its memory goes.
void AudioSourceComponent::OnDestroyed() { audio->Stop(); }
