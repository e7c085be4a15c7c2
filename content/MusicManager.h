#pragma once
#include "content/AudioSourceComponent.h"
#include "content/FileExtend.h"
#include "content/FileStatus.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/RoutineHandle.h"
#include "platform/tween/TweenManager.h"
#include "platform/engine/StaticInstance.h"

#include <functional>
#include <string>
#include <string_view>

class UISlider;
class UIToggle;

// The one song player: the menu preview and the running level's song. Play
// answers only once the playback position has passed the start time plus the
// "latency" setting, so that the level's clock starts with what is heard.
class MusicManager : public engine::Component, public engine::StaticInstance<MusicManager> {
public:
    using ClipChangedDelegate = engine::Event<std::string>;
    using BoolCallback = std::function<void(bool)>;
    using DoneCallback = std::function<void()>;
    using FloatCallback = std::function<void(float)>;

    static constexpr std::string_view LogTag = "MusicManager";
    static constexpr std::string_view LatencyKey = "latency";
    // The music switch keeps its state under its scene object's name; with no
    // switch in the scene that stored setting decides, and it starts on.
    static constexpr std::string_view MusicToggleName = "MusicToggle";
    // Both limits of the start wait, in game time.
    static constexpr double StartWaitLimit = 5.0;

    // Scene values. Without a source the one on this object is used.
    engine::Handle<AudioSourceComponent> audioSourceReal;
    AudioClipPtr defaultClip;
    engine::Handle<UIToggle> musicToggle;
    engine::Handle<UISlider> latencySlider;
    float maxVolume = 0.75f;
    float latencyAndroid = 0.125f;
    float latencyIOS = 0.1f;
    // The default on our builds when no sound device is open; with one, the
    // default is the output latency the device reports.
    float latencyDesktop = 0.075f;

    static ClipChangedDelegate OnClipChanged;

    // Inline: the level asks every frame.
    static engine::AudioSource* AudioSourceReal() { return Source(); }
    static float MaxVolume();
    static bool IsPlaying();
    static bool IsOn();

    static float latency() { return latencySeconds; }
    static void SetLatency(float seconds) { latencySeconds = seconds; }
    // The setting less what the sound layer already takes off its positions.
    static float UncompensatedLatency();
    static const AudioClipPtr& AudioClip() { return currentClip; }
    // Ignores null, the current clip and a clip of the same name; raises
    // OnClipChanged for a new one.
    static void SetAudioClip(const AudioClipPtr& clip);

    // Makes the clip of song fileId current; answers once.
    static engine::Routine Load(LoadCallback<AudioClipPtr> onDone, std::string fileId, std::string fileUrl,
                                bool autoPlay, bool downloadToPlay);
    static void Init(BoolCallback onDone, AudioClipPtr clip, bool autoPlay, float fadeTime);
    // Answers true once the start is heard, false when it cannot start. A
    // later Play, or a stop before the start is heard, withdraws it unanswered.
    static void Play(BoolCallback onDone, float time, bool loop, float fadeTime);
    static void Stop(DoneCallback onDone, bool pitch, float fadeTime);
    static engine::Routine DOStop(float fadeTime);
    static void Pause();
    static void UnPause(float fadeTime);
    static void FadeIn(DoneCallback onDone, float volume, float fadeTime);
    static void FadeOut(DoneCallback onDone, float fadeTime);
    static void SetPitch(float pitch, float timeAnim, DoneCallback onDone = {}, FloatCallback onUpdate = {});
    static void RemoveClip();
    static void UpdateLatencyDefault();
    // The latency a player who never moved the slider gets: the open sound
    // device's output latency, else latencyDesktop (0 without an instance).
    static float DefaultLatency();
    static engine::Routine DoPlay(std::string fileName, bool autoPlay, BoolCallback onDone);

    static void ResetStatics();

protected:
    void OnCreated() override;
    void OnFirstFrame() override;

private:
    static engine::AudioSource* Source() {
        MusicManager* self = instance();
        if (self == nullptr || !self->audioSourceReal) return nullptr;
        return &self->audioSourceReal->source();
    }
    static void KillFades();
    // The game stopped the music on purpose: a start still waited for is no
    // failure, so its wait ends without an answer or an error.
    static void WithdrawStart();
    // Volume tween of the music source; unscaled ones run while paused.
    static engine::TweenHandle FadeVolume(float to, float duration, engine::Ease ease, bool unscaled);
    static void MakeCurrent(const AudioClipPtr& clip, BoolCallback onDone, bool autoPlay);
    static void AnswerLoaded(const LoadCallback<AudioClipPtr>& onDone, const std::string& fileId, bool autoPlay,
                             AudioClipPtr clip, FileStatus status, const std::string& error);
    // The music setting: the toggle's state, else the stored one (default on).
    static bool ToggleOn();
    static bool AutoPlayAllowed();
    // Loads the song's clip from wherever it is; unavailable when it cannot be had.
    static engine::Routine DOFetchClip(LoadCallback<AudioClipPtr> keep, std::string fileId, std::string fileUrl,
                                       bool downloadToPlay, bool& unavailable);
    engine::Routine WaitForStart(BoolCallback onDone, float time, float fadeTime);
    void BindLatencySlider();
    engine::Routine BindLatencyOnceArrived();
    static float LoadLatency();

    static float latencySeconds;
    static AudioClipPtr currentClip;
    static engine::RoutineHandle startWait;
};
