/*
 * Holds 16-bit PCM clips that come from memory, from code or from a worker thread that fills them
 * while they are read. A streamed clip starts its worker at the first need; readers wait on the
 * stream until enough frames are ready, and PcmWith then adopts the stream's buffer as the clip's
 * data. dataMutex guards the data, its state and whether the stream was taken, while the stream's
 * own mutex guards its buffer and wakes waiters. Unloading drops the data, and loading again goes
 * through the reloader.
 */
#include "platform/audio/AudioClip.h"

#include "platform/engine/Log.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {

constexpr const char* tag = "Audio";

// Zero frames are allowed. The channel count is bounded before the 64-bit product is formed, which
// keeps the length test from overflowing.
bool ShapeIsValid(const std::string& name, std::int64_t frames, int channels, int frequency) {
    if (frames < 0 || channels < 1 || channels > AudioClip::maxChannels || frequency < AudioClip::minFrequency ||
        frequency > AudioClip::maxFrequency) {
        Log::ErrorF(tag, "Clip {}: unusable shape ({} frames, {} channels, {} Hz)", name, frames, channels, frequency);
        return false;
    }
    if (frames * channels > AudioClip::maxTotalSamples) {
        Log::ErrorF(tag, "Clip {}: too long ({} frames)", name, frames);
        return false;
    }
    return true;
}

}  // namespace


AudioClip::AudioClip(Key, std::string name, int frames, int channels, int frequency)
    : clipName(std::move(name)), frameCount(frames), channelCount(channels), sampleRate(frequency) {}

// Makes a silent clip to be filled by SetData. It has no reloader, so after UnloadAudioData its
// samples cannot be brought back.
std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int frames, int channels, int frequency) {
    if (!ShapeIsValid(name, frames, channels, frequency)) {
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>(Key{}, std::move(name), frames, channels, frequency);
    clip->data = std::make_shared<const Pcm>(static_cast<std::size_t>(frames) * channels, std::int16_t{0});
    clip->state = AudioDataLoadState::Loaded;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromPcm(std::string name, Pcm pcm, int channels, int frequency,
                                              Reloader reloader) {
    // The channel test has to come first, as a remainder by zero is undefined. Seven samples in
    // two channels are refused because the last frame would be half empty.
    if (channels < 1 || pcm.size() % static_cast<std::size_t>(channels) != 0) {
        Log::ErrorF(tag, "Clip {}: {} samples do not fill {} channels", name, pcm.size(), channels);
        return nullptr;
    }
    const auto frames = static_cast<std::int64_t>(pcm.size() / static_cast<std::size_t>(channels));
    if (!ShapeIsValid(name, frames, channels, frequency)) {
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>(Key{}, std::move(name), static_cast<int>(frames), channels, frequency);
    clip->data = std::make_shared<const Pcm>(std::move(pcm));
    clip->reloader = std::move(reloader);
    clip->state = AudioDataLoadState::Loaded;
    return clip;
}

// The first test spares the lock when the frames are already there. The end of the stream also
// releases waiters, so a source that stops short does not hold them forever.
void AudioClip::Stream::Wait(std::int64_t frames) {
    if (ended.load(std::memory_order_acquire) || ready.load(std::memory_order_acquire) >= frames) {
        return;
    }
    std::unique_lock lock(mutex);
    moved.wait(lock, [&] {
        return ended.load(std::memory_order_acquire) || ready.load(std::memory_order_acquire) >= frames;
    });
}

// No samples are made here. The state is Loaded from the start because the first reader sets off
// the filling by itself.
std::shared_ptr<AudioClip> AudioClip::Streamed(std::string name, int frames, int channels, int frequency, Fill fill,
                                               Reloader reloader, SourceOpener opener) {
    if (!ShapeIsValid(name, frames, channels, frequency)) {
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>(Key{}, std::move(name), frames, channels, frequency);
    clip->stream = std::make_shared<Stream>();
    clip->stream->fill = std::move(fill);
    clip->stream->opener = std::move(opener);
    clip->reloader = std::move(reloader);
    clip->state = AudioDataLoadState::Loaded;
    return clip;
}

void AudioClip::StartStream() const {
    // Several threads may ask at once, but only one worker is ever started. The begun flag tells
    // ReadFrames that a full pass is already under way.
    std::call_once(stream->started, [this] {
        stream->begun.store(true, std::memory_order_release);
        const auto total = static_cast<std::size_t>(frameCount) * static_cast<std::size_t>(channelCount);
        // The worker holds the stream state, never the clip.
        filler = std::jthread([stream = stream, total](std::stop_token stop) {
            auto samples = std::make_shared<Pcm>(total, std::int16_t{0});
            {
                // The buffer is published before the first progress report, so whoever waited for
                // at least one frame finds it. It has its full size and is zeroed, so frames not
                // yet filled are silence.
                std::lock_guard lock(stream->mutex);
                stream->samples = samples;
            }
            // Progress is stored under the mutex: otherwise a waiter that had just tested the old
            // value could miss the notification and sleep on.
            const Done done = [&stream](std::int64_t ready) {
                std::lock_guard lock(stream->mutex);
                stream->ready.store(ready, std::memory_order_release);
                stream->moved.notify_all();
            };
            stream->fill(stop, *samples, done);
            std::lock_guard lock(stream->mutex);
            stream->ended.store(true, std::memory_order_release);
            stream->moved.notify_all();
        });
    });
}

std::shared_ptr<const AudioClip::Pcm> AudioClip::PcmWith(std::int64_t frames) const {
    if (stream) {
        StartStream();
        // Waits for at least one frame even when asked for none: a wait for 0 would return before
        // the worker had published its buffer. An empty clip is released by the end of the stream.
        stream->Wait(std::max<std::int64_t>(1, std::min<std::int64_t>(frames, frameCount)));
    }
    std::lock_guard lock(dataMutex);
    if (stream && !streamTaken) {
        // The order is dataMutex first, then the stream's mutex; taking them the other way round
        // elsewhere could deadlock.
        std::lock_guard streamLock(stream->mutex);
        if (stream->samples) {
            // The buffer is shared, not copied, and the worker may still be writing to it. A
            // caller may read only as far as the frames it asked for.
            data = stream->samples;
            streamTaken = true;
        }
    }
    return data;
}

namespace {

// Reads samples() frames in order from a PCM that fills while it is read.
struct PcmFrames {
    std::function<std::shared_ptr<const AudioClip::Pcm>(std::int64_t frames)> pcmWith;
    std::size_t channels;
    std::int64_t total;
    std::int64_t at = 0;

    std::size_t operator()(std::span<std::int16_t> out) {
        // With two channels, room for 1024 samples is 512 frames; at frame 600 of 1000 only 400
        // are left, so 400 are read. At the end this is 0, and so is the result.
        const std::int64_t frames = std::min<std::int64_t>(static_cast<std::int64_t>(out.size() / channels), total - at);
        const auto pcm = frames > 0 ? pcmWith(at + frames) : nullptr;
        if (!pcm || pcm->size() < static_cast<std::size_t>(total) * channels) return 0;
        const auto begin = pcm->begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(at) * channels);
        std::copy(begin, begin + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(frames) * channels), out.begin());
        at += frames;
        return static_cast<std::size_t>(frames);
    }
};

// Reads samples() frames in order from a pass of its own over the source,
// opened on the reading thread at the first read; silence after the source
// ends, or when it cannot be opened again.
struct SourceFrames {
    AudioClip::SourceOpener opener;
    std::string name;
    std::size_t channels;
    std::int64_t total;
    std::int64_t at = 0;
    AudioClip::FrameReader source;

    std::size_t operator()(std::span<std::int16_t> out) {
        if (opener) {
            // The exchange empties the opener, so a source that fails to open is not tried again
            // on every read.
            source = std::exchange(opener, nullptr)();
            if (!source) Log::ErrorF(tag, "Clip {}: its source did not open again, it reads as silence", name);
        }
        const auto frames = std::clamp<std::int64_t>(static_cast<std::int64_t>(out.size() / channels), 0, total - at);
        const auto wanted = out.first(static_cast<std::size_t>(frames) * channels);
        std::size_t got = 0;
        // A source may deliver less than was asked, so it is read until the span is full or it
        // returns 0, after which it is dropped.
        while (source && got * channels < wanted.size()) {
            const std::size_t more = source(wanted.subspan(got * channels));
            if (more == 0) source = nullptr;
            got += more;
        }
        // A source that ends early still yields the full frame count, so the reader keeps the
        // clip's length.
        std::fill(wanted.begin() + static_cast<std::ptrdiff_t>(got * channels), wanted.end(), std::int16_t{0});
        at += frames;
        return static_cast<std::size_t>(frames);
    }
};

}  // namespace

AudioClip::FrameReader AudioClip::ReadFrames() const {
    const auto channels = static_cast<std::size_t>(channelCount);
    std::lock_guard lock(dataMutex);
    // An untouched stream with an opener is read through a pass of its own, which avoids filling a
    // buffer for the whole clip.
    if (stream && !streamTaken && !stream->begun.load(std::memory_order_acquire) && stream->opener) {
        return SourceFrames{stream->opener, clipName, channels, frameCount, 0, nullptr};
    }
    if (!stream || streamTaken) {
        // Holds on to the data of this moment: a later SetData or unload replaces the clip's
        // pointer and leaves this reader its old samples. An unloaded clip reads 0 frames.
        return PcmFrames{[now = data](std::int64_t) { return now; }, channels, frameCount};
    }
    StartStream();
    // Captures the stream and not the clip, so the reader does not depend on the clip's lifetime
    // for its buffer.
    return PcmFrames{[stream = stream](std::int64_t frames) -> std::shared_ptr<const Pcm> {
                         stream->Wait(frames);
                         std::lock_guard streamLock(stream->mutex);
                         return stream->samples;
                     },
                     channels, frameCount};
}

std::int64_t AudioClip::framesReady() const {
    // A stream that ended early counts as complete, as its remaining frames are silence.
    if (!stream || stream->ended.load(std::memory_order_acquire)) {
        return frameCount;
    }
    return stream->ready.load(std::memory_order_acquire);
}

bool AudioClip::GetData(std::span<float> out, int offsetSamples) const {
    const auto pcmData = pcm();
    // The offset counts frames, despite its name. The max lets offset 0 through on an empty clip,
    // which then gives silence.
    if (!pcmData || offsetSamples < 0 || offsetSamples >= std::max(frameCount, 1) ||
        out.size() % static_cast<std::size_t>(channelCount) != 0) {
        return false;
    }
    if (frameCount == 0) {
        std::fill(out.begin(), out.end(), 0.0f);
        return true;
    }
    const std::size_t total = pcmData->size();
    std::size_t at = static_cast<std::size_t>(offsetSamples) * channelCount;
    for (float& sample : out) {
        sample = Pcm16ToFloat((*pcmData)[at]);
        // Reading wraps to the start: in a stereo clip of 4 frames, offset 3 and four values read
        // samples 6, 7, 0 and 1.
        at = at + 1 == total ? 0 : at + 1;
    }
    return true;
}

bool AudioClip::SetData(std::span<const float> values, int offsetSamples) {
    if (stream) {
        stream->Wait(frameCount);
    }
    std::lock_guard lock(dataMutex);
    if (!data || offsetSamples < 0 || offsetSamples >= frameCount ||
        values.size() % static_cast<std::size_t>(channelCount) != 0) {
        return false;
    }
    // Copy on write: the mixer may be reading the old data right now.
    auto next = std::make_shared<Pcm>(*data);
    const std::size_t total = next->size();
    std::size_t at = static_cast<std::size_t>(offsetSamples) * channelCount;
    for (const float value : values) {
        (*next)[at] = FloatToPcm16(value);
        at = at + 1 == total ? 0 : at + 1;
    }
    data = std::move(next);
    return true;
}

bool AudioClip::UnloadAudioData() {
    std::lock_guard lock(dataMutex);
    data.reset();
    // Counts the stream as taken, so PcmWith does not fetch its buffer back and LoadAudioData
    // turns to the reloader.
    streamTaken = true;
    state = AudioDataLoadState::Unloaded;
    return true;
}

bool AudioClip::LoadAudioData() {
    {
        std::lock_guard lock(dataMutex);
        // A stream not yet taken brings its own data when first asked.
        if (data || (stream && !streamTaken)) {
            return true;
        }
        if (!reloader) {
            Log::WarningF(tag, "Clip {}: its data was made in code and cannot be loaded again", clipName);
            return false;
        }
        state = AudioDataLoadState::Loading;
    }
    // Runs without the lock, so other threads can still query the clip and see the Loading state
    // meanwhile.
    auto reloaded = reloader();
    // The frame and channel counts are fixed for the clip's life and readers index by them, so
    // data of another size is refused.
    const bool fits = reloaded && reloaded->size() == static_cast<std::size_t>(frameCount) * channelCount;
    std::lock_guard lock(dataMutex);
    if (!fits) {
        Log::ErrorF(tag, "Clip {}: loading its data again failed", clipName);
        state = AudioDataLoadState::Failed;
        return false;
    }
    data = std::move(reloaded);
    streamTaken = true;
    state = AudioDataLoadState::Loaded;
    return true;
}

AudioDataLoadState AudioClip::loadState() const {
    std::lock_guard lock(dataMutex);
    return state;
}

// Asks for every frame, so on a streamed clip it blocks until the filling is done.
std::shared_ptr<const AudioClip::Pcm> AudioClip::pcm() const {
    return PcmWith(frameCount);
}

}  // namespace engine
