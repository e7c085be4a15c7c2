#pragma once
// A player of clips: one main voice (Play, Pause, Stop, seek) plus overlapping
// one-shots. A plain object the game owns; it registers itself with the
// AudioMixer while it lives. Call it from the main thread; the mixer's thread
// reads it under the mixer's lock. Positions and isPlaying() follow what is
// being heard, so they lag the mixer by the device's output latency.
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioVoice.h"
#include "platform/audio/FFTWindow.h"
#include "platform/audio/OutputRing.h"
#include "platform/audio/PlaybackHistory.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace engine {

class AudioMixer;
class SpectrumAnalyzer;

class AudioSource {
public:
    static constexpr float maxPitch = 3.0f;
    // Beyond this many overlapping one-shots the oldest is cut.
    static constexpr std::size_t maxOneShots = 32;

    AudioSource();
    ~AudioSource();
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    const std::shared_ptr<AudioClip>& clip() const { return mainClip; }
    // A different clip stops the main voice and rewinds it.
    void SetClip(std::shared_ptr<AudioClip> clip);

    // Stopped: starts from the current position (the start, or where SetTime
    // put it). Paused: resumes. Playing: restarts from the start, or from
    // where SetTime put it since the last start.
    void Play();
    // Play after delay seconds of output.
    void PlayDelayed(double delay);
    // Plays clip once on top of whatever plays; the source's clip is unchanged.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);
    void Pause();
    void UnPause();
    // Stops the main voice and the one-shots and rewinds.
    void Stop();
    // The main voice or a one-shot is heard (not while paused). Inline, as
    // the next one: the music is asked both every frame.
    bool isPlaying() const {
        const AudioMixer::Guard guard(mixer);
        if (paused) return false;
        if (mainPlaying || !oneShots.empty()) return true;
        return endPending && !Heard().ended;
    }

    float volume() const { return sourceVolume; }
    void SetVolume(float volume);
    bool mute() const { return muted; }
    void SetMute(bool mute);
    bool loop() const { return looping; }
    void SetLoop(bool loop);
    float pitch() const { return sourcePitch; }
    // 0..maxPitch; 0 freezes the position.
    void SetPitch(float pitch);
    // Kept for the owner, which plays the source when it loads.
    bool playOnLoad() const { return playWhenLoaded; }
    void SetPlayOnLoad(bool playOnLoad) { playWhenLoaded = playOnLoad; }

    // Seconds into the clip being heard.
    double time() const {
        if (!mainClip) return 0.0;
        const AudioMixer::Guard guard(mixer);
        const HeardPosition heard = Heard();
        if (endPending && heard.ended) return 0.0;
        return heard.position / mainClip->frequency();
    }
    void SetTime(double seconds);
    // Clip frames into the clip being heard.
    int timeSamples() const;
    void SetTimeSamples(int samples);

    // Magnitudes of what this source put out (after its volume), out.size()
    // bins from 0 Hz to half the output rate; out.size() a power of two from
    // 64 to 8192. Channel 0 is left, 1 right.
    void GetSpectrumData(std::span<float> out, int channel, FFTWindow window) const;
    // The last out.size() output samples of a channel (at most 16384).
    void GetOutputData(std::span<float> out, int channel) const;
    // Keeps what this source puts out for the two reads above. Off to begin
    // with, as most sources are never read; the first read turns it on too,
    // but only output mixed after that is there to read.
    void SetKeepOutput(bool keep);
    bool keepsOutput() const;

private:
    friend class AudioMixer;
    // Mixer thread, lock held: adds this block's output to out. Without an
    // out and with no one keeping the output, voices only move on: inline, as
    // a headless run takes that way for every block.
    void MixInto(float* out, float* scratch, int frames, std::int64_t outStart) {
        // Idle or paused: silence, which the ring reads for frames never written.
        if (paused || (!mainPlaying && oneShots.empty())) return;
        if (out != nullptr || keepOutput) return MixHeard(out, scratch, frames, outStart);
        if (mainPlaying) MoveMainOn(frames, outStart);
        if (!oneShots.empty()) MixOneShots(nullptr, frames);
    }
    // MixMain without a scratch: the main voice and its history move on as
    // rendering would move them.
    void MoveMainOn(int frames, std::int64_t outStart) {
        const auto wait = static_cast<int>(std::min<std::int64_t>(delayFrames, frames));
        delayFrames -= wait;
        if (wait == frames) return;
        const double before = mainVoice.position();
        const double step = mainVoice.Step(sourcePitch);
        const AudioVoice::Block block = mainVoice.Skip(frames - wait, sourcePitch, looping, step);
        appliedGain = TargetGain();
        history.Push({outStart + wait, block.frames, before, mainVoice.position(), step,
                      looping ? static_cast<double>(mainClip->samples()) : 0.0, block.ended});
        if (block.ended) EndMain();
    }
    // The main voice ran out in the mixer.
    void EndMain() {
        mainPlaying = false;
        endPending = true;
        mainVoice.Seek(0.0);
    }
    void MixHeard(float* out, float* scratch, int frames, std::int64_t outStart);
    void MixMain(float* scratch, int frames, std::int64_t outStart);
    void MixOneShots(float* scratch, int frames);
    float TargetGain() const { return muted ? 0.0f : sourceVolume; }
    // Lock held: whether a block would move this source on at all.
    bool Audible() const { return !paused && (mainPlaying || !oneShots.empty()); }
    // Lock held: starts the main voice after delay output frames.
    void Start(std::int64_t delay);
    // Lock held: the clip sits at position from the next output frame on.
    void Rewind(double position);
    // Lock held.
    HeardPosition Heard() const { return history.At(mixer.heardFrame()); }
    double ClampedPosition(double frames) const;

    AudioMixer& mixer;
    // The mixer's: registration order, and whether it is among the awake.
    std::uint64_t order = 0;
    bool awake = false;
    std::shared_ptr<AudioClip> mainClip;
    AudioVoice mainVoice;
    struct OneShot {
        AudioVoice voice;
        float volumeScale = 1.0f;
    };
    std::vector<OneShot> oneShots;
    float sourceVolume = 1.0f;
    float sourcePitch = 1.0f;
    bool muted = false;
    bool looping = false;
    bool playWhenLoaded = false;

    bool mainPlaying = false;
    bool paused = false;
    // A seek since the last start: Play() starts from there.
    bool seekPending = false;
    // The main voice ran out in the mixer but its end may still be on its way.
    bool endPending = false;
    std::int64_t delayFrames = 0;
    float appliedGain = 1.0f;
    PlaybackHistory history;
    mutable bool keepOutput = false;
    OutputRing output;
    mutable std::unique_ptr<SpectrumAnalyzer> analyzer;
    mutable std::vector<float> spectrumInput;
};

}  // namespace engine
