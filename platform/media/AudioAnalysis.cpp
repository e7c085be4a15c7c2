#include "platform/media/AudioAnalysis.h"
#include "platform/engine/BackgroundWork.h"

#include "platform/engine/Log.h"
#include "platform/media/BeatTracker.h"
#include "platform/media/SpectralFrames.h"

#include <memory>
#include <algorithm>
#include <cmath>
#include <exception>

namespace engine {
namespace {

constexpr const char* Tag = "AudioAnalysis";
// Peaks below this (about -120 dBFS) are treated as silence.
constexpr float SilentPeak = 1e-6f;
// The frame pass is most of the work; the rest is peak picking and grids.
constexpr float FramePassShare = 0.95f;
// The tempo detector is fed this many samples at a time.
constexpr size_t TempoBlock = 4096;

// Averages the channels in place; samples that are not finite read as 0.
void MixToMono(std::vector<float>& samples, int channels) {
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    for (size_t i = 0; i < frames; ++i) {
        float sum = 0.0f;
        for (int c = 0; c < channels; ++c) {
            const float s = samples[i * static_cast<size_t>(channels) + static_cast<size_t>(c)];
            sum += std::isfinite(s) ? s : 0.0f;
        }
        samples[i] = sum / static_cast<float>(channels);
    }
    samples.resize(frames);
}

bool IsSilent(const std::vector<float>& mono) {
    return std::none_of(mono.begin(), mono.end(), [](float s) { return std::abs(s) > SilentPeak; });
}

std::vector<OnsetFeature> ToOnsets(const std::vector<OnsetPeak>& peaks, float hopSeconds, float duration) {
    std::vector<OnsetFeature> onsets;
    onsets.reserve(peaks.size());
    for (size_t j = 0; j < peaks.size(); ++j) {
        const float time = static_cast<float>(peaks[j].frame) * hopSeconds;
        const float next = j + 1 < peaks.size() ? static_cast<float>(peaks[j + 1].frame) * hopSeconds : duration;
        onsets.push_back({time, std::max(0.0f, next - time), peaks[j].strength});
    }
    return onsets;
}

// Empty tracks under the clip's name, for an analysis that ended early.
AudioAnalysisResult EmptyResult(const std::string& name) {
    AudioAnalysisResult result;
    result.name = name;
    return result;
}

std::string_view ClipName(const AnalysisOptions& options) {
    return options.name.empty() ? std::string_view("clip") : std::string_view(options.name);
}

}  // namespace

AudioAnalysis::~AudioAnalysis() {
    Cancel();
}

std::string AudioAnalysis::Validate(size_t sampleCount, int channels, int sampleRate,
                                    const AnalysisOptions& options) {
    if (channels < 1 || channels > MaxChannels) {
        return "Unsupported channel count " + std::to_string(channels);
    }
    if (sampleRate < MinSampleRate || sampleRate > MaxSampleRate) {
        return "Unsupported sample rate " + std::to_string(sampleRate);
    }
    if (options.frameSize < 64 || options.frameSize > 16384 || options.frameSize % 2 != 0 ||
        options.hopSize < 1 || options.hopSize > options.frameSize) {
        return "Unsupported frame size " + std::to_string(options.frameSize) + " / hop " +
               std::to_string(options.hopSize);
    }
    const OnsetOptions& onset = options.onset;
    const ChromaOptions& chroma = options.chroma;
    const bool onsetOk = onset.compression > 0.0f && onset.minFrequency > 0.0f && onset.bandsPerOctave >= 1 &&
                         onset.bandsPerOctave <= 96 && onset.medianRadius >= 0 && onset.peakRadius >= 0 &&
                         onset.minGap >= 0.0f;
    const bool chromaOk = chroma.minFrequency > 0.0f && chroma.maxFrequency > chroma.minFrequency &&
                          chroma.energyDrop >= 0.0f && chroma.energyDrop <= 1.0f;
    if (!onsetOk || !chromaOk) {
        return "Unsupported onset or chroma options";
    }
    const double frames = static_cast<double>(sampleCount) / channels;
    if (frames / sampleRate > MaxSeconds || frames / options.hopSize > MaxFrames) {
        return "Clip too long to analyse";
    }
    return {};
}

bool AudioAnalysis::Start(std::vector<float> samples, int channels, int sampleRate, AnalysisOptions options) {
    Cancel();
    cancelRequested.store(false);
    progressValue.store(0.0f);
    finished = EmptyResult(options.name);
    errorText.clear();
    done.store(false);
    std::string invalid = Validate(samples.size(), channels, sampleRate, options);
    if (!invalid.empty()) {
        Log::ErrorF(Tag, "{}: {}", ClipName(options), invalid);
        Finish(EmptyResult(options.name), std::move(invalid));
        return false;
    }
    const std::string name = options.name;
    try {
        worker = std::thread([this, samples = std::move(samples), channels, sampleRate,
                              options = std::move(options),
                              busy = std::make_shared<BackgroundWork::Scope>()]() mutable {
            Run(std::move(samples), channels, sampleRate, options);
        });
    } catch (const std::exception& e) {
        Log::ErrorF(Tag, "{}: no analysis thread: {}", name, e.what());
        Finish(EmptyResult(name), std::string("No analysis thread: ") + e.what());
        return false;
    }
    return true;
}

bool AudioAnalysis::Start(std::size_t frames, std::function<std::vector<float>()> mono, int sampleRate,
                          AnalysisOptions options) {
    Cancel();
    cancelRequested.store(false);
    progressValue.store(0.0f);
    finished = EmptyResult(options.name);
    errorText.clear();
    done.store(false);
    std::string invalid = Validate(frames, 1, sampleRate, options);
    if (!invalid.empty()) {
        Log::ErrorF(Tag, "{}: {}", ClipName(options), invalid);
        Finish(EmptyResult(options.name), std::move(invalid));
        return false;
    }
    const std::string name = options.name;
    try {
        worker = std::thread([this, mono = std::move(mono), sampleRate, options = std::move(options),
                              busy = std::make_shared<BackgroundWork::Scope>()]() mutable {
            Run(mono(), 1, sampleRate, options);
        });
    } catch (const std::exception& e) {
        Log::ErrorF(Tag, "{}: no analysis thread: {}", name, e.what());
        Finish(EmptyResult(name), std::string("No analysis thread: ") + e.what());
        return false;
    }
    return true;
}

void AudioAnalysis::Cancel() {
    cancelRequested.store(true);
    if (worker.joinable()) {
        worker.join();
    }
}

void AudioAnalysis::Finish(AudioAnalysisResult result, std::string error) {
    finished = std::move(result);
    errorText = std::move(error);
    progressValue.store(1.0f, std::memory_order_relaxed);
    done.store(true, std::memory_order_release);
}

void AudioAnalysis::Run(std::vector<float> samples, int channels, int sampleRate, const AnalysisOptions& options) {
    try {
        MixToMono(samples, channels);
        std::optional<AudioAnalysisResult> result = Analyze(samples, sampleRate, options);
        if (!result) {
            Finish(EmptyResult(options.name), "Analysis cancelled");
            return;
        }
        Log::InfoF(Tag, "{}: {} onsets, {} chroma notes, {} beats at {:.2f} bpm", ClipName(options),
                   result->onsets.size(), result->chromaNotes.size(), result->beats.size(), result->tempo);
        Finish(std::move(*result), {});
    } catch (const std::exception& e) {
        Log::ErrorF(Tag, "{}: analysis failed: {}", ClipName(options), e.what());
        Finish(EmptyResult(options.name), std::string("Analysis failed: ") + e.what());
    }
}

std::optional<AudioAnalysisResult> AudioAnalysis::Analyze(const std::vector<float>& mono, int sampleRate,
                                                          const AnalysisOptions& options) {
    AudioAnalysisResult result;
    result.name = options.name;
    if (IsSilent(mono)) {
        return result;
    }
    const float duration = static_cast<float>(mono.size()) / static_cast<float>(sampleRate);
    const bool wantsTempo = duration >= options.initialLength;
    SpectralFrames spectra(mono, sampleRate, options.frameSize, options.hopSize);
    OnsetDetector onsetDetector(options.onset, sampleRate, options.frameSize);
    ChromaExtractor chroma(options.chroma, sampleRate, options.frameSize, options.hopSize);
    BeatTracker tempoTracker(sampleRate);
    std::vector<float> magnitudes;
    size_t fed = 0;
    result.volume.reserve(static_cast<size_t>(spectra.Count()));
    for (int frame = 0; frame < spectra.Count(); ++frame) {
        if (cancelRequested.load(std::memory_order_relaxed)) {
            return std::nullopt;
        }
        spectra.Magnitudes(frame, magnitudes);
        onsetDetector.AddFrame(magnitudes);
        chroma.AddFrame(magnitudes);
        result.volume.push_back({spectra.FrameTime(frame), spectra.Rms(frame)});
        const size_t reached = std::min(mono.size(), static_cast<size_t>(frame + 1) * options.hopSize);
        if (wantsTempo && (reached - fed >= TempoBlock || reached == mono.size())) {
            tempoTracker.AddSamples(std::span(mono).subspan(fed, reached - fed));
            fed = reached;
        }
        progressValue.store(FramePassShare * static_cast<float>(frame + 1) / static_cast<float>(spectra.Count()),
                            std::memory_order_relaxed);
    }
    const std::vector<OnsetPeak> peaks = onsetDetector.Detect(spectra.HopSeconds());
    result.onsets = ToOnsets(peaks, spectra.HopSeconds(), duration);
    result.chromaNotes = chroma.Notes(peaks);
    if (wantsTempo) {
        const float bpm = tempoTracker.Bpm();
        result.beats = BeatTracker::PlaceBeats(bpm, result.onsets, duration);
        result.tempo = result.beats.empty() ? bpm : result.beats.front().tempo;
    }
    return result;
}

}  // namespace engine
