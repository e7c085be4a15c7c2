#pragma once
// Feature tracks found in one audio clip. Every feature has a time stamp and a
// length in seconds; the game turns beats, onsets and chroma notes into notes.
#include <string>
#include <vector>

namespace engine {

struct BeatFeature {
    float time = 0.0f;
    float length = 0.0f;  // one beat period
    float tempo = 0.0f;   // beats per minute
};

struct OnsetFeature {
    float time = 0.0f;
    float length = 0.0f;    // until the next onset, or the end of the clip
    float strength = 0.0f;  // spectral flux at the peak, 1 = the clip's strongest
};

struct ChromaNote {
    float time = 0.0f;
    float length = 0.0f;  // until the next onset or a drop in energy
    int pitchClass = 0;   // counted from A: A 0, A sharp 1, ... G sharp 11
};

struct VolumeFrame {
    float time = 0.0f;
    float rms = 0.0f;
};

enum class FeatureKind { Beat, Onset, Chroma };

// One feature in the shape the note maker reads: `value` is the tempo of a
// beat, the strength of an onset or the pitch class of a chroma note.
struct Feature {
    float time = 0.0f;
    float length = 0.0f;
    float value = 0.0f;
};

struct FeatureTrack {
    FeatureKind kind = FeatureKind::Onset;
    std::string name;
    std::vector<Feature> features;
};

struct AudioAnalysisResult {
    std::string name;
    float tempo = 0.0f;  // 0 when no tempo was found
    std::vector<BeatFeature> beats;
    std::vector<OnsetFeature> onsets;
    std::vector<ChromaNote> chromaNotes;
    std::vector<VolumeFrame> volume;

    // The beat, onset and chroma tracks, in that order, named "Beat", "Onset"
    // and "Chroma".
    std::vector<FeatureTrack> Tracks() const;
};

}  // namespace engine
