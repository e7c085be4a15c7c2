#include "content/PlatformSongAnalyzer.h"

#include "platform/audio/AudioClip.h"
#include "platform/engine/Log.h"

#include <vector>

// The analysis hears one channel: the clip's channels are averaged from its
// 16-bit frames a block at a time as the analysis reads them, on its thread.
// A clip nobody plays is read from its source in passing, so an import holds
// neither the song's PCM nor a float copy of it.
bool PlatformSongAnalyzer::Start(const engine::AudioClip& clip, float initialLength) {
    const auto frames = static_cast<std::size_t>(clip.samples());
    const auto channels = static_cast<std::size_t>(clip.channels());
    std::size_t count = frames;
    if (frames > 0 && clip.loadState() != engine::AudioDataLoadState::Loaded) {
        engine::Log::Error("SongAnalyzer", clip.name() + ": the clip's data is not loaded");
        count = 0;
    }
    auto mono = [read = count > 0 ? clip.ReadFrames() : nullptr, channels,
                 block = std::vector<std::int16_t>()](std::span<float> out) mutable -> std::size_t {
        block.resize(out.size() * channels);
        const std::size_t got = read ? read(block) : 0;
        for (std::size_t i = 0; i < got; ++i) {
            float sum = 0.0f;
            for (std::size_t c = 0; c < channels; ++c) sum += engine::Pcm16ToFloat(block[i * channels + c]);
            out[i] = sum / static_cast<float>(channels);
        }
        return got;
    };
    engine::AnalysisOptions options;
    options.name = clip.name();
    options.initialLength = initialLength;
    return analysis.Start(count, std::move(mono), clip.frequency(), options);
}

const engine::AudioAnalysisResult* PlatformSongAnalyzer::result() const {
    if (!analysis.isDone() || !analysis.error().empty()) return nullptr;
    return &analysis.result();
}
