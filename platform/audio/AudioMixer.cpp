/*
 * Sums the awake sources block by block and keeps the frame counter from which the playback clock
 * is derived. Register lists a source, but blocks visit it only after Wake has put it in the awake
 * list, and MixBlock drops it once it is no longer audible. Mix and Advance share MixBlock, so
 * positions move alike with or without an output buffer. The clock is the frame counter less the
 * device latency, optionally moved on by the wall clock.
 */
#include "platform/audio/AudioMixer.h"

#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace engine {

namespace {

std::int64_t NowNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

AudioMixer::AudioMixer() : scratch(static_cast<std::size_t>(maxBlockFrames) * 2, 0.0f) {}

AudioMixer::~AudioMixer() { gone = true; }

void AudioMixer::Register(AudioSource* source) {
    std::lock_guard guard(lock);
    source->order = nextOrder++;
    sources.push_back(source);
}

void AudioMixer::Unregister(AudioSource* source) {
    std::lock_guard guard(lock);
    std::erase(sources, source);
    if (source->awake) std::erase(awake, source);
}

void AudioMixer::Wake(AudioSource* source) {
    // The flag keeps a source from being listed twice, which would mix it twice in each block.
    if (source->awake || !source->Audible()) return;
    source->awake = true;
    // With orders 2 and 7 awake, a source of order 5 goes between them.
    const auto at = std::lower_bound(awake.begin(), awake.end(), source->order,
                                     [](const AudioSource* s, std::uint64_t order) { return s->order < order; });
    awake.insert(at, source);
}

void AudioMixer::Mix(float* interleavedStereo, int frames) {
    while (frames > 0) {
        // The scratch buffer holds one block, so 2500 frames are mixed as 1024, 1024 and 452.
        const int block = std::min(frames, maxBlockFrames);
        MixBlock(interleavedStereo, block);
        interleavedStereo += 2 * block;
        frames -= block;
    }
}

void AudioMixer::Advance(int frames) {
    while (frames > 0) {
        const int block = std::min(frames, maxBlockFrames);
        MixBlock(nullptr, block);
        frames -= block;
    }
}

void AudioMixer::MixBlock(float* out, int frames) {
    if (out != nullptr) std::fill(out, out + 2 * frames, 0.0f);
    {
        const Guard guard(*this);
        const std::int64_t start = mixedFrames.load(std::memory_order_relaxed);
        bool fellIdle = false;
        for (AudioSource* source : awake) {
            source->MixInto(out, scratch.data(), frames, start);
            fellIdle = fellIdle || !source->Audible();
        }
        // Erasing waits until the loop is over, since removing entries inside it would invalidate
        // its iterators.
        if (fellIdle) {
            std::erase_if(awake, [](AudioSource* source) {
                if (source->Audible()) return false;
                source->awake = false;
                return true;
            });
        }
        // Stamped before the release below, so that a reader who sees the
        // new frame count also sees its time; only a clock that moves on
        // between mixes reads it.
        if (interpolate.load(std::memory_order_relaxed)) lastMixNanos.store(NowNanos(), std::memory_order_relaxed);
        mixedFrames.store(start + frames, std::memory_order_release);
    }
    if (out == nullptr) return;
    // Gain comes before the clamp: two sources at 0.8 sum to 1.6, and a master of 0.5 brings that
    // to 0.8 unclipped.
    const float gain = master.load(std::memory_order_relaxed);
    for (int i = 0; i < 2 * frames; ++i) {
        out[i] = std::clamp(out[i] * gain, -1.0f, 1.0f);
    }
}

void AudioMixer::SetMasterVolume(float volume) {
    master.store(std::clamp(volume, 0.0f, 1.0f), std::memory_order_relaxed);
}

float AudioMixer::masterVolume() const {
    return master.load(std::memory_order_relaxed);
}

void AudioMixer::SetOutputLatencyFrames(std::int64_t frames) {
    latencyFrames.store(std::max<std::int64_t>(0, frames), std::memory_order_relaxed);
}

void AudioMixer::SetClockInterpolation(bool on) {
    // Without a fresh stamp the first reading would measure from an old or zero time and jump
    // ahead by the whole latency.
    if (on) lastMixNanos.store(NowNanos(), std::memory_order_relaxed);
    interpolate.store(on, std::memory_order_relaxed);
}

// With 4800 frames mixed, a latency of 960 and 10 ms since the last mix, the result is 4800 - 960
// + 480 = 4320.
std::int64_t AudioMixer::InterpolatedHeard(std::int64_t mixed, std::int64_t latency) const {
    const double seconds = static_cast<double>(NowNanos() - lastMixNanos.load(std::memory_order_relaxed)) * 1e-9;
    const std::int64_t since = std::clamp<std::int64_t>(static_cast<std::int64_t>(seconds * sampleRate), 0, latency);
    return std::max<std::int64_t>(0, mixed - latency + since);
}

double AudioMixer::dspTime() const {
    return static_cast<double>(heardFrame()) / sampleRate;
}

int AudioMixer::sourceCount() const {
    std::lock_guard guard(lock);
    return static_cast<int>(sources.size());
}

void AudioMixer::Reset() {
    master.store(1.0f, std::memory_order_relaxed);
    latencyFrames.store(0, std::memory_order_relaxed);
    interpolate.store(false, std::memory_order_relaxed);
    std::lock_guard guard(lock);
    // Zeroed before the loop, because Rewind restarts each history at the current frame count.
    mixedFrames.store(0, std::memory_order_release);
    for (AudioSource* source : sources) {
        source->Rewind(source->mainVoice.position());
    }
}

}  // namespace engine
