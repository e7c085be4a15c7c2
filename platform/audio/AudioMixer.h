#pragma once
// Sums every live AudioSource into interleaved stereo float at 48 kHz. A
// device calls Mix: on its own thread (SDL) or on the main thread (the null
// device). Sources register themselves; the mixer only ever sees live ones.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace engine {

class AudioSource;

class AudioMixer {
public:
    static constexpr int sampleRate = 48000;
    // Mix works in blocks of at most this many frames.
    static constexpr int maxBlockFrames = 1024;

    // Inline: every source and the null device ask for it each block.
    static AudioMixer& Instance() {
        static AudioMixer mixer;
        return mixer;
    }

    // Fills frames stereo frames (2 * frames floats), clamped to -1..1.
    void Mix(float* interleavedStereo, int frames);
    // Moves every source on by frames output frames exactly as Mix does, but
    // produces no output: for a device nobody listens to. Sources that keep
    // their output for readers still render it.
    void Advance(int frames);

    void SetMasterVolume(float volume);
    float masterVolume() const;

    // Output frames mixed so far.
    std::int64_t framesMixed() const { return mixedFrames.load(std::memory_order_acquire); }
    // Frames mixed but not yet heard: the device's queued buffers.
    void SetOutputLatencyFrames(std::int64_t frames);
    std::int64_t outputLatencyFrames() const { return latencyFrames.load(std::memory_order_relaxed); }
    // A device with a real clock lets positions move on between its callbacks
    // by the wall clock, never past what was mixed.
    void SetClockInterpolation(bool on);
    // The output frame being heard now. Inline: the music's position is
    // asked every frame, and only a clock that moves on between mixes reads
    // the wall clock.
    std::int64_t heardFrame() const {
        const std::int64_t mixed = framesMixed();
        const std::int64_t latency = outputLatencyFrames();
        if (interpolate.load(std::memory_order_relaxed) && latency > 0) return InterpolatedHeard(mixed, latency);
        return std::max<std::int64_t>(0, mixed - latency);
    }
    // Seconds of output heard so far.
    double dspTime() const;

    // A device that mixes on the game's own thread, with nothing else
    // mixing (the null device stepped by game time), may say so: the lock is
    // then left out. Set only while no other thread mixes; a change of
    // device turns it off.
    void SetOneThread(bool on) { singleThread = on; }
    bool oneThread() const { return singleThread; }

    int sourceCount() const;
    // Back to a fresh start (frames, latency, master volume), for tests; live
    // sources stay registered and keep their positions.
    void Reset();

private:
    friend class AudioSource;
    // The lock, unless one thread does everything.
    class Guard {
    public:
        explicit Guard(const AudioMixer& mixer) : held(mixer.singleThread ? nullptr : &mixer.lock) {
            if (held != nullptr) held->lock();
        }
        ~Guard() {
            if (held != nullptr) held->unlock();
        }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        std::mutex* held;
    };
    AudioMixer();
    ~AudioMixer();
    // Set once the mixer is gone at exit: sources freed after it (a scene
    // torn down later) have nothing to leave.
    static inline bool gone = false;
    void Register(AudioSource* source);
    void Unregister(AudioSource* source);
    // Lock held: the source may have something to play, so blocks look at it
    // again until it falls idle. Sources are mixed in the order they
    // registered, awake or not, so that sums come out the same.
    void Wake(AudioSource* source);
    // out may be null: positions move on, nothing is summed.
    void MixBlock(float* out, int frames);
    // heardFrame, moved on by the wall clock since the last mix.
    std::int64_t InterpolatedHeard(std::int64_t mixed, std::int64_t latency) const;

    mutable std::mutex lock;
    bool singleThread = false;
    std::vector<AudioSource*> sources;
    // The sources that may play, in registration order: a game holds dozens
    // of effect sources of which a few play at any time.
    std::vector<AudioSource*> awake;
    std::uint64_t nextOrder = 0;
    std::vector<float> scratch;
    std::atomic<std::int64_t> mixedFrames{0};
    std::atomic<float> master{1.0f};
    std::atomic<std::int64_t> latencyFrames{0};
    std::atomic<bool> interpolate{false};
    std::atomic<std::int64_t> lastMixNanos{0};
};

}  // namespace engine
