#include "content/PlatformSongAnalyzer.h"

#include "platform/audio/AudioClip.h"
#include "platform/engine/Log.h"

#include <vector>

// The analysis hears one channel: the clip's channels are averaged straight
// from its 16-bit data, as the analysis itself would average them, so that no
// float copy of every channel sits beside the clip. That happens on the
// analysis thread, which also waits there for a clip still streaming in.
bool PlatformSongAnalyzer::Start(const engine::AudioClip& clip, float initialLength) {
    const auto frames = static_cast<std::size_t>(clip.samples());
    const auto channels = static_cast<std::size_t>(clip.channels());
    engine::AudioClip::PcmSource source = clip.PcmWhenReady();
    std::size_t count = frames;
    if (frames > 0 && clip.loadState() != engine::AudioDataLoadState::Loaded) {
        engine::Log::Error("SongAnalyzer", clip.name() + ": the clip's data is not loaded");
        count = 0;
    }
    const auto mono = [source = std::move(source), frames = count, channels]() {
        std::vector<float> samples;
        const auto pcm = frames > 0 ? source() : nullptr;
        if (!pcm || pcm->size() < frames * channels) return samples;
        samples.resize(frames);
        for (std::size_t i = 0; i < frames; ++i) {
            float sum = 0.0f;
            for (std::size_t c = 0; c < channels; ++c) sum += engine::Pcm16ToFloat((*pcm)[i * channels + c]);
            samples[i] = sum / static_cast<float>(channels);
        }
        return samples;
    };
    engine::AnalysisOptions options;
    options.name = clip.name();
    options.initialLength = initialLength;
    return analysis.Start(count, mono, clip.frequency(), options);
}

const engine::AudioAnalysisResult* PlatformSongAnalyzer::result() const {
    if (!analysis.isDone() || !analysis.error().empty()) return nullptr;
    return &analysis.result();
}
