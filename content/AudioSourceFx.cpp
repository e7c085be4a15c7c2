/*
 * Keeps a source rolled up to the sound latency and paused there, so a play is an unpause.
 * IEMakeAudioReady does the rolling and sets isReady; Sound clears it, and a play that goes
 * through Sound is followed by a new arming that waits for the clip to end. armingRoutine holds
 * whichever routine owns the source, an arming or a delayed play, and a call that starts another
 * stops it first.
 */
#include "content/AudioSourceFx.h"

#include "content/SoundFxManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

#include <cmath>

namespace {
const std::shared_ptr<engine::AudioClip> kNoClip;
}

void AudioSourceFx::OnCreated() {
    if (!audioSource) audioSource = gameObject().GetComponent<AudioSourceComponent>();
}

engine::AudioSource* AudioSourceFx::Source() const {
    AudioSourceComponent* component = audioSource.Get();
    return component ? &component->source() : nullptr;
}

const std::shared_ptr<engine::AudioClip>& AudioSourceFx::Clip() const {
    const engine::AudioSource* source = Source();
    return source ? source->clip() : kNoClip;
}

bool AudioSourceFx::IsMute() const {
    const engine::AudioSource* source = Source();
    return source == nullptr || source->mute();
}

void AudioSourceFx::SetIsMute(bool mute) {
    if (engine::AudioSource* source = Source()) source->SetMute(mute);
}

void AudioSourceFx::Init(std::shared_ptr<engine::AudioClip> clip) {
    if (engine::AudioSource* source = Source()) source->SetClip(std::move(clip));
    MakeAudioReady();
}

void AudioSourceFx::MakeAudioReady() { StartArming(0.0f); }

void AudioSourceFx::StartArming(float waitToPooling) {
    // Two armings at once would both change the volume and position of the one source.
    if (armingRoutine.IsRunning()) StopRoutine(armingRoutine);
    armingRoutine = engine::RoutineHandle();
    armingRoutine = StartRoutine(IEMakeAudioReady(waitToPooling));
}

engine::Routine AudioSourceFx::IEMakeAudioReady(float waitToPooling) {
    isReady = false;
    engine::AudioSource* source = Source();
    if (source == nullptr || !source->clip()) co_return;
    const double latency = SoundFxManager::SoundLatency();
    // Such a clip would end before the latency point is passed, so it counts as ready without
    // being rolled.
    if (source->clip()->length() <= latency) {
        isReady = true;
        armingRoutine = engine::RoutineHandle();
        co_return;
    }
    if (waitToPooling > 0.0f) co_await engine::Seconds(waitToPooling);
    // Fetched again after each wait, as the component may have gone meanwhile.
    source = Source();
    if (source == nullptr) co_return;
    const float volume = source->volume();
    // Rolled at volume zero, not muted, so a mute set by the caller stays as it is; the old volume
    // returns once paused.
    source->SetVolume(0.0f);
    source->Stop();
    source->Play();
    double budget = ArmTimeOut;
    while (source->time() <= latency) {
        budget -= engine::Time::deltaTime();
        if (budget <= 0.0) {
            engine::Log::Warning("", gameObject().name() + " TimeOut");
            // Running out of time ends only the wait: the source is still paused, placed and
            // marked ready below.
            break;
        }
        co_await engine::NextFrame();
        source = Source();
        if (source == nullptr) co_return;
    }
    const std::shared_ptr<engine::AudioClip>& clip = source->clip();
    if (!clip) {
        engine::Log::Error("", "FxAudioSource : " + gameObject().name() + " null");
        co_return;
    }
    if (!source->isPlaying()) {
        engine::Log::Warning("", "FxAudioSource : " + gameObject().name() + "playing = false");
        source->Play();
    }
    source->Pause();
    source->SetVolume(volume);
    // Cut down to a whole sample, and pauseTime is worked out from it: latency 0.15 s at 22050 Hz
    // gives 3307 samples, or 0.14998 s, which still passes the pool's test against the latency
    // point.
    const int samples = static_cast<int>(latency * clip->frequency());
    source->SetTimeSamples(samples);
    pauseTime = static_cast<float>(samples) / static_cast<float>(clip->frequency());
    isReady = true;
    armingRoutine = engine::RoutineHandle();
}

void AudioSourceFx::Sound(float volume, double attime) {
    engine::AudioSource* source = Source();
    if (source == nullptr) return;
    isReady = false;
    source->SetVolume(volume);
    // Play passes -1 to go on from where the source is paused.
    if (attime >= 0.0) source->SetTime(attime);
    source->UnPause();
}

void AudioSourceFx::Play(float volume) {
    engine::AudioSource* source = Source();
    if (source == nullptr || !SoundFxManager::IsOn()) return;
    // No latency means nothing to roll past: the clip starts from its beginning, ready or not, and
    // needs no new arming.
    if (SoundFxManager::SoundLatency() == 0.0f) {
        source->SetVolume(volume);
        source->Play();
        return;
    }
    if (!isReady) return;
    Sound(volume, -1.0);
    const std::shared_ptr<engine::AudioClip>& clip = source->clip();
    // A clip of 1.2 s is armed again after 1.216 s; sooner would cut its end.
    StartArming(static_cast<float>((clip ? clip->length() : 0.0) + 0.016));
}

void AudioSourceFx::PlayAtTime(float volume, float attime) {
    engine::AudioSource* source = Source();
    if (source == nullptr || !SoundFxManager::IsOn()) return;
    const std::shared_ptr<engine::AudioClip>& clip = source->clip();
    // Ready or not, such a clip starts from its beginning and attime is ignored.
    if (clip && clip->length() < ShortClip) {
        source->SetVolume(volume);
        source->Play();
        return;
    }
    if (!isReady) return;
    Sound(volume, attime);
    StartArming(static_cast<float>(clip ? clip->length() : 0.0));
}

void AudioSourceFx::PlayAtTimeDelay(float volume, float attime, float delay) {
    if (armingRoutine.IsRunning()) StopRoutine(armingRoutine);
    armingRoutine = StartRoutine(PlayDelayed(volume, attime, delay));
}

engine::Routine AudioSourceFx::PlayDelayed(float volume, float attime, float delay) {
    if (delay > 0.0f) co_await engine::Seconds(delay);
    // Asked after the wait, so what counts is the setting at the moment the sound is due.
    if (!SoundFxManager::IsOn()) {
        armingRoutine = engine::RoutineHandle();
        co_return;
    }
    Sound(volume, attime);
    const std::shared_ptr<engine::AudioClip>& clip = Clip();
    const float wait = static_cast<float>((clip ? clip->length() : 0.0) + 0.2);
    // The arming takes over this routine's place as the one running.
    armingRoutine = StartRoutine(IEMakeAudioReady(wait));
}

void AudioSourceFx::DestroySource() { engine::Object::DestroyImmediate(&gameObject()); }
