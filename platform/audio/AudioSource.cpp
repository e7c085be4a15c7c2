/*
 * Plays one main clip and any overlapping one-shots into the mixer's buffer. Control calls change
 * the state under the mixer's Guard, so a block never sees half a change. The main voice runs
 * ahead of what is heard by the output latency, so each rendered block is logged in a history from
 * which the heard position is worked out. Seeks, stops and clip changes pass through Rewind, which
 * moves the voice and restarts that history together. When output is kept, the source's own mix is
 * also stored for the spectrum and output readers.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioMixer.h"
#include "platform/audio/SpectrumAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace engine {

AudioSource::AudioSource() : mixer(AudioMixer::Instance()) {
    history.Reset(mixer.framesMixed(), 0.0);
    mixer.Register(this);
}

AudioSource::~AudioSource() {
    if (!AudioMixer::gone) mixer.Unregister(this);
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    // Setting the same clip again leaves playback undisturbed.
    if (clip == mainClip) {
        return;
    }
    const AudioMixer::Guard guard(mixer);
    mainClip = std::move(clip);
    // Only the main voice is replaced; one-shots already sounding play on.
    mainVoice = AudioVoice(mainClip, 0.0);
    mainPlaying = false;
    seekPending = false;
    endPending = false;
    delayFrames = 0;
    Rewind(0.0);
}

// Called with the Guard held. A source that is already playing restarts from 0, but a pending seek
// wins: SetTimeSamples(24000) directly followed by Play starts at 24000 if the clip is that long.
void AudioSource::Start(std::int64_t delay) {
    if (mainPlaying && !paused && !seekPending) {
        mainVoice.Seek(0.0);
    }
    mainPlaying = true;
    paused = false;
    seekPending = false;
    endPending = false;
    delayFrames = delay;
    // Drops the gain left from earlier playback, so the first block does not start from a stale
    // level.
    appliedGain = TargetGain();
    // The voice stays where it is; the call is for the history, which must forget blocks from
    // before this start.
    Rewind(mainVoice.position());
    mixer.Wake(this);
}

void AudioSource::Play() {
    const AudioMixer::Guard guard(mixer);
    if (!mainClip) {
        return;
    }
    // Resuming skips Start, which keeps the position and whatever is left of a delay.
    if (mainPlaying && paused && !seekPending) {
        paused = false;
        mixer.Wake(this);
        return;
    }
    Start(0);
}

void AudioSource::PlayDelayed(double delay) {
    const AudioMixer::Guard guard(mixer);
    if (!mainClip) {
        return;
    }
    // Negative or non-finite delays count as none; 0.25 s becomes 12000 output frames.
    const double seconds = std::isfinite(delay) ? std::max(0.0, delay) : 0.0;
    Start(std::llround(seconds * AudioMixer::sampleRate));
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (!clip) {
        return;
    }
    const AudioMixer::Guard guard(mixer);
    // New shots are appended, so the front one is the oldest and gives way when the list is full.
    if (oneShots.size() >= maxOneShots) {
        oneShots.erase(oneShots.begin());
    }
    oneShots.push_back({AudioVoice(std::move(clip), 0.0), std::clamp(volumeScale, 0.0f, 1.0f)});
    mixer.Wake(this);
}

void AudioSource::Pause() {
    const AudioMixer::Guard guard(mixer);
    // An idle source does not become paused, as PlayOneShot would not clear the flag.
    if (mainPlaying || !oneShots.empty()) {
        paused = true;
    }
}

void AudioSource::UnPause() {
    const AudioMixer::Guard guard(mixer);
    paused = false;
    // A paused source may have left the awake list, so it has to be entered again.
    mixer.Wake(this);
}

void AudioSource::Stop() {
    const AudioMixer::Guard guard(mixer);
    mainPlaying = false;
    paused = false;
    seekPending = false;
    endPending = false;
    delayFrames = 0;
    oneShots.clear();
    Rewind(0.0);
}

void AudioSource::SetVolume(float volume) {
    const AudioMixer::Guard guard(mixer);
    // Finiteness is tested first because std::clamp lets NaN through.
    sourceVolume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

void AudioSource::SetMute(bool mute) {
    const AudioMixer::Guard guard(mixer);
    muted = mute;
}

void AudioSource::SetLoop(bool loop) {
    const AudioMixer::Guard guard(mixer);
    looping = loop;
}

void AudioSource::SetPitch(float pitch) {
    const AudioMixer::Guard guard(mixer);
    sourcePitch = std::isfinite(pitch) ? std::clamp(pitch, 0.0f, maxPitch) : 1.0f;
}

void AudioSource::SetTime(double seconds) {
    if (!mainClip) {
        return;
    }
    const AudioMixer::Guard guard(mixer);
    // Keeps the next Play from resuming a paused voice or restarting at 0, either of which would
    // bypass the normal start from the new position.
    seekPending = true;
    endPending = false;
    // Positions count the clip's own frames, not the mixer's: 1.5 s at 44100 Hz is frame 66150.
    Rewind(ClampedPosition(seconds * mainClip->frequency()));
}

int AudioSource::timeSamples() const {
    if (!mainClip) {
        return 0;
    }
    const AudioMixer::Guard guard(mixer);
    const HeardPosition heard = Heard();
    // The voice can finish while its tail is still queued in the device, so 0 is reported only
    // once the end has been heard.
    if (endPending && heard.ended) {
        return 0;
    }
    return static_cast<int>(std::floor(ClampedPosition(heard.position)));
}

void AudioSource::SetTimeSamples(int samples) {
    if (!mainClip) {
        return;
    }
    const AudioMixer::Guard guard(mixer);
    seekPending = true;
    endPending = false;
    Rewind(ClampedPosition(samples));
}

void AudioSource::GetSpectrumData(std::span<float> out, int channel, FFTWindow window) const {
    if (!analyzer) {
        analyzer = std::make_unique<SpectrumAnalyzer>();
    }
    if (SpectrumAnalyzer::IsValidBinCount(out.size())) {
        // Each bin takes two input samples, so 512 bins read 1024. The Guard covers just this
        // copy; the analysis runs after its release and does not hold up the mix.
        spectrumInput.resize(2 * out.size());
        const AudioMixer::Guard guard(mixer);
        keepOutput = true;
        output.Read(spectrumInput, channel, mixer.heardFrame());
    }
    analyzer->Analyze(spectrumInput, window, out);
}

void AudioSource::GetOutputData(std::span<float> out, int channel) const {
    const AudioMixer::Guard guard(mixer);
    // Reading switches keeping on, so blocks mixed from now on are stored for later reads.
    keepOutput = true;
    output.Read(out, channel, mixer.heardFrame());
}

void AudioSource::SetKeepOutput(bool keep) {
    const AudioMixer::Guard guard(mixer);
    keepOutput = keep;
}

bool AudioSource::keepsOutput() const {
    const AudioMixer::Guard guard(mixer);
    return keepOutput;
}

void AudioSource::MixHeard(float* out, float* scratch, int frames, std::int64_t outStart) {
    // The buffer is shared by all sources and must be cleared. Rendering here before adding to out
    // lets the stored output hold this source alone.
    std::fill(scratch, scratch + 2 * frames, 0.0f);
    MixMain(scratch, frames, outStart);
    MixOneShots(scratch, frames);
    if (out != nullptr) {
        for (int i = 0; i < 2 * frames; ++i) {
            out[i] += scratch[i];
        }
    }
    if (keepOutput) {
        output.Write(scratch, frames, outStart);
    }
}

void AudioSource::MixMain(float* scratch, int frames, std::int64_t outStart) {
    if (!mainPlaying) {
        return;
    }
    // A delay of 1500 frames uses up a whole block of 1024, then 476 frames of the next, where the
    // remaining 548 are rendered.
    const auto wait = static_cast<int>(std::min<std::int64_t>(delayFrames, frames));
    delayFrames -= wait;
    if (wait == frames) {
        return;
    }
    const float gain = TargetGain();
    // Taken before Render moves the voice, since the history entry needs both ends of the block.
    const double before = mainVoice.position();
    const AudioVoice::Block block =
        mainVoice.Render(scratch + 2 * wait, frames - wait, sourcePitch, looping, appliedGain, gain);
    appliedGain = gain;
    // Pushed ahead of EndMain so that the final block is already in the history. A loop length of
    // 0 stands for no looping.
    history.Push({outStart + wait, block.frames, before, mainVoice.position(), mainVoice.Step(sourcePitch),
                  looping ? static_cast<double>(mainClip->samples()) : 0.0, block.ended});
    if (block.ended) EndMain();
}

void AudioSource::MixOneShots(float* scratch, int frames) {
    if (oneShots.empty()) return;
    const float gain = TargetGain();
    // The index stays put after an erase, because the next shot has slid into its place.
    for (std::size_t i = 0; i < oneShots.size();) {
        OneShot& shot = oneShots[i];
        const float shotGain = gain * shot.volumeScale;
        // Without a scratch buffer the shots still move on and end on time, but render nothing.
        const AudioVoice::Block block = scratch ? shot.voice.Render(scratch, frames, sourcePitch, false, shotGain, shotGain)
                                                : shot.voice.Skip(frames, sourcePitch, false);
        if (block.ended) {
            oneShots.erase(oneShots.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

// Takes no lock itself: AudioMixer::Reset and the control methods call it while holding the mutex,
// which cannot be locked twice.
void AudioSource::Rewind(double position) {
    mainVoice.Seek(position);
    history.Reset(mixer.framesMixed(), position);
}

double AudioSource::ClampedPosition(double frames) const {
    if (!mainClip || !std::isfinite(frames)) {
        return 0.0;
    }
    // The clip's length itself is allowed, so a seek past the end lands exactly on it.
    return std::clamp(frames, 0.0, static_cast<double>(mainClip->samples()));
}

}  // namespace engine
