/*
 * Synthesises clips whose clicks or tones are known, runs them through AudioAnalysis and compares
 * the beats, onsets, pitch classes and volume with what was put in. An analysis runs in the
 * background: Start checks the arguments and takes the samples, isDone is polled, and then the
 * tracks or the error are read. The Analyse helper does all three steps for most tests, while
 * those on progress, cancelling and destruction call Start themselves to act before the end.
 * Expected counts follow from the tempo, so 120 BPM gives two onsets per second.
 */
#include "platform/media/AudioAnalysis.h"

#include "analysis_signals.h"
#include "platform/audio/KissFftLibrary.h"
#include "platform/engine/Log.h"
#include "platform/media/TempoDetector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <limits>
#include <thread>

namespace engine {
namespace {

using analysis_test::ClickTimes;
using analysis_test::ClickTrack;
using analysis_test::FMeasure;
using analysis_test::Melody;
using analysis_test::MidiPitchClass;
using analysis_test::Tone;

constexpr int Rate = 44100;

// There is no timeout, so an analysis that never finishes hangs the test instead of failing it.
void WaitDone(const AudioAnalysis& analysis) {
    while (!analysis.isDone()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// ASSERT_TRUE needs a void function and returns only from this helper: when Start refuses, the
// calling test carries on with its own checks.
void Analyse(AudioAnalysis& analysis, std::vector<float> samples, int channels = 1, int rate = Rate,
             AnalysisOptions options = {}) {
    ASSERT_TRUE(analysis.Start(std::move(samples), channels, rate, std::move(options)));
    WaitDone(analysis);
}

std::vector<float> OnsetTimes(const AudioAnalysis& analysis) {
    std::vector<float> times;
    for (const OnsetFeature& o : analysis.onsets()) {
        times.push_back(o.time);
    }
    return times;
}

// An empty list gives the largest float, so a tolerance check against it fails rather than passing
// unnoticed.
float Nearest(const std::vector<float>& times, float t) {
    float best = std::numeric_limits<float>::max();
    for (const float x : times) {
        best = std::min(best, std::abs(x - t));
    }
    return best;
}

// Repeats each sample once per channel, so {a, b} in stereo becomes {a, a, b, b} and the channels
// are identical.
std::vector<float> Interleave(const std::vector<float>& mono, int channels) {
    std::vector<float> out;
    out.reserve(mono.size() * static_cast<size_t>(channels));
    for (const float s : mono) {
        out.insert(out.end(), static_cast<size_t>(channels), s);
    }
    return out;
}

void ExpectEmptyTracks(const AudioAnalysis& analysis) {
    EXPECT_TRUE(analysis.beats().empty());
    EXPECT_TRUE(analysis.onsets().empty());
    EXPECT_TRUE(analysis.chromaNotes().empty());
    EXPECT_TRUE(analysis.volume().empty());
    EXPECT_EQ(analysis.tempo(), 0.0f);
}

// Pitches from A3 to E7 on sines and triangles, lengths 0.25-0.6 s; every
// third tone runs straight into the next one.
std::vector<Tone> TestMelody() {
    const int notes[] = {57, 60, 64, 67, 72, 71, 69, 65, 62, 59, 76, 74, 79, 84, 81, 77, 61, 66, 70, 63, 68, 73, 88, 58};
    const float lengths[] = {0.4f, 0.3f, 0.5f, 0.25f, 0.6f, 0.3f};
    std::vector<Tone> tones;
    float t = 0.3f;
    for (size_t i = 0; i < std::size(notes); ++i) {
        const float length = lengths[i % std::size(lengths)];
        // A tone that is not to touch the next sounds for 0.8 of its slot: the second has a slot
        // of 0.3 s, sounds for 0.24 s and leaves 0.06 s of silence. The start time advances by the
        // whole slot either way, so the onsets do not depend on the gaps.
        tones.push_back({t, i % 3 == 0 ? length : length * 0.8f, notes[i], i % 2 == 1});
        t += length;
    }
    return tones;
}

struct ClickCase {
    float bpm;
    int rate;
    int channels;
    float firstClick;
};

class ClickTrackTest : public testing::TestWithParam<ClickCase> {};

TEST_P(ClickTrackTest, GivesAnOnsetPerClickTheTempoAndBeatsOnTheClicks) {
    const ClickCase c = GetParam();
    const std::vector<float> clicks = ClickTimes(c.bpm, 20.0f, c.firstClick);
    AudioAnalysis analysis;
    Analyse(analysis, Interleave(ClickTrack(c.bpm, 20.0f, c.rate, c.firstClick), c.channels), c.channels, c.rate);
    ASSERT_TRUE(analysis.error().empty()) << analysis.error();

    // Equal counts and an onset within 20 ms of each click together rule out extra onsets, since
    // the clicks are at least 60 / 140 = 0.43 s apart.
    ASSERT_EQ(analysis.onsets().size(), clicks.size());
    const std::vector<float> found = OnsetTimes(analysis);
    for (const float click : clicks) {
        EXPECT_LE(Nearest(found, click), 0.02f) << "click at " << click;
    }
    EXPECT_NEAR(analysis.tempo(), c.bpm, 1.0f);
    ASSERT_FALSE(analysis.beats().empty());
    for (const BeatFeature& b : analysis.beats()) {
        // The grid runs on to the end of the clip, past the last click.
        if (b.time < clicks.back() + 0.25f) {
            // The 0.25 s margin is shorter than the smallest interval tested, 0.43 s, so the first
            // grid beat after the last click is left out while one landing slightly late on that
            // click is still checked.
            EXPECT_LE(Nearest(clicks, b.time), 0.02f) << "beat at " << b.time;
        }
        // Tempo and length are checked for the beats past the last click too, so the grid has to
        // keep its spacing to the end.
        EXPECT_NEAR(b.tempo, c.bpm, 1.0f);
        EXPECT_NEAR(b.length, 60.0f / c.bpm, 0.01f);
    }
}

INSTANTIATE_TEST_SUITE_P(Tempos, ClickTrackTest,
                         testing::Values(ClickCase{120.0f, 44100, 1, 0.0f}, ClickCase{95.0f, 48000, 2, 0.13f},
                                         ClickCase{140.0f, 44100, 2, 0.31f}));

TEST(AudioAnalysisTest, LowAndHighSampleRatesAnalyseAlike) {
    for (const int rate : {8000, 96000}) {
        AudioAnalysis analysis;
        Analyse(analysis, ClickTrack(120.0f, 6.0f, rate), 1, rate);
        EXPECT_TRUE(analysis.error().empty()) << rate;
        // 6 s at 120 BPM holds 12 clicks, whatever the sample rate.
        EXPECT_EQ(analysis.onsets().size(), 12u) << rate;
        EXPECT_NEAR(analysis.tempo(), 120.0f, 1.0f) << rate;
    }
}

TEST(AudioAnalysisTest, MelodyOnsetsAndPitchClassesMatchTheTones) {
    const std::vector<Tone> tones = TestMelody();
    AudioAnalysis analysis;
    Analyse(analysis, Melody(tones, tones.back().time + 1.0f, Rate));
    ASSERT_TRUE(analysis.error().empty());

    std::vector<float> expected;
    for (const Tone& tone : tones) {
        expected.push_back(tone.time);
    }
    // The F-measure falls for missed onsets as well as for extra ones, so finding too many cannot
    // hide a miss.
    EXPECT_GE(FMeasure(expected, OnsetTimes(analysis), 0.05f), 0.9f);

    int matched = 0;
    for (const Tone& tone : tones) {
        const auto& notes = analysis.chromaNotes();
        // Takes the first chroma note within 50 ms of the tone's start; a tone without one counts
        // as unmatched.
        const auto note = std::find_if(notes.begin(), notes.end(),
                                       [&](const ChromaNote& n) { return std::abs(n.time - tone.time) <= 0.05f; });
        matched += note != notes.end() && note->pitchClass == MidiPitchClass(tone.midiNote) ? 1 : 0;
    }
    // The product is divided as an integer: 24 tones * 9 / 10 gives 21, so up to three may be
    // wrong.
    EXPECT_GE(matched, static_cast<int>(tones.size()) * 9 / 10);
}

TEST(AudioAnalysisTest, ChromaNoteEndsWhenItsToneFadesBeforeTheNextOnset) {
    // C5 for 0.3 s, then silence until G5 at 1.5 s.
    const std::vector<Tone> tones = {{0.5f, 0.3f, 72, false}, {1.5f, 0.6f, 79, false}};
    AudioAnalysis analysis;
    Analyse(analysis, Melody(tones, 2.5f, Rate));
    ASSERT_EQ(analysis.chromaNotes().size(), 2u);
    const ChromaNote& first = analysis.chromaNotes()[0];
    EXPECT_NEAR(first.time, 0.5f, 0.02f);
    EXPECT_NEAR(first.length, 0.3f, 0.05f);
    // A4 is MIDI note 69, so 72 lies 3 semitones above an A and 79 lies 10 above.
    EXPECT_EQ(first.pitchClass, 3);  // C, counted from A
    EXPECT_EQ(analysis.chromaNotes()[1].pitchClass, 10);  // G
    // The onset itself lasts until the next one.
    ASSERT_EQ(analysis.onsets().size(), 2u);
    // The tone sounds for 0.3 s, but the onset's length is the distance to the next onset, 1.5 -
    // 0.5 = 1.0 s.
    EXPECT_NEAR(analysis.onsets()[0].length, 1.0f, 0.02f);
}

TEST(AudioAnalysisTest, VolumeFollowsTheSignalFrameByFrame) {
    // 1 s of silence, then a full-scale sine (RMS 1/sqrt(2)).
    std::vector<float> samples(static_cast<size_t>(2 * Rate), 0.0f);
    for (size_t i = Rate; i < samples.size(); ++i) {
        samples[i] = std::sin(2.0f * 3.14159265f * 440.0f * static_cast<float>(i) / Rate);
    }
    AudioAnalysis analysis;
    Analyse(analysis, std::move(samples));
    const std::vector<VolumeFrame>& volume = analysis.volume();
    // One volume frame per 256 samples: 88200 / 256 is about 344.5, and the tolerance of 1 allows
    // for how the ends are counted.
    ASSERT_NEAR(static_cast<float>(volume.size()), 2.0f * Rate / 256.0f, 1.0f);
    for (const VolumeFrame& v : volume) {
        // The 20 ms on either side of the step and at the end of the clip are not checked, as a
        // frame there can mix tone with silence.
        if (v.time < 0.98f) {
            EXPECT_EQ(v.rms, 0.0f) << v.time;
        } else if (v.time > 1.02f && v.time < 1.98f) {
            EXPECT_NEAR(v.rms, 0.7071f, 0.01f) << v.time;
        }
    }
}

TEST(AudioAnalysisTest, SilenceAndEmptyInputGiveEmptyTracks) {
    const std::vector<std::vector<float>> inputs = {{}, std::vector<float>(5 * Rate, 0.0f)};
    for (const std::vector<float>& input : inputs) {
        AudioAnalysis analysis;
        // Analyse requires Start to return true, so a clip with no samples is accepted and ends as
        // a finished analysis with no error, not as a bad argument.
        Analyse(analysis, input);
        EXPECT_TRUE(analysis.error().empty());
        EXPECT_EQ(analysis.progress(), 1.0f);
        ExpectEmptyTracks(analysis);
    }
}

// The FFT library and the tempo module are opened when an analysis first
// needs them; without either the analysis fails saying which, and once it
// is there again analyses work.
TEST(AudioAnalysisTest, AMissingLibraryFailsTheAnalysisAndSaysWhich) {
    Log::SetConsole(false);
    struct Case {
        std::function<void(bool missing)> use;
        std::string said;
    };
    // Read before a case changes the path, so that the real one can be put back.
    const std::string tempoModule = TempoDetector::ModulePath();
    const Case cases[] = {
        {[](bool missing) { KissFftLibrary::SetSoname(missing ? "libkissfft-missing.so.131" : KissFftLibrary::defaultSoname); },
         "The FFT library libkissfft-missing.so.131 cannot be opened"},
        {[&](bool missing) { TempoDetector::SetModulePath(missing ? tempoModule + ".missing" : tempoModule); },
         "The tempo library " + tempoModule + ".missing cannot be opened"},
    };
    for (const Case& c : cases) {
        c.use(true);
        AudioAnalysis failed;
        // Start still accepts the clip here; the missing library shows up only in the error once
        // the analysis is done.
        Analyse(failed, ClickTrack(120.0f, 5.0f, Rate));
        // Restored before any check, and only after Analyse has waited for the end, so the switch
        // cannot reach an analysis that is still running.
        c.use(false);
        EXPECT_NE(failed.error().find("Analysis failed: " + c.said), std::string::npos) << failed.error();
        EXPECT_TRUE(failed.onsets().empty());
        AudioAnalysis again;
        Analyse(again, ClickTrack(120.0f, 5.0f, Rate));
        EXPECT_TRUE(again.error().empty()) << again.error();
        EXPECT_FALSE(again.onsets().empty());
    }
    Log::Reset();
}

TEST(AudioAnalysisTest, NonFiniteSamplesReadAsSilence) {
    std::vector<float> samples(2 * Rate, std::numeric_limits<float>::quiet_NaN());
    // With two channels the clip is 1 s long; one infinity among the NaNs covers both kinds of
    // non-finite sample.
    samples[Rate] = std::numeric_limits<float>::infinity();
    AudioAnalysis analysis;
    Analyse(analysis, std::move(samples), 2);
    EXPECT_TRUE(analysis.error().empty());
    ExpectEmptyTracks(analysis);
}

TEST(AudioAnalysisTest, ClipShorterThanTheInitialLengthGetsNoBeats) {
    AnalysisOptions options;
    options.initialLength = 3.0f;
    AudioAnalysis analysis;
    Analyse(analysis, ClickTrack(120.0f, 2.5f, Rate), 1, Rate, options);
    // The clip has clicks at 0, 0.5, 1, 1.5 and 2 s. Onsets are found although the 2.5 s are too
    // short for a tempo, so the two results do not depend on each other.
    EXPECT_EQ(analysis.onsets().size(), 5u);
    EXPECT_TRUE(analysis.beats().empty());
    EXPECT_EQ(analysis.tempo(), 0.0f);
}

TEST(AudioAnalysisTest, ArgumentsThatCannotBeAnalysedFailAtOnce) {
    struct Case {
        int channels;
        int rate;
        int frameSize;
        int hopSize;
    };
    // Each row breaks one rule and keeps the rest valid. The frame size of 32 comes with a hop of
    // 16, for example, so that the hop is not larger than the frame as it is in the last row.
    const Case cases[] = {{0, Rate, 1024, 256},    {65, Rate, 1024, 256},  {1, 0, 1024, 256},
                          {1, 7999, 1024, 256},    {1, 800000, 1024, 256}, {1, Rate, 1023, 256},
                          {1, Rate, 32, 16},       {1, Rate, 1024, 0},     {1, Rate, 1024, 2048}};
    Log::SetConsole(false);
    for (const Case& c : cases) {
        AnalysisOptions options;
        options.frameSize = c.frameSize;
        options.hopSize = c.hopSize;
        AudioAnalysis analysis;
        EXPECT_FALSE(analysis.Start(std::vector<float>(1000, 0.1f), c.channels, c.rate, options));
        EXPECT_TRUE(analysis.isDone());
        EXPECT_FALSE(analysis.error().empty()) << c.channels << " " << c.rate;
        ExpectEmptyTracks(analysis);
    }
    // A hop of 1 makes about one frame per sample, so some 91 s of audio is refused here, while
    // other tests start 120 s with the default hop. The length that fits therefore depends on the
    // hop and not on seconds alone.
    AnalysisOptions tinyHop;
    tinyHop.frameSize = 64;
    tinyHop.hopSize = 1;
    AudioAnalysis analysis;
    EXPECT_FALSE(analysis.Start(std::vector<float>(4'000'001, 0.1f), 1, Rate, tinyHop));
    EXPECT_EQ(analysis.error(), "Clip too long to analyse");
    Log::Reset();
}

TEST(AudioAnalysisTest, ProgressRisesToOneAndResultsAppearOnlyWhenDone) {
    AnalysisOptions options;
    options.name = "clicks";
    AudioAnalysis analysis;
    ASSERT_TRUE(analysis.Start(ClickTrack(120.0f, 10.0f, Rate), 1, Rate, options));
    float last = 0.0f;
    while (!analysis.isDone()) {
        EXPECT_TRUE(analysis.onsets().empty());
        const float now = analysis.progress();
        // Progress may stand still between two polls but must not fall.
        EXPECT_GE(now, last);
        EXPECT_LE(now, 1.0f);
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(analysis.progress(), 1.0f);
    EXPECT_EQ(analysis.onsets().size(), 20u);
    EXPECT_EQ(analysis.result().name, "clicks");
}

TEST(AudioAnalysisTest, CancelStopsTheAnalysisWithEmptyTracks) {
    AudioAnalysis analysis;
    // Two minutes of audio make it likely that work is still going on when Cancel is called.
    ASSERT_TRUE(analysis.Start(ClickTrack(120.0f, 120.0f, Rate), 1, Rate));
    analysis.Cancel();
    // Checked without waiting, so Cancel itself has to leave the analysis done.
    EXPECT_TRUE(analysis.isDone());
    EXPECT_EQ(analysis.error(), "Analysis cancelled");
    ExpectEmptyTracks(analysis);
}

// The same song behind a short lead-in of faint noise (an MP3's encoder
// delay, with the codec's pre-echo in it) is cut into the same frames, only
// later: the same onsets, each moved by the lead-in.
TEST(AudioAnalysisTest, ALeadInMovesTheOnsetsAndChangesNoneOfThem) {
    const std::vector<Tone> tones = TestMelody();
    const float seconds = tones.back().time + 1.0f;
    std::vector<float> song = Melody(tones, seconds, Rate);
    const std::vector<float> clicks = ClickTrack(100.0f, seconds, Rate);
    // Both clips are made for the same seconds and rate, because the loop indexes clicks by the
    // song's size.
    for (size_t i = 0; i < song.size(); ++i) song[i] += 0.5f * clicks[i];
    AudioAnalysis plain;
    Analyse(plain, song);
    // Makes sure there is something to compare: two empty onset lists would match trivially.
    ASSERT_GT(plain.onsets().size(), 20u);

    // None of these is a multiple of the 256-sample hop (1105 = 4 * 256 + 81), so frames counted
    // from the first sample would cut the song at other places than before.
    for (const int lead : {81, 576, 1105}) {
        SCOPED_TRACE(lead);
        std::vector<float> delayed(static_cast<size_t>(lead));
        std::uint32_t seed = 99;
        for (float& s : delayed) {
            // A generator with a fixed seed, relying on unsigned wrap-around, gives the same noise
            // on each run.
            seed = seed * 1664525u + 1013904223u;
            // The top 24 bits divided by 2^24 lie in [0, 1), so the noise stays within -0.01 to
            // 0.01.
            s = 0.02f * (static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) - 0.5f);
        }
        delayed.insert(delayed.end(), song.begin(), song.end());
        AudioAnalysis moved;
        Analyse(moved, delayed);
        ASSERT_EQ(moved.onsets().size(), plain.onsets().size());
        const float shift = static_cast<float>(lead) / Rate;
        for (size_t i = 0; i < plain.onsets().size(); ++i) {
            const OnsetFeature& before = plain.onsets()[i];
            const OnsetFeature& after = moved.onsets()[i];
            // The tolerance of 0.1 ms is about 4 samples, far less than a hop of 256 samples or
            // 5.8 ms, so an onset that slips by one frame fails.
            EXPECT_NEAR(after.time, before.time + shift, 1e-4f) << "onset " << i;
            // The first frames hear the lead-in; later ones hear the same song.
            if (before.time > 0.1f) {
                EXPECT_NEAR(after.strength, before.strength, 1e-4f) << "onset " << i;
            }
        }
    }
}

TEST(AudioAnalysisTest, CancelAfterDoneKeepsTheResult) {
    AudioAnalysis analysis;
    Analyse(analysis, ClickTrack(120.0f, 2.0f, Rate));
    // Once the analysis is done a cancel changes nothing: the error stays empty and the 2 s clip
    // keeps its 4 onsets.
    analysis.Cancel();
    EXPECT_TRUE(analysis.error().empty());
    EXPECT_EQ(analysis.onsets().size(), 4u);
}

TEST(AudioAnalysisTest, StartingAgainReplacesARunningAnalysis) {
    AudioAnalysis analysis;
    ASSERT_TRUE(analysis.Start(ClickTrack(120.0f, 120.0f, Rate), 1, Rate));
    // Started while the two-minute clip is probably still being worked on. The 6 onsets belong to
    // the 3 s clip; the first one would have given 240.
    Analyse(analysis, ClickTrack(120.0f, 3.0f, Rate));
    EXPECT_TRUE(analysis.error().empty());
    EXPECT_EQ(analysis.onsets().size(), 6u);
}

TEST(AudioAnalysisTest, DestroyingARunningAnalysisIsSafe) {
    auto analysis = std::make_unique<AudioAnalysis>();
    ASSERT_TRUE(analysis->Start(ClickTrack(120.0f, 60.0f, Rate), 1, Rate));
    // The destructor runs while the analysis is probably still busy, so it has to deal with the
    // background work itself; the test passes by getting past this line.
    analysis.reset();
    SUCCEED();
}

}  // namespace
}  // namespace engine
