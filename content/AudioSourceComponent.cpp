/*
 * Owns the engine source of a scene object: a clone gets a new source with the same settings, the
 * first frame starts it if flagged, and destruction stops it.
 */
#include "content/AudioSourceComponent.h"

AudioSourceComponent::AudioSourceComponent() : audio(std::make_unique<engine::AudioSource>()) {}

AudioSourceComponent::AudioSourceComponent(const AudioSourceComponent& other)
    : engine::Component(other), audio(std::make_unique<engine::AudioSource>()) {
    const engine::AudioSource& from = *other.audio;
    audio->SetClip(from.clip());
    audio->SetVolume(from.volume());
    audio->SetMute(from.mute());
    audio->SetLoop(from.loop());
    audio->SetPitch(from.pitch());
    audio->SetPlayOnLoad(from.playOnLoad());
}

std::unique_ptr<engine::Component> AudioSourceComponent::Clone() const {
    return std::make_unique<AudioSourceComponent>(*this);
}

void AudioSourceComponent::OnFirstFrame() {
    // A source already started by other code is left running rather than begun again.
    if (audio->playOnLoad() && audio->clip() && !audio->isPlaying()) audio->Play();
}

// A destroyed object must fall silent at once, not when its memory goes.
void AudioSourceComponent::OnDestroyed() { audio->Stop(); }
