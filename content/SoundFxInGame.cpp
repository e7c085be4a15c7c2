/*
 * Warms up one scene sound: the source is muted at creation, started on the first frame, and
 * polled once a frame until its position moves. It is then paused at that point if pauseOnLoad is
 * set, and unmuted for Play. Play does nothing while SoundManager is off.
 */
#include "content/SoundFxInGame.h"

#include "content/SoundManager.h"
#include "platform/engine/GameObject.h"

void SoundFxInGame::OnCreated() {
    if (!audioSource) audioSource = gameObject().GetComponent<AudioSourceComponent>();
    AudioSourceComponent* component = audioSource.Get();
    if (component == nullptr) return;
    engine::AudioSource& source = component->source();
    source.SetMute(true);
    source.SetPlayOnLoad(true);
    audioClip = source.clip();
}

void SoundFxInGame::OnFirstFrame() {
    AudioSourceComponent* component = audioSource.Get();
    if (component == nullptr) return;
    engine::AudioSource& source = component->source();
    // The source may have had its first frame before this flag was set.
    if (source.playOnLoad() && source.clip() && !source.isPlaying()) source.Play();
    StartRoutine(WaitReady());
}

engine::Routine SoundFxInGame::WaitReady() {
    // With maxLoop at 10 and countLoop at 0, this makes at most 11 passes. If the position never
    // moves, isReady stays false and the source is not paused, but it is still unmuted below.
    while (!isReady && countLoop <= maxLoop) {
        ++countLoop;
        AudioSourceComponent* component = audioSource.Get();
        if (component == nullptr) co_return;
        engine::AudioSource& source = component->source();
        const double position = source.time();
        const double length = audioClip ? audioClip->length() : 0.0;
        // A position equal to the clip's length does not count as started.
        if (position > 0.0 && position != length) {
            timeReady = static_cast<float>(position);
            if (pauseOnLoad) source.Pause();
            isReady = true;
            break;
        }
        co_await engine::NextFrame();
    }
    if (AudioSourceComponent* component = audioSource.Get()) {
        component->source().SetMute(false);
        component->source().SetVolume(1.0f);
    }
}

void SoundFxInGame::Play() {
    if (!SoundManager::IsOn()) return;
    AudioSourceComponent* component = audioSource.Get();
    if (component == nullptr) return;
    if (isPlayOneShot) component->source().PlayOneShot(audioClip);
    else component->source().Play();
}
