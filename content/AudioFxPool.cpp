#include "content/AudioFxPool.h"

#include "content/SoundFxManager.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

#include <algorithm>
#include <string>

namespace {
constexpr std::string_view kTag = "AudioFxPool";
}

void AudioFxPool::Init(std::shared_ptr<engine::AudioClip> poolClip, float latency, float volume, int poolCount) {
    // Sources of the same clip never armed are as new ones would be: a pool
    // sized again as the scene is built keeps them rather than make them twice.
    const bool fresh = poolClip == clip && std::all_of(AudioSourcesPool.begin(), AudioSourcesPool.end(),
                                                        [](const engine::Handle<AudioSourceFx>& handle) {
                                                            const AudioSourceFx* source = handle.Get();
                                                            return source != nullptr && !source->isReady;
                                                        });
    clip = std::move(poolClip);
    Latency = latency;
    Volume = volume;
    PoolCount = std::max(0, poolCount);
    if (!fresh) ClearPool();
    while (static_cast<int>(AudioSourcesPool.size()) > PoolCount) {
        if (AudioSourceFx* source = AudioSourcesPool.back().Get()) source->DestroySource();
        AudioSourcesPool.pop_back();
    }
    while (static_cast<int>(AudioSourcesPool.size()) < PoolCount) AddSource();
}

// A file whose length is known up front (a WAV's is) is only opened here:
// its clip decodes on a worker of its own when first heard, so an effect
// never played is never decoded.
bool AudioFxPool::Open() {
    while (waiting()) {
        const std::filesystem::path path = files.front();
        files.erase(files.begin());
        engine::AudioDecodeResult decoded = engine::AudioDecoder::Decode(path, path.stem().string());
        if (decoded.clip) {
            files.clear();
            clip = std::move(decoded.clip);
            // The sources were made with the scene: making objects during a
            // frame would make the interface lay itself out first.
            for (const engine::Handle<AudioSourceFx>& handle : AudioSourcesPool)
                if (AudioSourceFx* fx = handle.Get(); fx != nullptr && fx->audioSource) fx->audioSource->source().SetClip(clip);
            return true;
        }
        engine::Log::Warning(SoundFxManager::LogTag, path.filename().string() + ": " + decoded.error);
    }
    return clip != nullptr;
}

AudioSourceFx& AudioFxPool::AddSource() {
    const std::string name = clip ? clip->name() : gameObject().name();
    engine::GameObject* child = engine::GameObject::Create(name + std::to_string(AudioSourcesPool.size()), &transform());
    auto* component = child->AddComponent<AudioSourceComponent>();
    component->source().SetPlayOnLoad(false);
    component->source().SetClip(clip);
    auto* fx = child->AddComponent<AudioSourceFx>();
    fx->audioSource = component;
    AudioSourcesPool.emplace_back(fx);
    return *fx;
}

void AudioFxPool::EnsureVoices(int voices) {
    if (voices <= PoolCount) return;
    PoolCount = voices;
    // Only the new sources are armed: the others may be sounding.
    while (static_cast<int>(AudioSourcesPool.size()) < PoolCount) AddSource().MakeAudioReady();
}

void AudioFxPool::Play(float volume) {
    const float latencyPoint = SoundFxManager::SoundLatency();
    for (const engine::Handle<AudioSourceFx>& handle : AudioSourcesPool) {
        AudioSourceFx* source = handle.Get();
        if (source == nullptr || !source->isReady) continue;
        if (source->pauseTime <= latencyPoint) {
            source->PlayAtTime(volume, Latency);
            return;
        }
        // Paused past the latency point: it would start late, so re-arm it.
        source->MakeAudioReady();
    }
    engine::Log::Debug(kTag, "Audio not enought");
}

AudioSourceFx* AudioFxPool::FirstReady() const {
    for (const engine::Handle<AudioSourceFx>& handle : AudioSourcesPool) {
        AudioSourceFx* source = handle.Get();
        if (source != nullptr && source->isReady) return source;
    }
    return nullptr;
}

void AudioFxPool::PlayAtTime(float volume, float time) {
    if (!SoundFxManager::IsOn()) return;
    if (AudioSourceFx* source = FirstReady()) source->PlayAtTime(volume, time);
    else engine::Log::Debug(kTag, "Audio not enought");
}

void AudioFxPool::PlayAtTimeDelay(float volume, float time, float delay) {
    if (!SoundFxManager::IsOn()) return;
    if (AudioSourceFx* source = FirstReady()) source->PlayAtTimeDelay(volume, time, delay);
    else engine::Log::Warning(kTag, "Audio not enought");
}

void AudioFxPool::SetMute(bool mute) {
    for (const engine::Handle<AudioSourceFx>& handle : AudioSourcesPool) {
        if (AudioSourceFx* source = handle.Get()) source->SetIsMute(mute);
    }
}

void AudioFxPool::MakeAudiosReady() {
    const std::size_t count = std::min(AudioSourcesPool.size(), static_cast<std::size_t>(std::max(0, PoolCount)));
    for (std::size_t i = 0; i < count; ++i) {
        if (AudioSourceFx* source = AudioSourcesPool[i].Get()) source->MakeAudioReady();
    }
}

engine::Routine AudioFxPool::IEMakeAudiosReady() {
    const std::size_t count = std::min(AudioSourcesPool.size(), static_cast<std::size_t>(std::max(0, PoolCount)));
    for (std::size_t i = 0; i < count && i < AudioSourcesPool.size(); ++i) {
        engine::Handle<AudioSourceFx> handle = AudioSourcesPool[i];
        if (!handle) continue;
        handle->MakeAudioReady();
        while (handle && handle->isArming()) co_await engine::NextFrame();
    }
}

void AudioFxPool::ClearPool() {
    for (auto it = AudioSourcesPool.rbegin(); it != AudioSourcesPool.rend(); ++it) {
        if (AudioSourceFx* source = it->Get()) source->DestroySource();
    }
    AudioSourcesPool.clear();
}

void AudioFxPool::DestroyPool() {
    ClearPool();
    if (clip) clip->UnloadAudioData();
    engine::Object::DestroyImmediate(&gameObject());
}
