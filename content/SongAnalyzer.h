#pragma once
#include "platform/audio/AudioClip.h"
#include "platform/media/AudioAnalysisResult.h"

// What the own-song maker asks of an audio-analysis component: start on a
// clip, then progress and a done flag polled once per frame, then the result.
class SongAnalyzer {
public:
    virtual ~SongAnalyzer() = default;

    // initialLength: seconds the tempo detector needs before it trusts a tempo.
    // False when the clip cannot be analysed; the analyser is then done.
    virtual bool Start(const engine::AudioClip& clip, float initialLength) = 0;
    virtual float progress() const = 0;
    virtual bool isDone() const = 0;
    // The feature tracks once done; nullptr before, or when it failed.
    virtual const engine::AudioAnalysisResult* result() const = 0;
};
