#pragma once
// Background analysis of a decoded clip into feature tracks: beats, onsets,
// chroma notes and volume. The owner polls progress() and isDone() once per
// frame; the results may be read once isDone() is true. The signal streams
// through: the analysis holds a frame's window of it, never the whole song.
#include "platform/media/AudioAnalysisResult.h"
#include "platform/media/ChromaExtractor.h"
#include "platform/media/OnsetDetector.h"

#include <atomic>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace engine {

struct AnalysisOptions {
    std::string name;            // the clip's name, carried into the result
    float initialLength = 3.0f;  // seconds: shorter clips get no tempo or beats, too few for a stable tempo
    int frameSize = 1024;        // even, 64..16384
    int hopSize = 256;           // 1..frameSize
    OnsetOptions onset;
    ChromaOptions chroma;
};

class AudioAnalysis {
public:
    static constexpr int MaxChannels = 64;
    static constexpr int MinSampleRate = 8000;  // the tempo detector needs at least this
    static constexpr int MaxSampleRate = 768000;
    static constexpr double MaxSeconds = 3600.0;
    static constexpr double MaxFrames = 4e6;  // bounds the per-frame tracks

    AudioAnalysis() = default;
    // Cancels a running analysis and waits for its thread.
    ~AudioAnalysis();
    AudioAnalysis(const AudioAnalysis&) = delete;
    AudioAnalysis& operator=(const AudioAnalysis&) = delete;

    // Interleaved samples. Cancels any earlier analysis first. Arguments that
    // cannot be analysed end the analysis at once with error() set and give
    // false; empty input is done at once with empty tracks.
    bool Start(std::vector<float> samples, int channels, int sampleRate, AnalysisOptions options = {});
    // Fills out with the next samples of one channel and answers how many it
    // wrote: fewer than asked only at the end. Called on the analysis thread.
    using MonoReader = std::function<std::size_t(std::span<float> out)>;
    // The same for one channel of about frames samples that read gives on
    // the analysis thread, so that the caller's thread waits for nothing.
    bool Start(std::size_t frames, MonoReader read, int sampleRate, AnalysisOptions options = {});
    // Stops a running analysis and waits for it; it ends done, with empty
    // tracks and error() "Analysis cancelled". A finished one is kept.
    void Cancel();

    float progress() const { return progressValue.load(std::memory_order_relaxed); }
    bool isDone() const { return done.load(std::memory_order_acquire); }
    // Empty until done, and on success.
    const std::string& error() const { return isDone() ? errorText : noError; }

    // Empty tracks until done.
    const AudioAnalysisResult& result() const { return isDone() ? finished : empty; }
    const std::vector<BeatFeature>& beats() const { return result().beats; }
    const std::vector<OnsetFeature>& onsets() const { return result().onsets; }
    const std::vector<ChromaNote>& chromaNotes() const { return result().chromaNotes; }
    const std::vector<VolumeFrame>& volume() const { return result().volume; }
    float tempo() const { return result().tempo; }

private:
    static std::string Validate(size_t sampleCount, int channels, int sampleRate, const AnalysisOptions& options);
    bool Launch(std::size_t frames, MonoReader read, int sampleRate, AnalysisOptions options);
    void Run(std::size_t frames, const MonoReader& read, int sampleRate, const AnalysisOptions& options);
    // Nothing when cancelled.
    std::optional<AudioAnalysisResult> Analyze(std::size_t frames, const MonoReader& read, int sampleRate,
                                               const AnalysisOptions& options);
    void Finish(AudioAnalysisResult result, std::string error);

    std::thread worker;
    std::atomic<float> progressValue{0.0f};
    std::atomic<bool> done{false};
    std::atomic<bool> cancelRequested{false};
    // Written by the worker only before `done` is released.
    AudioAnalysisResult finished;
    std::string errorText;
    const AudioAnalysisResult empty{};
    const std::string noError{};
};

}  // namespace engine
