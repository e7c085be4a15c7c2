#pragma once
// A sound kept in memory as interleaved 16-bit PCM at its own sample rate; the
// mixer resamples it to the output rate. The shape (frames, channels, rate) is
// fixed at creation; the data may be unloaded and loaded again.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace engine {

enum class AudioDataLoadState { Unloaded, Loading, Loaded, Failed };

class AudioClip {
public:
    using Pcm = std::vector<std::int16_t>;
    // Produces the clip's data again after UnloadAudioData (a decoder sets
    // one); nullptr when it cannot.
    using Reloader = std::function<std::shared_ptr<const Pcm>()>;

    static constexpr int maxChannels = 8;
    static constexpr int minFrequency = 1000;
    static constexpr int maxFrequency = 384000;
    // Half an hour at 48 kHz in stereo: keeps one clip under 350 MB.
    static constexpr std::int64_t maxTotalSamples = 48000LL * 60 * 30 * 2;

    // Silence of the given shape; nullptr (logged) for a shape out of range.
    static std::shared_ptr<AudioClip> Create(std::string name, int frames, int channels, int frequency);
    // Takes decoded data: frames * channels samples, interleaved.
    static std::shared_ptr<AudioClip> FromPcm(std::string name, Pcm pcm, int channels, int frequency,
                                              Reloader reloader = {});

    const std::string& name() const { return clipName; }
    void SetName(std::string name) { clipName = std::move(name); }
    // Frames per channel.
    int samples() const { return frameCount; }
    int frequency() const { return sampleRate; }
    int channels() const { return channelCount; }
    // Seconds: samples / frequency.
    double length() const { return static_cast<double>(frameCount) / sampleRate; }

    // Interleaved floats from frame offsetSamples on, wrapping round the end as
    // a looping clip does. False when unloaded or the offset is out of range.
    bool GetData(std::span<float> out, int offsetSamples) const;
    // Writes interleaved floats (clamped to -1..1) from frame offsetSamples on,
    // wrapping round the end; false when unloaded or the offset is out of range.
    bool SetData(std::span<const float> data, int offsetSamples);

    // Frees the PCM; a clip without a reloader cannot get it back.
    bool UnloadAudioData();
    bool LoadAudioData();
    AudioDataLoadState loadState() const;

    // The PCM or nullptr while unloaded. Shared so that the mixer keeps the
    // data alive through a block while the main thread unloads it. A clip
    // still streaming in is waited for.
    std::shared_ptr<const Pcm> pcm() const;

    // A clip whose frames a worker writes in order while it already plays:
    // fill writes into the zeroed samples it is given, calls done(frames)
    // after each stretch, and stops early when asked. Frames it never
    // reaches stay silent. The worker starts when the data is first asked
    // for: a clip that is never heard or read is never decoded.
    using Done = std::function<void(std::int64_t frames)>;
    using Fill = std::function<void(std::stop_token, Pcm& samples, const Done& done)>;
    // Fills out (whole frames, interleaved) with the next frames and answers
    // how many frames it wrote: fewer than fit only at the end.
    using FrameReader = std::function<std::size_t(std::span<std::int16_t> out)>;
    // A fresh pass over a streamed clip's source from its first frame, or
    // nullptr when the source cannot be read.
    using SourceOpener = std::function<FrameReader()>;
    static std::shared_ptr<AudioClip> Streamed(std::string name, int frames, int channels, int frequency, Fill fill,
                                               Reloader reloader = {}, SourceOpener opener = {});
    // For the mixer: the PCM once at least frames frames of it are in (or the
    // stream ended), nullptr while unloaded. Waits only on a streaming clip.
    std::shared_ptr<const Pcm> PcmWith(std::int64_t frames) const;
    // Frames in so far: all of them for a clip that does not stream.
    std::int64_t framesReady() const;
    // Every frame once, in order, for another thread that reads the clip
    // through without keeping it: from the data while it is in memory or
    // streaming in, else from a pass of its own over the source, so that a
    // clip only read through (a song being analysed) never holds its whole
    // PCM. Always samples() frames: what the source lacks reads as silence,
    // as it plays. Keeps what it reads from alive without the clip; reads
    // nothing when the clip is unloaded now.
    FrameReader ReadFrames() const;

private:
    // Only the factories construct: they check the shape first.
    struct Key {
        explicit Key() = default;
    };

public:
    AudioClip(Key, std::string name, int frames, int channels, int frequency);

private:
    struct Stream {
        std::atomic<std::int64_t> ready{0};
        std::atomic<bool> ended{false};
        std::mutex mutex;
        std::condition_variable moved;
        // Made by the worker before its first frames; under mutex.
        std::shared_ptr<Pcm> samples;
        Fill fill;
        std::once_flag started;
        std::atomic<bool> begun{false};
        SourceOpener opener;
        void Wait(std::int64_t frames);
    };
    void StartStream() const;

    std::string clipName;
    int frameCount;
    int channelCount;
    int sampleRate;
    Reloader reloader;
    mutable std::mutex dataMutex;
    // Mutable: a streamed clip takes its stream's samples on first use.
    mutable std::shared_ptr<const Pcm> data;
    AudioDataLoadState state = AudioDataLoadState::Unloaded;
    std::shared_ptr<Stream> stream;
    // The stream's samples became the data (or were dropped by an unload).
    mutable bool streamTaken = false;
    // Last: stopped and joined before the rest goes.
    mutable std::jthread filler;
};

// Float sample in -1..1 to 16-bit, NaN as silence, rounding halves to even
// as lrint does. Inline, as decoding calls it for every sample: adding and
// taking away 1.5 * 2^23 rounds in the float unit itself.
inline std::int16_t FloatToPcm16(float value) {
    if (!(value == value)) {
        return 0;
    }
    const float clamped = value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value);
    const float shifted = clamped * 32767.0f + 12582912.0f;
    return static_cast<std::int16_t>(shifted - 12582912.0f);
}
inline float Pcm16ToFloat(std::int16_t value) { return static_cast<float>(value) * (1.0f / 32768.0f); }

}  // namespace engine
