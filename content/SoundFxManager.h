#pragma once
#include "content/AudioFxPool.h"
#include "platform/audio/AudioClip.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The scene registry of pre-rolled effect pools by name, for effects that
// must sound the moment their object changes state.
class SoundFxManager : public engine::Component {
public:
    using Registry = std::map<std::string, engine::Handle<AudioFxPool>>;

    static constexpr std::string_view LogTag = "SoundFxManager";

    // None until the first frame builds it from the child pools.
    std::optional<Registry> AudioDictionary;
    float soundLatency = 0.0f;
    bool isOn = true;
    std::string Path = "SoundFx/";
    engine::Handle<AudioFxPool> audioFx;

    static SoundFxManager* manager() { return managerHandle.Get(); }

    static void Play(const std::string& name);
    // Without a manager: no latency, and nothing holds effects off.
    static float SoundLatency();
    static bool IsOn();

    void AddSoundFx(const std::shared_ptr<engine::AudioClip>& clip);
    // A pool for each packaged effect file, read when first needed.
    void CreateSoundPool();
    // The pool of that name with its clip in (its file read now if need be);
    // nullptr when there is none, or its file holds no sound (then dropped).
    AudioFxPool* Opened(const std::string& name);
    void RemoveAudioFx(AudioFxPool* pool);
    void DestroyAudio(AudioFxPool* pool);
    void ClearSoundPool();

    // The game's pause holds every effect that is sounding and the resume
    // lets exactly those go on.
    static void PauseEffects();
    static void ResumeEffects();

    static void ResetStatics();

protected:
    void OnCreated() override;
    void OnFirstFrame() override;

private:
    Registry& Pools();
    engine::Routine ArmPools();
    void AddSoundFile(const std::filesystem::path& path);
    bool Opened(AudioFxPool& pool);

    static engine::Handle<SoundFxManager> managerHandle;
    static std::vector<engine::Handle<AudioSourceComponent>> heldByPause;
};
