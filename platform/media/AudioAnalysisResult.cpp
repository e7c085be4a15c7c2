/*
 * Flattens the separate beat, onset and chroma lists into one common feature shape, copying the
 * values so that the returned tracks stay valid without the result.
 */
#include "platform/media/AudioAnalysisResult.h"

namespace engine {

std::vector<FeatureTrack> AudioAnalysisResult::Tracks() const {
    FeatureTrack beatTrack{FeatureKind::Beat, "Beat", {}};
    beatTrack.features.reserve(beats.size());
    for (const BeatFeature& b : beats) {
        beatTrack.features.push_back({b.time, b.length, b.tempo});
    }
    FeatureTrack onsetTrack{FeatureKind::Onset, "Onset", {}};
    onsetTrack.features.reserve(onsets.size());
    for (const OnsetFeature& o : onsets) {
        onsetTrack.features.push_back({o.time, o.length, o.strength});
    }
    FeatureTrack chromaTrack{FeatureKind::Chroma, "Chroma", {}};
    chromaTrack.features.reserve(chromaNotes.size());
    for (const ChromaNote& c : chromaNotes) {
        // Pitch classes are small whole numbers, which a float holds exactly, so converting back
        // loses nothing.
        chromaTrack.features.push_back({c.time, c.length, static_cast<float>(c.pitchClass)});
    }
    return {std::move(beatTrack), std::move(onsetTrack), std::move(chromaTrack)};
}

}  // namespace engine
