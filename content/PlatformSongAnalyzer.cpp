#include "content/PlatformSongAnalyzer.h"

#include "platform/audio/AudioClip.h"
#include "platform/engine/Log.h"

#include <vector>

// The analysis hears one channel: the clip's channels are averaged straight
// from its 16-bit data, as the analysis itself would average them, so that no
// float copy of every channel sits beside the clip.
bool PlatformSongAnalyzer::Start(const engine::AudioClip& clip, float initialLength) {
    const auto frames = static_cast<std::size_t>(clip.samples());
    const auto channels = static_cast<std::size_t>(clip.channels());
    std::vector<float> mono(frames);
    const auto pcm = frames > 0 ? clip.pcm() : nullptr;
    if (frames > 0 && (!pcm || pcm->size() < frames * channels)) {
        engine::Log::Error("SongAnalyzer", clip.name() + ": the clip's data is not loaded");
        mono.clear();
    } else if (frames > 0) {
        for (std::size_t i = 0; i < frames; ++i) {
            float sum = 0.0f;
            for (std::size_t c = 0; c < channels; ++c) sum += engine::Pcm16ToFloat((*pcm)[i * channels + c]);
            mono[i] = sum / static_cast<float>(channels);
        }
    }
    engine::AnalysisOptions options;
    options.name = clip.name();
    options.initialLength = initialLength;
    return analysis.Start(std::move(mono), 1, clip.frequency(), options);
}

const engine::AudioAnalysisResult* PlatformSongAnalyzer::result() const {
    if (!analysis.isDone() || !analysis.error().empty()) return nullptr;
    return &analysis.result();
}
