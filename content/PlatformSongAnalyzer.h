/*
 * Puts the worker-thread audio analysis behind the song-analyser interface: Start hands it a clip,
 * progress and isDone are polled, and result stays null until the analysis has ended without an
 * error.
 */
#pragma once
#include "content/SongAnalyzer.h"
#include "platform/media/AudioAnalysis.h"

#include <string>

// The platform's worker-thread analysis behind the song-analyser seam.
class PlatformSongAnalyzer final : public SongAnalyzer {
public:
    bool Start(const engine::AudioClip& clip, float initialLength) override;
    float progress() const override { return analysis.progress(); }
    bool isDone() const override { return analysis.isDone(); }
    const engine::AudioAnalysisResult* result() const override;
    const std::string& error() const { return analysis.error(); }

private:
    engine::AudioAnalysis analysis;
};
