#pragma once
#include "content/AudioSourceFx.h"
#include "platform/audio/AudioClip.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

#include <filesystem>
#include <memory>
#include <vector>

// A fixed set of pre-rolled sources for one clip: at most PoolCount plays
// overlap; a further play while all are busy is dropped.
class AudioFxPool : public engine::Component {
public:
    float Latency = 0.0f;
    std::shared_ptr<engine::AudioClip> clip;
    float Volume = 1.0f;
    int PoolCount = 1;
    std::vector<engine::Handle<AudioSourceFx>> AudioSourcesPool;
    // Packaged files the clip is read from when the pool is first needed, in
    // the order they are tried; empty once opened or for a pool made from a clip.
    std::vector<std::filesystem::path> files;

    // A pool still waiting for its file gets its clip when it is opened.
    void Init(std::shared_ptr<engine::AudioClip> poolClip, float latency, float volume, int poolCount);
    // Grows the pool to at least voices sources, arming the new ones; a
    // pool never shrinks while it lives.
    void EnsureVoices(int voices);
    void Play() { Play(Volume); }
    void Play(float volume);
    void PlayAtTime(float volume, float time);
    void PlayAtTimeDelay(float volume, float time, float delay);
    void SetMute(bool mute);
    void MakeAudiosReady();
    engine::Routine IEMakeAudiosReady();
    void ClearPool();
    void DestroyPool();
    bool waiting() const { return !clip && !files.empty(); }
    // The clip from the first of the files that holds a sound; false (each
    // failure logged) when none does.
    bool Open();

private:
    AudioSourceFx* FirstReady() const;
    AudioSourceFx& AddSource();
};
