#include "content/PlatformSongAnalyzer.h"

#include "platform/engine/Log.h"

#include <vector>

bool PlatformSongAnalyzer::Start(const engine::AudioClip& clip, float initialLength) {
    std::vector<float> samples(static_cast<std::size_t>(clip.samples()) * static_cast<std::size_t>(clip.channels()));
    if (!samples.empty() && !clip.GetData(samples, 0)) {
        engine::Log::Error("SongAnalyzer", clip.name() + ": the clip's data is not loaded");
        samples.clear();
    }
    engine::AnalysisOptions options;
    options.name = clip.name();
    options.initialLength = initialLength;
    return analysis.Start(std::move(samples), clip.channels(), clip.frequency(), options);
}

const engine::AudioAnalysisResult* PlatformSongAnalyzer::result() const {
    if (!analysis.isDone() || !analysis.error().empty()) return nullptr;
    return &analysis.result();
}
