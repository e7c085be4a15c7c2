/*
 * Checks the audio analysis on small hand-made inputs whose right answers can be worked out on
 * paper. Frequencies and spectra go to the chroma extractor, flux curves and spectra to the onset
 * detector, and onset lists with a tempo reading to the beat tracker. GridOnsets supplies the
 * evenly spaced onsets for the beat tests. The last test follows beats, onsets and chroma notes
 * into the generic feature tracks.
 */
#include "platform/media/AudioAnalysisResult.h"
#include "platform/media/BeatTracker.h"
#include "platform/media/ChromaExtractor.h"
#include "platform/media/OnsetDetector.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

TEST(ChromaExtractorTest, PitchClassesCountFromA) {
    const struct {
        float frequency;
        int pitchClass;
    } cases[] = {{440.0f, 0},   {880.0f, 0},  {110.0f, 0},   {466.16f, 1}, {261.63f, 3},
                 {329.63f, 7},  {415.30f, 11}, {392.0f, 10}, {452.0f, 0},  {454.0f, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(ChromaExtractor::PitchClass(c.frequency), c.pitchClass) << c.frequency;
    }
}

TEST(ChromaExtractorTest, ToneBetweenBinsLandsOnItsPitchClass) {
    // A low C (130.8 Hz) falls between the 43 Hz wide bins of a 1024 frame.
    const int rate = 44100;
    const int size = 1024;
    std::vector<float> magnitudes(size / 2 + 1, 0.0f);
    const float bin = 130.81f * size / rate;
    for (int k = 0; k < static_cast<int>(magnitudes.size()); ++k) {
        // A Hann window's main lobe, sampled at the bins.
        const float d = std::abs(static_cast<float>(k) - bin);
        // The tone sits at bin 3.04, so bins 2, 3 and 4 get about 0.47, 1.0 and 0.53. Bins 2 and 4
        // (86 and 172 Hz) are both nearest to class 8, so adding up magnitudes by bin centre would
        // leave classes 3 and 8 almost tied.
        magnitudes[static_cast<size_t>(k)] = d < 2.0f ? 0.5f * (1.0f + std::cos(3.14159265f * d / 2.0f)) : 0.0f;
    }
    ChromaExtractor chroma({}, rate, size, 256);
    chroma.AddFrame(magnitudes);
    const Chroma& frame = chroma.Frames().front();
    EXPECT_EQ(std::max_element(frame.begin(), frame.end()) - frame.begin(), 3);
}

TEST(OnsetDetectorTest, PeaksNeedToRiseAboveTheMedianAndKeepTheirGap) {
    OnsetOptions options;
    options.medianRadius = 3;
    // Around frame 14 the median is 0.6, so the bar is 0.7 and the bump of 0.65 misses it. Around
    // frame 7 the median is 0 and 0.5 clears the bar of 0.1.
    options.delta = 0.1f;
    // With one neighbour on each side, frame 3 is still a local peak, so it is the gap that has to
    // drop it.
    options.peakRadius = 1;
    options.minGap = 0.025f;  // 3 frames of 10 ms
    // 1: the strongest; 3: two frames after it, inside the gap; 7-8: a flat
    // top, one onset; 12-18: a bump on a plateau, below median + delta.
    const std::vector<float> flux = {0, 1.0f, 0, 0.8f, 0, 0, 0, 0.5f, 0.5f, 0,
                                     0, 0, 0.6f, 0.6f, 0.65f, 0.6f, 0.6f, 0.6f, 0.6f};
    const std::vector<OnsetPeak> peaks = OnsetDetector::PickPeaks(flux, options, 0.01f);
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_EQ(peaks[0].frame, 1);
    EXPECT_FLOAT_EQ(peaks[0].strength, 1.0f);
    EXPECT_EQ(peaks[1].frame, 7);
    EXPECT_FLOAT_EQ(peaks[1].strength, 0.5f);
}

TEST(OnsetDetectorTest, FlatOrEmptyFluxHasNoOnsets) {
    EXPECT_TRUE(OnsetDetector::PickPeaks({}, {}, 0.01f).empty());
    EXPECT_TRUE(OnsetDetector::PickPeaks(std::vector<float>(100, 0.0f), {}, 0.01f).empty());
}

TEST(OnsetDetectorTest, OnlyRisingBinsAddToTheFlux) {
    // 1 kHz bins, each its own band.
    OnsetDetector detector({}, 16000, 16);
    ASSERT_EQ(detector.BandCount(), 8);
    detector.AddFrame(std::vector<float>(9, 0.0f));
    detector.AddFrame(std::vector<float>{0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    detector.AddFrame(std::vector<float>{0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    ASSERT_EQ(detector.Flux().size(), 3u);
    EXPECT_EQ(detector.Flux()[0], 0.0f);
    EXPECT_GT(detector.Flux()[1], 0.0f);
    // The fall from 1.0 to 0.5 must count as zero, not as negative flux.
    EXPECT_EQ(detector.Flux()[2], 0.0f);
}

// The period must be positive, or the loop would not end. An onset exactly at the duration is left
// out.
std::vector<OnsetFeature> GridOnsets(float phase, float period, float duration) {
    std::vector<OnsetFeature> onsets;
    for (float t = phase; t < duration; t += period) {
        onsets.push_back({t, period, 1.0f});
    }
    return onsets;
}

TEST(BeatTrackerTest, GridFollowsTheOnsetsWhenTheTempoIsSlightlyOff) {
    // Onsets at 123 bpm from 0.21 s; the tempo reading says 121.
    const float period = 60.0f / 123.0f;
    // The periods are 0.488 s and 0.496 s, so a grid kept at 121 bpm would slip 8 ms per beat,
    // about two whole beats over the minute.
    const std::vector<BeatFeature> beats = BeatTracker::PlaceBeats(121.0f, GridOnsets(0.21f, period, 60.0f), 60.0f);
    ASSERT_FALSE(beats.empty());
    EXPECT_NEAR(beats.front().time, 0.21f, 0.005f);
    // Ties the last beat to the onset of the same number, so a skipped or extra beat on the way
    // shows up here.
    EXPECT_NEAR(beats.back().time, 0.21f + period * static_cast<float>(beats.size() - 1), 0.005f);
    EXPECT_NEAR(beats.back().time, 60.0f, period);
    EXPECT_NEAR(beats.front().tempo, 123.0f, 0.05f);
}

TEST(BeatTrackerTest, GridLocksOnTheStrongOnsetsNotTheWeakOffbeats) {
    const float period = 0.5f;
    std::vector<OnsetFeature> onsets;
    for (const OnsetFeature& o : GridOnsets(0.1f, period, 20.0f)) {
        onsets.push_back({o.time, 0.0f, 1.0f});
        onsets.push_back({o.time + 0.25f, 0.0f, 0.2f});
    }
    const std::vector<BeatFeature> beats = BeatTracker::PlaceBeats(120.0f, onsets, 20.0f);
    ASSERT_FALSE(beats.empty());
    EXPECT_NEAR(beats.front().time, 0.1f, 0.005f);
    // The offbeats must not double the tempo to 240 either, though they are stronger here than the
    // ones that double 60 bpm in the next test.
    EXPECT_NEAR(beats.front().tempo, 120.0f, 0.05f);
}

TEST(BeatTrackerTest, SlowReadingIsDoubledWhenTheOffLinesHoldOnsets) {
    struct Case {
        bool offbeats;
        float tempo;
    };
    for (const Case c : {Case{true, 120.0f}, Case{false, 60.0f}}) {
        std::vector<OnsetFeature> onsets;
        for (const OnsetFeature& o : GridOnsets(0.3f, 1.0f, 30.0f)) {
            onsets.push_back({o.time, 0.0f, 1.0f});
            if (c.offbeats) {
                onsets.push_back({o.time + 0.5f, 0.0f, 0.1f});
            }
        }
        const std::vector<BeatFeature> beats = BeatTracker::PlaceBeats(60.0f, onsets, 30.0f);
        ASSERT_FALSE(beats.empty());
        EXPECT_NEAR(beats.front().tempo, c.tempo, 0.1f);
        // The remainder accepts a first beat on any half-second line through 0.3 s, such as 0.3 or
        // 0.8.
        EXPECT_NEAR(std::fmod(beats.front().time, 0.5f), 0.3f, 0.005f);
    }
}

TEST(BeatTrackerTest, NoTempoNoOnsetsOrAbsurdValuesGiveNoBeats) {
    const std::vector<OnsetFeature> onsets = GridOnsets(0.0f, 0.5f, 10.0f);
    // The onsets are good in each case, so the tempo or duration alone must cause the refusal. At
    // 1e9 bpm, ten seconds would hold some 167 million beats.
    const struct {
        float bpm;
        float duration;
    } cases[] = {{0.0f, 10.0f}, {std::nanf(""), 10.0f}, {1e9f, 10.0f}, {120.0f, 0.0f}, {120.0f, 1e30f}};
    for (const auto& c : cases) {
        EXPECT_TRUE(BeatTracker::PlaceBeats(c.bpm, onsets, c.duration).empty()) << c.bpm << " " << c.duration;
    }
    EXPECT_TRUE(BeatTracker::PlaceBeats(120.0f, {}, 10.0f).empty());
}

TEST(AudioAnalysisResultTest, TracksComeAsBeatOnsetChromaWithTheirValues) {
    AudioAnalysisResult result;
    result.beats = {{1.0f, 0.5f, 120.0f}};
    result.onsets = {{1.0f, 0.2f, 0.7f}, {1.2f, 0.3f, 0.4f}};
    result.chromaNotes = {{1.0f, 0.4f, 11}};
    // The third member of each feature becomes the track's value: tempo, strength, or the pitch
    // class turned from int to float.
    const std::vector<FeatureTrack> tracks = result.Tracks();
    ASSERT_EQ(tracks.size(), 3u);
    EXPECT_EQ(tracks[0].kind, FeatureKind::Beat);
    EXPECT_EQ(tracks[0].name, "Beat");
    EXPECT_EQ(tracks[0].features[0].value, 120.0f);
    EXPECT_EQ(tracks[1].kind, FeatureKind::Onset);
    EXPECT_EQ(tracks[1].name, "Onset");
    ASSERT_EQ(tracks[1].features.size(), 2u);
    EXPECT_EQ(tracks[1].features[1].time, 1.2f);
    EXPECT_EQ(tracks[1].features[1].length, 0.3f);
    EXPECT_EQ(tracks[1].features[1].value, 0.4f);
    EXPECT_EQ(tracks[2].kind, FeatureKind::Chroma);
    EXPECT_EQ(tracks[2].name, "Chroma");
    EXPECT_EQ(tracks[2].features[0].value, 11.0f);
    EXPECT_EQ(tracks[2].features[0].length, 0.4f);
}

}  // namespace
}  // namespace engine
