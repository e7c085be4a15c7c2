/*
 * Plays one song at a time on a single audio source and keeps the chosen output latency. Load
 * fetches a clip and hands it to Init, which fades out the old song through Stop, swaps the clip
 * in MakeCurrent and may call Play. Play starts the source silently, and WaitForStart reports
 * success and raises the volume once the position has passed the latency. The current clip, the
 * latency and the handle of the pending start are static and shared by these steps. Fades run as
 * tweens under one id, so a new step can end the one before it.
 */
#include "content/MusicManager.h"

#include "core/GameStateManager.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioMixer.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/Time.h"
#include "platform/store/Preferences.h"
#include "ui/UILoadGame.h"
#include "ui/UISlider.h"
#include "ui/UIToggle.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>

MusicManager::ClipChangedDelegate MusicManager::OnClipChanged;
float MusicManager::latencySeconds = 0.0f;
AudioClipPtr MusicManager::currentClip;
engine::RoutineHandle MusicManager::startWait;

namespace {
// Volume fades and the pitch tween in SetPitch carry this same id, so one Kill ends whichever of
// them is running.
const std::string kFadeId = "MusicManager.fade";
constexpr float kSwapFade = 0.25f;
constexpr float kStartFade = 0.5f;

// Registers ResetStatics when the program's static objects are built, so nothing has to call it by
// name.
const engine::StaticReset::Entry resetStatics{&MusicManager::ResetStatics};

}  // namespace

// Drops the start handle without stopping its routine; WithdrawStart is the one that stops it.
void MusicManager::ResetStatics() {
    OnClipChanged.Clear();
    latencySeconds = 0.0f;
    currentClip.reset();
    startWait = {};
}

// An audio source set beforehand wins, then one already on the object; a new one is added only
// when both are missing.
void MusicManager::OnCreated() {
    SetInstance(this);
    if (!audioSourceReal) audioSourceReal = gameObject().GetComponent<AudioSourceComponent>();
    if (!audioSourceReal) audioSourceReal = gameObject().AddComponent<AudioSourceComponent>();
}

void MusicManager::OnFirstFrame() {
    // Switching off only fades the volume to 0 and leaves the song running, so switching on again
    // fades it in at the position it has reached by then.
    if (UIToggle* toggle = musicToggle.Get()) {
        toggle->OnChangedAction([](bool on) {
            if (on) FadeIn({}, MaxVolume(), 0.5f);
            else FadeOut({}, 0.5f);
        });
    }
    if (!latencySlider) {
        engine::Log::Debug(LogTag, "latencySlider NOT FOUND!");
        return;
    }
    // The default latency is the device's own: a device still opening is waited for.
    if (engine::AudioDevice::arriving()) StartRoutine(BindLatencyOnceArrived());
    else BindLatencySlider();
}

engine::Routine MusicManager::BindLatencyOnceArrived() {
    while (engine::AudioDevice::arriving()) co_await engine::NextFrame();
    // The slider is looked up again because frames may have passed since OnFirstFrame checked it,
    // and BindLatencySlider uses the pointer without a test.
    if (latencySlider) BindLatencySlider();
}

// The setting is the whole output latency, as a player would measure it; the
// mixer's positions already lag by the device's buffer, so only the rest is
// taken off the song's position here.
float MusicManager::UncompensatedLatency() {
    // Frames divided by the sample rate give seconds. With a setting of 0.12 s and a mixer share
    // of 0.05 s the result is 0.07 s; with a setting of 0.03 s it is -0.02 s, so a caller must
    // expect negative values, as WaitForStart does by clamping to 0.
    const double compensated =
        static_cast<double>(engine::AudioMixer::Instance().outputLatencyFrames()) / engine::AudioMixer::sampleRate;
    return latencySeconds - static_cast<float>(compensated);
}

// Without a manager there is no configured value to fall back on, so the answer is 0. With a
// manager but no open device it is latencyDesktop, and otherwise what the device reports.
float MusicManager::DefaultLatency() {
    const MusicManager* self = instance();
    if (self == nullptr) return 0.0f;
    const engine::AudioDevice* device = engine::AudioDevice::Current();
    if (device == nullptr || !device->isOpen()) return self->latencyDesktop;
    return static_cast<float>(device->outputLatency());
}

// The stored setting when it is one, else the device's default; the save is
// outside input, so a value that cannot be a delay is named and replaced.
float MusicManager::LoadLatency() {
    const std::string key(LatencyKey);
    if (!engine::Preferences::HasKey(key)) {
        const float fallback = DefaultLatency();
        const engine::AudioDevice* device = engine::AudioDevice::Current();
        engine::Log::InfoF(LogTag, "latency {:.4f} s, the output latency of {}", fallback,
                           device ? device->name() : std::string("no sound device"));
        return fallback;
    }
    // Stored with another type, it reads as not a number.
    const float stored = engine::Preferences::GetFloat(key, std::numeric_limits<float>::quiet_NaN());
    // The finite test also catches the not-a-number default from the read above. A stored 0 is a
    // valid delay and is kept, while -0.1 is replaced.
    if (!std::isfinite(stored) || stored < 0.0f) {
        const float fallback = DefaultLatency();
        engine::Log::WarningF(LogTag, "the stored latency is not a delay, using {:.4f} s", fallback);
        return fallback;
    }
    engine::Log::InfoF(LogTag, "latency {:.4f} s, as stored", stored);
    return stored;
}

void MusicManager::BindLatencySlider() {
    UISlider* slider = latencySlider.Get();
    slider->SetScaleValue(LoadLatency());
    // What the slider can show (its bounds, its steps) is what the player gets.
    latencySeconds = slider->ScaleValue();
    engine::Handle<UISlider> handle = slider;
    // Registered after the loaded value was put on the slider, so that showing a device default
    // does not store it as the player's choice. The handle is tested because the action may
    // outlive the slider.
    slider->OnChangedAction([handle](float) {
        if (!handle) return;
        latencySeconds = handle->ScaleValue();
        engine::Preferences::SetFloat(std::string(LatencyKey), latencySeconds);
        engine::Preferences::Save();
    });
}

float MusicManager::MaxVolume() {
    const MusicManager* self = instance();
    return self ? self->maxVolume : 1.0f;
}

bool MusicManager::IsPlaying() {
    const engine::AudioSource* source = Source();
    return source != nullptr && source->isPlaying();
}

// The switch on screen decides when there is one; otherwise the saved setting does, where a
// missing entry counts as on and a value other than 1 as off.
bool MusicManager::ToggleOn() {
    const MusicManager* self = instance();
    const UIToggle* toggle = self ? self->musicToggle.Get() : nullptr;
    if (toggle != nullptr) return toggle->isOn();
    // Without a switch on screen the song must still be heard.
    return engine::Preferences::GetInt(std::string(MusicToggleName), 1) == 1;
}

bool MusicManager::IsOn() { return ToggleOn(); }

// While a clip is current, a null clip and a clip of the same name are both ignored. To replace or
// clear it on purpose, currentClip must be reset first, as Init and RemoveClip do. Listeners hear
// the name only when a real clip was taken.
void MusicManager::SetAudioClip(const AudioClipPtr& clip) {
    if (currentClip && (!clip || clip == currentClip || clip->name() == currentClip->name())) return;
    currentClip = clip;
    if (clip) OnClipChanged.Invoke(clip->name());
}

void MusicManager::KillFades() { engine::TweenManager::Kill(kFadeId); }

// Stops a WaitForStart that is still pending, so that it cannot raise the volume or report success
// for a song that has since been stopped or restarted.
void MusicManager::WithdrawStart() {
    if (MusicManager* self = instance(); self != nullptr && startWait.IsRunning()) self->StopRoutine(startWait);
    startWait = {};
}

// Starts from whatever volume the source has at that moment, and does not end an earlier tween
// itself. The getter and setter ask for the source on each use, so a source that disappears during
// the fade leaves nothing dangling.
engine::TweenHandle MusicManager::FadeVolume(float to, float duration, engine::Ease ease, bool unscaled) {
    return engine::TweenManager::To(
               [] {
                   const engine::AudioSource* source = Source();
                   return source ? source->volume() : 0.0f;
               },
               [](float volume) {
                   if (engine::AudioSource* source = Source()) source->SetVolume(volume);
               },
               to, duration)
        .SetEase(ease)
        .SetUnscaled(unscaled)
        .SetId(kFadeId)
        .SetTarget(instance());
}

// --- loading ------------------------------------------------------------------

bool MusicManager::AutoPlayAllowed() {
    const GameState state = GameStateManager::CurrentState();
    return state == GameState::LoadData || state == GameState::Idle || state == GameState::GameOver ||
           state == GameState::Complete;
}

// Last step of Load. The game state is tested here, after the fetch, because it may have changed
// while the song was loading.
void MusicManager::AnswerLoaded(const LoadCallback<AudioClipPtr>& onDone, const std::string& fileId, bool autoPlay,
                                AudioClipPtr clip, FileStatus status, const std::string& error) {
    if (!clip || status != FileStatus::Success) {
        if (onDone) onDone(nullptr, status, error);
        return;
    }
    // The clip takes the id as its name, which is what Load compares to recognise a song that is
    // already current.
    clip->SetName(fileId);
    // Success is answered from Init's callback, not at once: after the old song has faded out and,
    // when the new one starts by itself, after WaitForStart has seen it run.
    Init(
        [onDone, clip](bool ok) {
            if (onDone) onDone(ok ? clip : nullptr, ok ? FileStatus::Success : FileStatus::Fail, {});
        },
        clip, autoPlay && AutoPlayAllowed(), kSwapFade);
}

engine::Routine MusicManager::Load(LoadCallback<AudioClipPtr> onDone, std::string fileId, std::string fileUrl,
                                   bool autoPlay, bool downloadToPlay) {
    // Shared, so that copies of the answer function all use the same one-time state.
    auto once = std::make_shared<AnswerOnce<AudioClipPtr, FileStatus, const std::string&>>(std::move(onDone));
    const auto answer = [once](AudioClipPtr value, FileStatus result, const std::string& message) {
        (*once)(std::move(value), result, message);
    };
    // The default music is started here whatever autoPlay says. If there is no default clip, Init
    // only logs a warning and the current song goes on.
    if (fileId.empty()) {
        // An empty id still answers, so that no caller waits for ever.
        Init({}, instance() ? instance()->defaultClip : nullptr, true, kSwapFade);
        answer(nullptr, FileStatus::NotFound, "Not found");
        co_return;
    }
    // Already current: nothing is fetched or swapped. With autoPlay the song restarts from 0, and
    // the answer does not wait for that start.
    if (currentClip && currentClip->name() == fileId) {
        if (autoPlay) Play({}, 0.0f, true, kStartFade);
        answer(currentClip, FileStatus::Success, {});
        co_return;
    }
    AudioClipPtr clip;
    FileStatus status = FileStatus::Fail;
    std::string error;
    bool unavailable = false;
    // The callback writes to locals of this routine by reference. That holds because Load is
    // suspended, with its locals alive, until the fetch has ended.
    co_await DOFetchClip(
        [&](AudioClipPtr value, FileStatus result, const std::string& message) {
            clip = std::move(value);
            status = result;
            error = message;
        },
        fileId, fileUrl, downloadToPlay, unavailable);
    // Set only when a web song is neither in the cache nor allowed or able to download. A download
    // that was tried and failed goes to AnswerLoaded instead, which passes the error on and leaves
    // the current music alone.
    if (unavailable) {
        // A song that cannot be had leaves the menu with the default music.
        Init({}, instance() ? instance()->defaultClip : nullptr, true, kSwapFade);
        answer(nullptr, status, error);
        co_return;
    }
    AnswerLoaded(answer, fileId, autoPlay, std::move(clip), status, error);
}

// Picks the source from the form of fileUrl, and the order of the tests matters. With id "song7",
// an empty url loads "tracks/song7". A web url uses the cached "song7.mp3" or downloads it. For
// the url "intro" a cached "intro.mp3" comes first, then "tracks/intro"; a url with a slash and no
// cached copy is loaded as a path.
engine::Routine MusicManager::DOFetchClip(LoadCallback<AudioClipPtr> keep, std::string fileId, std::string fileUrl,
                                          bool downloadToPlay, bool& unavailable) {
    const std::string fileName = fileId + ".mp3";
    const auto cached = [](const std::string& file) {
        const std::string cachedPath = FileExtend::FileNameToPath(file);
        // Passing an error code makes the file test return false on failure instead of throwing.
        std::error_code code;
        return !cachedPath.empty() && std::filesystem::is_regular_file(cachedPath, code);
    };
    if (fileUrl.empty()) {
        co_await FileExtend::DOLoadRes<AudioClipPtr>(keep, "tracks/" + fileId);
    } else if (fileUrl.find("http") != std::string::npos) {
        if (cached(fileName)) {
            co_await FileExtend::DOGet<AudioClipPtr>(keep, fileUrl, fileName);
        } else if (downloadToPlay && FileExtend::IsConnected()) {
            UILoadGame::SetStatus("Only one download to play...");
            co_await FileExtend::DOGet<AudioClipPtr>(keep, fileUrl, fileName);
        } else {
            unavailable = true;
            if (downloadToPlay) keep(nullptr, FileStatus::NoInternet, "No Internet");
            else keep(nullptr, FileStatus::NotFound, "Not found");
        }
    } else if (cached(fileUrl + ".mp3")) {
        co_await FileExtend::DOGet<AudioClipPtr>(keep, fileUrl, fileUrl + ".mp3");
    } else if (fileUrl.find('/') != std::string::npos) {
        co_await FileExtend::DOLoadAudioClip(keep, fileUrl, fileName, true);
    } else {
        co_await FileExtend::DOLoadRes<AudioClipPtr>(keep, "tracks/" + fileUrl);
    }
}

engine::Routine MusicManager::DoPlay(std::string fileName, bool autoPlay, BoolCallback onDone) {
    AudioClipPtr clip;
    co_await FileExtend::DOLoadRes<AudioClipPtr>(
        [&clip](AudioClipPtr value, FileStatus, const std::string&) { clip = std::move(value); }, fileName);
    if (clip) Init(std::move(onDone), clip, autoPlay, kSwapFade);
}

// --- clip swap ---------------------------------------------------------------

void MusicManager::MakeCurrent(const AudioClipPtr& clip, BoolCallback onDone, bool autoPlay) {
    engine::AudioSource* source = Source();
    if (clip->loadState() == engine::AudioDataLoadState::Unloaded) clip->LoadAudioData();
    SetAudioClip(clip);
    if (source) source->SetClip(clip);
    if (autoPlay) Play(std::move(onDone), 0.0f, true, kStartFade);
    else if (onDone) onDone(true);
}

// Three cases: with no current clip the new one is taken at once, with a different name the old
// one is faded out first, and with the same name the current clip stays. In the last case a
// running song is not restarted, even with autoPlay.
void MusicManager::Init(BoolCallback onDone, AudioClipPtr clip, bool autoPlay, float fadeTime) {
    if (!clip) {
        engine::Log::Warning(LogTag, "Init: no clip");
        if (onDone) onDone(false);
        return;
    }
    KillFades();
    if (!currentClip) {
        MakeCurrent(clip, std::move(onDone), autoPlay);
        return;
    }
    if (clip->name() != currentClip->name()) {
        Stop(
            [clip, onDone = std::move(onDone), autoPlay] {
                // Read when the fade has ended, not when Init was called, because the current clip
                // may have changed in between. The comparison with clip keeps the data of the clip
                // about to play from being unloaded.
                const AudioClipPtr old = currentClip;
                // Forget the old clip first so that the new one counts as a change.
                currentClip.reset();
                if (old && old != clip) old->UnloadAudioData();
                MakeCurrent(clip, onDone, autoPlay);
            },
            false, fadeTime);
        return;
    }
    if (autoPlay && !IsPlaying()) Play(std::move(onDone), 0.0f, true, kStartFade);
    else if (onDone) onDone(true);
}

// Resets currentClip directly because SetAudioClip ignores a null clip. The next Init then finds
// no current clip and takes its new one without a fade.
void MusicManager::RemoveClip() {
    KillFades();
    WithdrawStart();
    if (engine::AudioSource* source = Source()) source->Stop();
    currentClip.reset();
}

// --- playing -------------------------------------------------------------------

void MusicManager::Play(BoolCallback onDone, float time, bool loop, float fadeTime) {
    MusicManager* self = instance();
    engine::AudioSource* source = Source();
    if (self == nullptr || source == nullptr || !currentClip) {
        engine::Log::Error(LogTag, "Play: no music source or clip");
        if (onDone) onDone(false);
        return;
    }
    KillFades();
    // A start at or past the end is refused before the source is touched: for a clip of 180 s, a
    // time of 180 answers false.
    if (time >= currentClip->length()) {
        if (onDone) onDone(false);
        return;
    }
    if (source->clip() != currentClip) source->SetClip(currentClip);
    source->SetTime(std::max(0.0f, time));
    source->SetLoop(loop);
    // Silent until WaitForStart fades it in, so nothing is heard during the latency wait.
    source->SetVolume(0.0f);
    source->SetPitch(1.0f);
    source->Play();
    // The earlier wait must end before its handle is overwritten, or two routines would watch the
    // same source.
    WithdrawStart();
    startWait = self->StartRoutine(self->WaitForStart(std::move(onDone), time, fadeTime));
}

// Waits in two stages, first for the source to report that it plays, then for its position to pass
// the start time plus the remaining latency. Each stage has its own StartWaitLimit, and running
// over it answers false.
engine::Routine MusicManager::WaitForStart(BoolCallback onDone, float time, float fadeTime) {
    const auto fail = [&onDone](std::string_view message) {
        engine::Log::Error(LogTag, message);
        if (onDone) onDone(false);
    };
    double start = engine::Time::time();
    // Looked at from the next frame on, so that a pause or stop in the same
    // frame as the start counts; the position needs a frame to move anyway.
    co_await engine::NextFrame();
    // The source is fetched afresh each frame: it may live on another object.
    while (Source() != nullptr && !Source()->isPlaying()) {
        if (engine::Time::time() - start > StartWaitLimit) {
            fail("Play Music failed!");
            co_return;
        }
        co_await engine::NextFrame();
    }
    start = engine::Time::time();
    // For a start at 10 s with 0.07 s left to compensate, this waits until the position is beyond
    // 10.07 s. The comparison includes equality, so even without latency the position must have
    // moved.
    while (Source() != nullptr && Source()->time() <= static_cast<double>(time) + std::max(0.0f, UncompensatedLatency())) {
        if (engine::Time::time() - start > StartWaitLimit) {
            fail("Play Music -> wait latency failed!");
            co_return;
        }
        co_await engine::NextFrame();
    }
    engine::AudioSource* source = Source();
    if (source == nullptr) {
        fail("Play Music failed!");
        co_return;
    }
    if (onDone) onDone(true);
    // With the switch off the song keeps running at volume 0, and success has still been reported.
    if (ToggleOn()) {
        source->SetVolume(0.0f);
        FadeVolume(MaxVolume(), fadeTime, engine::Ease::Linear, false);
    }
}

// Ends the song with a fade, or at once when there is no fade time or nothing to hear. The
// callback runs on each of these paths, before Stop returns unless a fade is needed, so callers
// must be ready for both.
void MusicManager::Stop(DoneCallback onDone, bool pitch, float fadeTime) {
    KillFades();
    WithdrawStart();
    engine::AudioSource* source = Source();
    if (source == nullptr) {
        if (onDone) onDone();
        return;
    }
    if (fadeTime <= 0.0f || source->volume() <= 0.0f) {
        source->Stop();
        if (onDone) onDone();
        return;
    }
    if (!source->isPlaying()) {
        if (onDone) onDone();
        return;
    }
    FadeVolume(0.0f, fadeTime, engine::Ease::OutCubic, true)
        .OnUpdate([pitch] {
            engine::AudioSource* playing = Source();
            // The pitch sinks with the volume: a slow-down at the end.
            if (pitch && playing) playing->SetPitch(playing->volume());
        })
        .OnComplete([onDone = std::move(onDone)] {
            // Pitch and volume go back to normal only after the source has stopped, so the reset
            // is not heard.
            if (engine::AudioSource* stopped = Source()) {
                stopped->Stop();
                stopped->SetPitch(1.0f);
                stopped->SetVolume(MaxVolume());
            }
            // Must come last: Init's callback starts the next song at volume 0, and a reset after
            // it would make that song loud during its latency wait.
            if (onDone) onDone();
        });
}

// The stop as a routine that can be awaited, stepping the volume itself instead of using a tween.
engine::Routine MusicManager::DOStop(float fadeTime) {
    WithdrawStart();
    engine::AudioSource* source = Source();
    if (source == nullptr) co_return;
    const float startVolume = source->volume();
    float clock = 0.0f;
    // Unscaled, so that a stop asked for during a pause still ends.
    while (fadeTime > 0.0f && source->volume() > 0.0f) {
        clock += engine::Time::unscaledDeltaTime();
        // Linear from the starting volume: from 0.8 with a fade of 0.5 s, it is 0.4 after 0.25 s.
        // A late frame at 0.6 s would give -0.16, which is clamped to 0 and ends the loop.
        source->SetVolume(std::max(0.0f, startVolume * (1.0f - clock / fadeTime)));
        if (source->volume() <= 0.0f) break;
        co_await engine::NextFrame();
        // Fetched again after each wait, since the source may have gone during the frame.
        source = Source();
        if (source == nullptr) co_return;
    }
    source->Stop();
    source->SetPitch(1.0f);
    source->SetVolume(MaxVolume());
}

void MusicManager::Pause() {
    // A fade left running would go on changing the volume of the paused source.
    KillFades();
    if (engine::AudioSource* source = Source()) source->Pause();
}

void MusicManager::UnPause(float fadeTime) {
    engine::AudioSource* source = Source();
    if (source == nullptr) return;
    // The volume is set before the source resumes, so the first moment is not heard at the old
    // level. With a fade time and the switch off, it stays at 0.
    if (fadeTime > 0.0f) source->SetVolume(0.0f);
    if (ToggleOn()) {
        if (fadeTime > 0.0f) FadeVolume(MaxVolume(), fadeTime, engine::Ease::Linear, false);
        else source->SetVolume(MaxVolume());
    }
    source->UnPause();
}

// Any running fade is ended even when the switch is off, but the volume is raised only when it is
// on.
void MusicManager::FadeIn(DoneCallback onDone, float volume, float fadeTime) {
    KillFades();
    if (!ToggleOn()) return;
    FadeVolume(volume, fadeTime, engine::Ease::InCubic, true).OnComplete([onDone = std::move(onDone)] {
        if (onDone) onDone();
    });
}

// Lowers the volume only; the source keeps playing. Stop is the one that also halts it.
void MusicManager::FadeOut(DoneCallback onDone, float fadeTime) {
    KillFades();
    if (Source() == nullptr) return;
    FadeVolume(0.0f, fadeTime, engine::Ease::OutCubic, true).OnComplete([onDone = std::move(onDone)] {
        if (onDone) onDone();
    });
}

void MusicManager::SetPitch(float pitch, float timeAnim, DoneCallback onDone, FloatCallback onUpdate) {
    engine::AudioSource* source = Source();
    if (source == nullptr) return;
    if (timeAnim <= 0.0f) {
        source->SetPitch(pitch);
        return;
    }
    // Because the id is shared, this also ends a volume fade in progress, which leaves the volume
    // where it was at that moment.
    KillFades();
    engine::TweenManager::To(
        [] {
            const engine::AudioSource* current = Source();
            return current ? current->pitch() : 1.0f;
        },
        [](float value) {
            if (engine::AudioSource* current = Source()) current->SetPitch(value);
        },
        pitch, timeAnim)
        .SetUnscaled(true)
        .SetId(kFadeId)
        .SetTarget(instance())
        .OnUpdate([onUpdate = std::move(onUpdate)] {
            const engine::AudioSource* current = Source();
            if (onUpdate && current && ToggleOn()) onUpdate(current->volume());
        })
        .OnComplete([onDone = std::move(onDone)] {
            if (onDone) onDone();
        });
}

// Overwrites the stored setting with the default, so from then on LoadLatency finds a stored value
// and no longer asks the device.
void MusicManager::UpdateLatencyDefault() {
    if (instance() == nullptr) return;
    latencySeconds = DefaultLatency();
    engine::Preferences::SetFloat(std::string(LatencyKey), latencySeconds);
    engine::Preferences::Save();
}
