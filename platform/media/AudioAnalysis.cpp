/*
 * Turns a stream of samples into onset, chroma, volume and beat tracks on a worker thread. Both
 * Start overloads validate their input, then Launch resets the shared results and spawns Run,
 * which calls Analyze and passes the outcome to Finish. Analyze buffers the opening to place the
 * frame grid, pushes it and then the remaining blocks through one FramePass, and derives the
 * onset, chroma and beat tracks once the signal has ended. Results are published through the done
 * flag, so an earlier worker has to be joined before they are reset.
 */
#include "platform/media/AudioAnalysis.h"
#include "platform/engine/BackgroundWork.h"

#include "platform/engine/Log.h"
#include "platform/media/BeatTracker.h"
#include "platform/media/SlidingFrames.h"
#include "platform/media/FftFrames.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <stdexcept>

namespace engine {
namespace {

constexpr const char* Tag = "AudioAnalysis";
// Peaks below this (about -120 dBFS) are treated as silence.
constexpr float SilentPeak = 1e-6f;
// The frame pass is most of the work; the rest is peak picking and grids.
constexpr float FramePassShare = 0.95f;
// The signal is read, and the tempo detector fed, this many samples at a time.
constexpr size_t ReadBlock = 4096;
// The frame grid is laid from the song's first loud sample, so that the same
// song behind a short lead-in (an MP3's encoder delay the decoder did not
// take off) is cut into the same frames, only later. The opening is the
// first half second from the first audible sample (about -60 dBFS); its
// first sample at half its peak is the anchor. An opening still silent after
// half a minute lays the grid from sample 0.
constexpr float AudibleFloor = 1e-3f;
constexpr double OpeningSeconds = 0.5;
constexpr double MaxLeadSeconds = 30.0;
constexpr float AnchorShare = 0.5f;

struct Opening {
    std::vector<float> samples;
    bool ended = false;  // the signal ended within it
};

// The opening's samples, read until its end or the signal's.
Opening ReadOpening(const AudioAnalysis::MonoReader& read, int sampleRate) {
    Opening head;
    std::vector<float>& opening = head.samples;
    const auto openingSamples = static_cast<size_t>(OpeningSeconds * sampleRate);
    const auto maxLead = static_cast<size_t>(MaxLeadSeconds * sampleRate);
    std::optional<size_t> audible;
    for (;;) {
        const size_t from = opening.size();
        opening.resize(from + ReadBlock);
        // The reader fills the freshly grown tail; the resize after it trims the tail to what
        // arrived, and the min keeps a count larger than the block from growing it.
        const size_t got = read(std::span(opening).subspan(from));
        opening.resize(from + std::min(got, ReadBlock));
        for (size_t i = from; !audible && i < opening.size(); ++i) {
            if (std::abs(opening[i]) > AudibleFloor) audible = i;
        }
        // Reading stops on a block boundary, so the opening can run past its half second. At 44100
        // Hz with the first audible sample at 5000, 27050 samples are needed and 28672 are read.
        const bool opened = audible && opening.size() >= *audible + openingSamples;
        head.ended = got < ReadBlock;
        if (head.ended || opened || (!audible && opening.size() >= maxLead)) return head;
    }
}

// Where the first frame is centred: the anchor's place on the hop grid.
int GridPhase(std::span<const float> opening, int hopSize) {
    float peak = 0.0f;
    for (const float s : opening) peak = std::max(peak, std::abs(s));
    if (!(peak > AudibleFloor)) return 0;
    // The search cannot fail, because the sample that set the peak passes the test itself.
    const auto anchor = std::find_if(opening.begin(), opening.end(),
                                     [peak](float s) { return std::abs(s) >= AnchorShare * peak; });
    // Only the remainder matters: with a hop of 256 an anchor at 1000 gives phase 232, so a later
    // grid point still falls on the anchor. The result stays within 0 to hopSize - 1.
    return static_cast<int>(static_cast<size_t>(anchor - opening.begin()) % static_cast<size_t>(hopSize));
}

std::vector<OnsetFeature> ToOnsets(const std::vector<OnsetPeak>& peaks, float hopSeconds, float offset,
                                   float duration) {
    std::vector<OnsetFeature> onsets;
    onsets.reserve(peaks.size());
    const auto timeOf = [&](int frame) { return offset + static_cast<float>(frame) * hopSeconds; };
    for (size_t j = 0; j < peaks.size(); ++j) {
        const float time = timeOf(peaks[j].frame);
        // An onset lasts until the next one and the last until the clip's end. With offset 0.1,
        // hop 0.01 and duration 1.0, peaks at frames 10 and 25 give times 0.2 and 0.35 and lengths
        // 0.15 and 0.65.
        const float next = j + 1 < peaks.size() ? timeOf(peaks[j + 1].frame) : duration;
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

// The view may point into options.name, so it must not outlive options.
std::string_view ClipName(const AnalysisOptions& options) {
    return options.name.empty() ? std::string_view("clip") : std::string_view(options.name);
}

// Interleaved samples averaged into one channel as they are read; samples
// that are not finite read as 0.
AudioAnalysis::MonoReader MonoOf(std::vector<float> samples, int channels) {
    // The closure owns the samples and its position, so the reader goes through the signal once.
    // Integer division drops an incomplete last frame: 7 samples in 2 channels give 3 frames.
    return [samples = std::move(samples), channels = static_cast<size_t>(channels),
            at = size_t{0}](std::span<float> out) mutable {
        const size_t frames = std::min(out.size(), (samples.size() - at) / channels);
        for (size_t i = 0; i < frames; ++i, at += channels) {
            float sum = 0.0f;
            for (size_t c = 0; c < channels; ++c) sum += std::isfinite(samples[at + c]) ? samples[at + c] : 0.0f;
            // The divisor counts channels whose sample was replaced by 0 too: 0.6 beside a NaN
            // gives 0.3.
            out[i] = sum / static_cast<float>(channels);
        }
        return frames;
    };
}

// One pass over the signal: each block goes to the tempo detector and the
// frame window, and each whole frame to the detectors.
class FramePass {
public:
    FramePass(int sampleRate, const AnalysisOptions& options, int phase)
        : spectra(sampleRate, options.frameSize, options.hopSize),
          frames(options.frameSize, options.hopSize, phase),
          onsets(options.onset, sampleRate, options.frameSize),
          chroma(options.chroma, sampleRate, options.frameSize, options.hopSize),
          tempo(sampleRate),
          offset(static_cast<float>(phase) / static_cast<float>(sampleRate)) {}

    void Add(std::span<const float> block) {
        // The peak covers every sample added, including those ahead of the first frame's centre,
        // and Analyze uses it to tell a silent clip.
        for (const float s : block) peak = std::max(peak, std::abs(s));
        tempo.AddSamples(block);
        frames.Add(block);
        Drain();
    }
    // Call this after the last Add and before reading the detectors, so that frames released by
    // the end of the signal are counted.
    void End() {
        frames.End();
        Drain();
    }

    FftFrames spectra;
    SlidingFrames frames;
    OnsetDetector onsets;
    ChromaExtractor chroma;
    BeatTracker tempo;
    std::vector<VolumeFrame> volume;
    float offset;
    float peak = 0.0f;

private:
    void Drain() {
        // Both detectors get the same frames in the same order. Chroma notes are later built from
        // onset peaks by frame number, so skipping a frame for one detector would misalign them.
        while (const auto frame = frames.Next()) {
            spectra.MagnitudesOf(*frame, magnitudes);
            onsets.AddFrame(magnitudes);
            chroma.AddFrame(magnitudes);
            // The frame just taken is already in the cut count, hence the - 1 for its index.
            const float time = offset + spectra.FrameTime(static_cast<int>(frames.cut() - 1));
            volume.push_back({time, spectra.RmsOf(*frame)});
        }
    }

    std::vector<float> magnitudes;
};

}  // namespace

AudioAnalysis::~AudioAnalysis() {
    // A std::thread destroyed while joinable ends the process, and the worker still uses this
    // object's members.
    Cancel();
}

// Gives an empty string for acceptable input. Channels, rate and hop are checked ahead of the
// length test, which divides by them.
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
    // The float tests are written as what must hold, so a NaN option fails them.
    const bool onsetOk = onset.compression > 0.0f && onset.minFrequency > 0.0f && onset.bandsPerOctave >= 1 &&
                         onset.bandsPerOctave <= 96 && onset.medianRadius >= 0 && onset.peakRadius >= 0 &&
                         onset.minGap >= 0.0f;
    const bool chromaOk = chroma.minFrequency > 0.0f && chroma.maxFrequency > chroma.minFrequency &&
                          chroma.energyDrop >= 0.0f && chroma.energyDrop <= 1.0f;
    if (!onsetOk || !chromaOk) {
        return "Unsupported onset or chroma options";
    }
    const double frames = static_cast<double>(sampleCount) / channels;
    // Both limits apply: an hour at 48000 Hz is 675000 hops of 256 and passes, but 10.8 million
    // hops of 16 and is refused.
    if (frames / sampleRate > MaxSeconds || frames / options.hopSize > MaxFrames) {
        return "Clip too long to analyse";
    }
    return {};
}

bool AudioAnalysis::Start(std::vector<float> samples, int channels, int sampleRate, AnalysisOptions options) {
    // Joining the old worker first leaves this thread alone with the results, which the failure
    // path below writes through Finish.
    Cancel();
    std::string invalid = Validate(samples.size(), channels, sampleRate, options);
    if (!invalid.empty()) {
        Log::ErrorF(Tag, "{}: {}", ClipName(options), invalid);
        Finish(EmptyResult(options.name), std::move(invalid));
        return false;
    }
    // Counted before the call below, because samples is moved from there and argument evaluation
    // has no fixed order.
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    return Launch(frames, MonoOf(std::move(samples), channels), sampleRate, std::move(options));
}

bool AudioAnalysis::Start(std::size_t frames, MonoReader read, int sampleRate, AnalysisOptions options) {
    Cancel();
    // The reader delivers one channel. The frame count is the caller's estimate, so Analyze checks
    // the length again as samples arrive.
    std::string invalid = Validate(frames, 1, sampleRate, options);
    if (!invalid.empty()) {
        Log::ErrorF(Tag, "{}: {}", ClipName(options), invalid);
        Finish(EmptyResult(options.name), std::move(invalid));
        return false;
    }
    return Launch(frames, std::move(read), sampleRate, std::move(options));
}

// The previous worker must already be joined: assigning to a joinable std::thread ends the
// process. Both Start overloads ensure this with Cancel.
bool AudioAnalysis::Launch(std::size_t frames, MonoReader read, int sampleRate, AnalysisOptions options) {
    // Cancel leaves this flag set, so it must be cleared before the thread starts or the new run
    // would stop early.
    cancelRequested.store(false);
    progressValue.store(0.0f);
    finished = EmptyResult(options.name);
    errorText.clear();
    done.store(false);
    // Copied because options is moved into the closure, and the catch block still needs the name.
    const std::string name = options.name;
    try {
        // The busy scope is created on the calling thread and lives as long as the closure, so it
        // already covers the time before Run begins.
        worker = std::thread([this, frames, read = std::move(read), sampleRate, options = std::move(options),
                              busy = std::make_shared<BackgroundWork::Scope>()]() {
            Run(frames, read, sampleRate, options);
        });
    } catch (const std::exception& e) {
        Log::ErrorF(Tag, "{}: no analysis thread: {}", name, e.what());
        Finish(EmptyResult(name), std::string("No analysis thread: ") + e.what());
        return false;
    }
    return true;
}

// The flag is polled between blocks, so this waits for a read in progress to return. It must not
// be called from the reader, since the worker cannot join itself.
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
    // This store must stay last: its release pairs with the acquire in isDone(), which makes the
    // result and error text visible to the polling thread.
    done.store(true, std::memory_order_release);
}

void AudioAnalysis::Run(std::size_t frames, const MonoReader& read, int sampleRate, const AnalysisOptions& options) {
    // An exception leaving a thread function would end the process, so failures become an error
    // text here.
    try {
        std::optional<AudioAnalysisResult> result = Analyze(frames, read, sampleRate, options);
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

std::optional<AudioAnalysisResult> AudioAnalysis::Analyze(std::size_t frames, const MonoReader& read, int sampleRate,
                                                          const AnalysisOptions& options) {
    Opening opening = ReadOpening(read, sampleRate);
    FramePass pass(sampleRate, options, GridPhase(opening.samples, options.hopSize));
    // The reader cannot go back, so the buffered opening has to be fed to the pass before the next
    // block is read.
    pass.Add(opening.samples);
    opening.samples = {};
    // At least 1, so that a frame count of 0 does not make the progress division 0 / 0.
    const double expected = static_cast<double>(std::max<std::size_t>(frames, 1));
    // The same two limits in samples: at 48000 Hz a hop of 256 is stopped by the hour, 172.8
    // million samples, and a hop of 16 by the frame cap, 64 million.
    const auto limit = static_cast<std::int64_t>(std::min(MaxSeconds * sampleRate, MaxFrames * options.hopSize));
    std::vector<float> block(ReadBlock);
    // After a short read the reader is not called again.
    bool more = !opening.ended;
    while (more) {
        if (cancelRequested.load(std::memory_order_relaxed)) {
            return std::nullopt;
        }
        const size_t got = std::min(read(block), ReadBlock);
        pass.Add(std::span(block).first(got));
        more = got == ReadBlock;
        if (pass.frames.samplesAdded() > limit) {
            throw std::length_error("the clip is longer than it said, too long to analyse");
        }
        // Clamped, since the stream may exceed the expected count. With 44100 of 176400 samples
        // in, progress is 0.2375.
        progressValue.store(
            FramePassShare * static_cast<float>(std::min(1.0, static_cast<double>(pass.frames.samplesAdded()) / expected)),
            std::memory_order_relaxed);
    }
    pass.End();
    AudioAnalysisResult result;
    result.name = options.name;
    // A silent or empty clip is a success with every track empty, volume included.
    if (!(pass.peak > SilentPeak)) {
        return result;
    }
    // Uses the samples that arrived, not the count the caller gave.
    const float duration = static_cast<float>(pass.frames.samplesAdded()) / static_cast<float>(sampleRate);
    const std::vector<OnsetPeak> peaks = pass.onsets.Detect(pass.spectra.HopSeconds());
    result.volume = std::move(pass.volume);
    result.onsets = ToOnsets(peaks, pass.spectra.HopSeconds(), pass.offset, duration);
    result.chromaNotes = pass.chroma.Notes(peaks);
    // The notes are timed from the first frame, while onsets and volume already include the
    // offset. Without this shift the tracks would disagree by up to a hop.
    for (ChromaNote& note : result.chromaNotes) note.time += pass.offset;
    if (duration >= options.initialLength) {
        const float bpm = pass.tempo.Bpm();
        result.beats = BeatTracker::PlaceBeats(bpm, result.onsets, duration);
        // PlaceBeats may refine or double the tempo, so the beats' own value wins: a detected 70
        // can end near 140. Without beats the detector's value stays.
        result.tempo = result.beats.empty() ? bpm : result.beats.front().tempo;
    }
    return result;
}

}  // namespace engine
