/*
 * Song notes are tested here along two paths: synthetic audio goes through the real analyzer and
 * its worker, while a fake analyzer with fixed answers drives timeouts, failures and file writing.
 * In both, a routine on the creator polls the analyzer frame by frame, and a callback stores the
 * list and the status that the tests then read. A fake has to be installed before the routine
 * starts, and nothing arrives until frames are run, except for a null clip. The note rules
 * themselves are checked without frames, by passing handmade results to static functions. A
 * successful list begins with a placeholder at time 0, so real notes count from index 1.
 */
#include "content/MidiCreator.h"
#include "content/NoteType.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "tests/support/GameTest.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>
#include <thread>

namespace {

constexpr int kRate = 44100;

// The clip has one channel, so the vector's size is also its length in samples.
std::shared_ptr<engine::AudioClip> ClipOf(const std::string& name, const std::vector<float>& samples, int rate = kRate) {
    auto clip = engine::AudioClip::Create(name, static_cast<int>(samples.size()), 1, rate);
    clip->SetData(samples, 0);
    return clip;
}

// Short decaying noise bursts, one per beat.
std::vector<float> ClickTrack(double bpm, double seconds, double first, int rate) {
    std::vector<float> samples(static_cast<std::size_t>(seconds * rate), 0.0f);
    // Stopping 0.05 s early leaves the last 10 ms burst whole. At 120 BPM from 0.5 over 12 s the
    // clicks run from 0.5 to 11.5, 23 in all.
    for (double t = first; t < seconds - 0.05; t += 60.0 / bpm) {
        const auto start = static_cast<std::size_t>(t * rate);
        // The same burst every time, as a metronome's.
        std::uint32_t noise = 12345;
        // A burst lasts a hundredth of a second, 512 samples at 51200 Hz. By then the decay is
        // down to exp(-6.4), about 0.002, so the cut makes no second click.
        for (std::size_t i = 0; i < static_cast<std::size_t>(rate / 100) && start + i < samples.size(); ++i) {
            noise = noise * 1664525u + 1013904223u;
            // Dropping 8 bits leaves 24, which a float holds exactly; the division and shift then
            // map them to -1 up to, but not including, 1.
            const float white = static_cast<float>(noise >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
            samples[start + i] = 0.8f * white * std::exp(-static_cast<float>(i) / 80.0f);
        }
    }
    return samples;
}

// Start and length are in seconds.
struct Tone {
    double start;
    double length;
    double hz;
};

// Plucked tones: a sharp attack, then a decay.
std::vector<float> Melody(const std::vector<Tone>& tones, double seconds) {
    std::vector<float> samples(static_cast<std::size_t>(seconds * kRate), 0.0f);
    for (const Tone& tone : tones) {
        const auto start = static_cast<std::size_t>(tone.start * kRate);
        const auto count = static_cast<std::size_t>(tone.length * kRate);
        for (std::size_t i = 0; i < count && start + i < samples.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            // The 2 ms ramp starts the tone from zero, and the decay leaves about 5% of it after
            // half a second.
            const double envelope = std::min(1.0, t / 0.002) * std::exp(-t * 6.0);
            // Added rather than assigned, since a tone of 0.5 s still rings when the next one
            // starts 0.25 s later.
            samples[start + i] += static_cast<float>(0.6 * envelope * std::sin(2 * M_PI * tone.hz * t));
        }
    }
    return samples;
}

// An analyzer that does no work: progress, completion and result stay as the test set them, so a
// progress value left alone looks like a stalled worker. With no outcome set, being done means
// done without a result.
class FakeAnalyzer final : public SongAnalyzer {
public:
    bool Start(const engine::AudioClip&, float length) override {
        initialLength = length;
        ++starts;
        return true;
    }
    float progress() const override { return progressValue; }
    bool isDone() const override { return done; }
    // Points into the fake itself, so it holds only while the fake lives and its outcome is not
    // replaced.
    const engine::AudioAnalysisResult* result() const override { return outcome ? &*outcome : nullptr; }

    float progressValue = 0.0f;
    bool done = false;
    std::optional<engine::AudioAnalysisResult> outcome;
    float initialLength = 0.0f;
    int starts = 0;
};

// Fixture for tests that run the creator's routine; it keeps the answer and the status texts in
// the order they came.
class OwnSongTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        creator = engine::GameObject::Create("MidiCreator")->AddComponent<MidiCreator>();
        MidiCreator::OnStatusChanged.AddForever([this](std::string text) { statuses.push_back(std::move(text)); });
    }
    // Moving the pointer does not move the object, so the reference stays good until the creator's
    // analyzer is replaced, as a second call here does.
    FakeAnalyzer& UseFake() {
        auto fake = std::make_unique<FakeAnalyzer>();
        FakeAnalyzer& ref = *fake;
        creator->songAnalyzer = std::move(fake);
        return ref;
    }
    // The callback is the one place that sets the status, so an empty status means no answer yet.
    // A test that starts twice must reset it in between.
    void Start(const std::shared_ptr<engine::AudioClip>& clip) {
        creator->StartRoutine(MidiCreator::DOCreatNotes(
            [this](NoteList list, FileStatus result) {
                notes = std::move(list);
                status = result;
            },
            clip));
    }
    // Frames follow the worker as a real game's would: a frame passes once
    // the progress moved, or after a short real-time wait.
    void RunUntilAnswered(double maxGameSeconds) {
        // The limit is in game time and running out of it is not reported here; callers find out
        // by asserting the status.
        const double end = engine::Time::time() + maxGameSeconds;
        while (!status && engine::Time::time() < end) {
            const float before = creator->songAnalyzer->progress();
            // Waits at most 50 times 2 ms, about 0.1 s of real time, per frame. Without the wait,
            // game time would outrun the worker and trip the three-second stall limit; without the
            // cap, a worker that hangs would block the test forever.
            for (int i = 0; i < 50 && !creator->songAnalyzer->isDone() && creator->songAnalyzer->progress() == before;
                 ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            RunFrames(1);
        }
    }
    bool HasStatus(const std::string& text) const {
        return std::find(statuses.begin(), statuses.end(), text) != statuses.end();
    }

    MidiCreator* creator = nullptr;
    std::optional<FileStatus> status;
    NoteList notes;
    std::vector<std::string> statuses;
};

// Fixture for the static note functions, which need no creator and no running routine.
class OwnSongNotesTest : public GameTest {};

// Each feature begins with its time in seconds. A chroma note goes on with its length and pitch
// class, and a beat ends with its tempo.
engine::AudioAnalysisResult ResultOf(std::vector<engine::BeatFeature> beats, std::vector<engine::OnsetFeature> onsets,
                                     std::vector<engine::ChromaNote> chroma) {
    engine::AudioAnalysisResult result;
    result.name = "song";
    result.beats = std::move(beats);
    result.onsets = std::move(onsets);
    result.chromaNotes = std::move(chroma);
    return result;
}

TEST_F(OwnSongTest, ClickTrackGivesItsClicksAndTempo) {
    // At 51.2 kHz every click falls on the same phase of the analysis hop, so
    // that all clicks read alike against the strength filter.
    constexpr int rate = 51200;
    // Clicks half a second apart are 25600 samples apart at this rate, a multiple of 1024. At
    // 44100 Hz it would be 22050, which no power of two above 2 divides.
    Start(ClipOf("clicks", ClickTrack(120.0, 12.0, 0.5, rate), rate));
    RunUntilAnswered(120.0);
    ASSERT_EQ(status, FileStatus::Success);
    EXPECT_NEAR(MidiCreator::BPM, 120, 1);
    ASSERT_GE(notes.size(), 2u);
    EXPECT_EQ(notes[0]->index, 0);
    EXPECT_EQ(notes[0]->atTime, 0.0f);
    std::vector<double> found;
    for (std::size_t i = 1; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i]->index, static_cast<int>(i));
        EXPECT_EQ(notes[i]->noteKey, MidiCreator::OnsetKey);
        found.push_back(notes[i]->atTime);
    }
    std::size_t matched = 0;
    // The bound keeps 12.0 out, as the click track does, so all 23 clicks are looked for and
    // nothing else.
    for (double click = 0.5; click < 11.95; click += 0.5) {
        const bool hit = std::any_of(found.begin(), found.end(), [click](double t) { return std::abs(t - click) <= 0.02; });
        EXPECT_TRUE(hit) << "click at " << click;
        matched += hit ? 1 : 0;
    }
    // Clicks lie much further apart than the tolerance, so no note can match two of them. A larger
    // count here means a doubled or stray note.
    EXPECT_EQ(found.size(), matched) << "no extra notes";
    EXPECT_EQ(notes.back()->noteType, NoteType::END);
    EXPECT_TRUE(HasStatus("Start analyzing... clicks"));
    EXPECT_TRUE(HasStatus("Analyzing done... clicks"));
    EXPECT_TRUE(HasStatus("Almost done... let's play..."));
}

TEST_F(OwnSongTest, MelodyOnsetsAreFoundWithHighFMeasure) {
    const std::vector<double> hz = {261.6, 329.6, 392.0, 523.3, 440.0, 349.2, 293.7, 246.9};
    const std::vector<double> gaps = {0.3, 0.45, 0.25, 0.6, 0.35, 0.5, 0.3, 0.4};
    std::vector<Tone> tones;
    double t = 0.4;
    // The uneven gaps add up to 3.15 s per round of eight, which gives 28 tones, the last at 10.85
    // s and over before the clip ends.
    for (std::size_t i = 0; t < 11.0; ++i) {
        tones.push_back({t, 0.5, hz[i % hz.size()]});
        t += gaps[i % gaps.size()];
    }
    Start(ClipOf("melody", Melody(tones, 12.0)));
    RunUntilAnswered(120.0);
    ASSERT_EQ(status, FileStatus::Success);
    std::vector<double> found;
    for (std::size_t i = 1; i < notes.size(); ++i) found.push_back(notes[i]->atTime);
    std::vector<bool> used(found.size(), false);
    int truePositives = 0;
    for (const Tone& tone : tones) {
        for (std::size_t j = 0; j < found.size(); ++j) {
            // A found note is used up by its first match, so a second note for the same tone
            // counts against precision.
            if (!used[j] && std::abs(found[j] - tone.start) <= 0.05) {
                used[j] = true;
                ++truePositives;
                break;
            }
        }
    }
    const double precision = found.empty() ? 0.0 : static_cast<double>(truePositives) / static_cast<double>(found.size());
    const double recall = static_cast<double>(truePositives) / static_cast<double>(tones.size());
    // This equals twice the matches over found plus expected. With 28 tones and no extra notes, 23
    // matches give 46/51, about 0.902, and pass; 22 give 0.88 and fail.
    const double fMeasure = precision + recall > 0 ? 2 * precision * recall / (precision + recall) : 0.0;
    EXPECT_GE(fMeasure, 0.9) << "precision " << precision << " recall " << recall;
}

TEST_F(OwnSongTest, StalledProgressFailsAfterThreeSeconds) {
    FakeAnalyzer& fake = UseFake();
    fake.progressValue = 0.42f;
    Start(ClipOf("song", std::vector<float>(kRate, 0.0f)));
    RunFrames(2);
    EXPECT_EQ(fake.initialLength, 3.0f);
    // Two frames and 2.8 s stay just under the three-second limit, so there must be no answer yet;
    // the further 0.5 s goes past it.
    RunSeconds(2.8);
    EXPECT_FALSE(status.has_value());
    EXPECT_TRUE(HasStatus("Analyzing... 42%"));
    RunSeconds(0.5);
    ASSERT_EQ(status, FileStatus::Fail);
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(statuses.back(), "Creat notes falied...!");
}

// 0.999 is 99.9 percent; rounding to nearest would show 100% before the work is done.
TEST_F(OwnSongTest, ProgressShowsWholePercentsRoundedDown) {
    FakeAnalyzer& fake = UseFake();
    fake.progressValue = 0.999f;
    Start(ClipOf("song", std::vector<float>(kRate, 0.0f)));
    RunFrames(3);
    EXPECT_TRUE(HasStatus("Analyzing... 99%"));
}

// Covers an analysis that finished with nothing in it and one that finished with no result at all.
// Both must give a truly empty list, without even the placeholder.
TEST_F(OwnSongTest, EmptyOrMissingResultsFailCleanly) {
    for (const bool withResult : {true, false}) {
        // The first pass left its answer behind, which would otherwise pass for the second one's.
        status.reset();
        FakeAnalyzer& fake = UseFake();
        fake.done = true;
        if (withResult) fake.outcome = ResultOf({}, {}, {});
        Start(ClipOf("song", std::vector<float>(kRate, 0.0f)));
        RunFrames(3);
        ASSERT_EQ(status, FileStatus::Fail) << withResult;
        EXPECT_TRUE(notes.empty()) << withResult;
        EXPECT_TRUE(MidiCreator::NoteDatas.empty()) << withResult;
        EXPECT_EQ(statuses.back(), "Creat notes falied...!");
    }
}

TEST_F(OwnSongTest, WithoutInstanceOrClipTheRoutineStillAnswers) {
    Start(nullptr);
    // No frame has run yet: a null clip is answered within the call that starts the routine.
    ASSERT_EQ(status, FileStatus::Fail);
    EXPECT_TRUE(HasLog("[MidiCreator] audioClip or instance is NULL"));
}

// The onset at 1.2 falls to its strength of 0.1, and the one at 0.1 is left out despite full
// strength. Beats and chroma make no notes by default, though the beats still give the tempo.
TEST_F(OwnSongNotesTest, DefaultsTakeOnlyOnsetsAboveTheStrengthFilter) {
    const auto result = ResultOf({{1.0f, 0.5f, 120.0f}, {1.5f, 0.5f, 120.0f}},
                                 {{0.1f, 0.5f, 1.0f}, {0.5f, 0.5f, 1.0f}, {1.2f, 0.5f, 0.1f}, {2.0f, 0.5f, 0.9f}},
                                 {{3.0f, 1.0f, 3}});
    int bpm = 0;
    const NoteList notes = MidiCreator::NotesFrom(result, {}, bpm);
    EXPECT_EQ(bpm, 120);
    ASSERT_EQ(notes.size(), 3u) << "placeholder, then 0.5 and 2.0";
    EXPECT_EQ(notes[1]->atTime, 0.5f);
    EXPECT_EQ(notes[2]->atTime, 2.0f);
    EXPECT_EQ(notes[1]->noteKey, MidiCreator::OnsetKey);
    // Gaps count from the placeholder at 0, so its gap to the first note is 0.5; the next is 2.0 -
    // 0.5.
    EXPECT_FLOAT_EQ(notes[0]->deltaTimeWithNext, 0.5f);
    EXPECT_FLOAT_EQ(notes[2]->deltaTimeWithPrev, 1.5f);
}

// Beat, onset and chroma all fall on 1.0, and one note survives beside the placeholder. It is the
// beat's, yet its name comes from the chroma's pitch class 5, two semitones above C at 3.
TEST_F(OwnSongNotesTest, SameInstantOfEveryKindKeepsTheFirstAfterSorting) {
    const auto result = ResultOf({{1.0f, 0.5f, 100.0f}}, {{1.0f, 0.5f, 1.0f}}, {{1.0f, 0.8f, 5}});
    MidiCreator::Filters all;
    all.getNoteByBeat = all.getNoteByChroma = all.getNoteByOnset = true;
    int bpm = 0;
    const NoteList notes = MidiCreator::NotesFrom(result, all, bpm);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[1]->noteKey, MidiCreator::BeatKey);
    EXPECT_EQ(notes[1]->noteName, "D5") << "named from the chroma sounding then";
}

TEST_F(OwnSongNotesTest, ChromaNotesCarryPitchLengthAndName) {
    const auto result = ResultOf({}, {}, {{0.5f, 0.6f, 3}, {1.5f, 0.1f, 7}, {2.5f, 0.6f, 0}});
    MidiCreator::Filters chroma;
    chroma.getNoteByOnset = false;
    chroma.getNoteByChroma = true;
    // Starts at -1 so that the 0 expected below proves the call wrote it, even without beats.
    int bpm = -1;
    const NoteList notes = MidiCreator::NotesFrom(result, chroma, bpm);
    EXPECT_EQ(bpm, 0);
    ASSERT_EQ(notes.size(), 3u) << "the short one is filtered";
    EXPECT_EQ(notes[1]->noteKey, 3);
    EXPECT_EQ(notes[1]->noteName, "C5");
    EXPECT_FLOAT_EQ(notes[1]->durationTime, 0.6f);
    EXPECT_EQ(notes[2]->noteName, "A5");
}

// Classes outside 0 to 11 wrap around: 15 - 12 and -9 + 12 both give 3, a C. A plain remainder
// would leave -9 negative.
TEST_F(OwnSongNotesTest, PitchClassNamesCountFromA) {
    const std::vector<std::pair<int, std::string>> cases = {{0, "A5"}, {2, "B5"}, {3, "C5"}, {4, "C#5"},
                                                            {7, "E5"}, {11, "G#5"}, {15, "C5"}, {-9, "C5"}};
    for (const auto& [pitchClass, name] : cases) EXPECT_EQ(MidiCreator::PitchClassName(pitchClass), name) << pitchClass;
}

TEST_F(OwnSongNotesTest, GapFilterDropsCloseNotesAndKeepsGaps) {
    NoteList notes;
    // Out of order on purpose. Sorted, 1.1 is 0.1 after 1.0 and 1.505 is 0.005 after 1.5, both
    // under 0.15, so they go. The gap of 0.5 is then measured between the kept notes, not to the
    // dropped 1.1.
    for (const float time : {1.1f, 1.0f, 1.5f, 1.505f}) {
        auto note = std::make_shared<NoteData>();
        note->atTime = time;
        notes.push_back(note);
    }
    const NoteList kept = MidiCreator::RemoveTimeDelta(notes, 0.15f);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0]->atTime, 1.0f);
    EXPECT_EQ(kept[1]->atTime, 1.5f);
    EXPECT_FLOAT_EQ(kept[0]->deltaTimeWithNext, 0.5f);
    EXPECT_TRUE(MidiCreator::RemoveTimeDelta({}, 0.15f).empty());
}

// With no real note the placeholder is left out too, so callers can test for empty.
TEST_F(OwnSongNotesTest, NothingAcceptedGivesAnEmptyList) {
    int bpm = 0;
    EXPECT_TRUE(MidiCreator::NotesFrom(ResultOf({}, {{0.1f, 0.1f, 1.0f}}, {}), {}, bpm).empty());
}

TEST_F(OwnSongTest, MidiFileWithTooFewNotesFailsWithItsStatus) {
    FakeAnalyzer& fake = UseFake();
    fake.done = true;
    fake.outcome = ResultOf({}, {{0.5f, 0.5f, 1.0f}, {1.0f, 0.5f, 1.0f}}, {});
    std::optional<FileStatus> answer;
    // Two onsets and the placeholder make three entries, short of the five asked for. The answer
    // goes to this callback, not to the fixture's status.
    creator->CreatMidiFile([&](NoteList, FileStatus result) { answer = result; }, ClipOf("song", std::vector<float>(kRate)), 5);
    RunFrames(3);
    ASSERT_EQ(answer, FileStatus::Fail);
    EXPECT_TRUE(HasStatus("Notes is NULL or EMPTY or LOWER than 5 notes require"));
}

TEST_F(OwnSongTest, MidiFileIsWrittenInTheDataFolderUnderTheClipsName) {
    FakeAnalyzer& fake = UseFake();
    fake.done = true;
    std::vector<engine::OnsetFeature> onsets;
    // Twelve onsets from 3.5 to 9.0, half a second apart so the gap filter keeps them all; the
    // placeholder makes the 13 expected below.
    for (int i = 0; i < 12; ++i) onsets.push_back({3.5f + 0.5f * static_cast<float>(i), 0.5f, 1.0f});
    fake.outcome = ResultOf({}, onsets, {});
    std::optional<FileStatus> answer;
    NoteList written;
    creator->CreatMidiFile(
        [&](NoteList list, FileStatus result) {
            answer = result;
            written = std::move(list);
        },
        ClipOf("song", std::vector<float>(kRate)), 10);
    RunFrames(3);
    ASSERT_EQ(answer, FileStatus::Success);
    EXPECT_EQ(written.size(), 13u);
    EXPECT_TRUE(std::filesystem::is_regular_file(dataDir + "/song.mid"));
}

TEST_F(OwnSongTest, AnalyzeCountsTheNotes) {
    FakeAnalyzer& fake = UseFake();
    fake.done = true;
    fake.outcome = ResultOf({}, {{0.5f, 0.5f, 1.0f}, {1.0f, 0.5f, 1.0f}}, {});
    creator->Analyze(ClipOf("song", std::vector<float>(kRate)));
    RunFrames(3);
    // The total includes the placeholder: two onsets count as three.
    EXPECT_EQ(creator->totalNote, 3);
    EXPECT_EQ(creator->indexNote, 0);
}

TEST_F(OwnSongTest, RawAnalysisIsHandedOver) {
    FakeAnalyzer& fake = UseFake();
    fake.done = true;
    fake.outcome = ResultOf({}, {{0.5f, 0.5f, 1.0f}}, {});
    std::shared_ptr<const engine::AudioAnalysisResult> raw;
    std::optional<FileStatus> answer;
    // This routine passes on the analysis itself, before notes are made of it, so the single onset
    // arrives without a placeholder.
    creator->StartRoutine(MidiCreator::DOCreatFeatureData(
        [&](std::shared_ptr<const engine::AudioAnalysisResult> result, FileStatus s) {
            raw = std::move(result);
            answer = s;
        },
        ClipOf("song", std::vector<float>(kRate))));
    RunFrames(3);
    ASSERT_EQ(answer, FileStatus::Success);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->onsets.size(), 1u);
}

TEST_F(OwnSongTest, DebugModeShowsTheStatusOnTheLabel) {
    // Sent before debug mode is on, this text must not reach the label; only texts sent after the
    // switch do.
    MidiCreator::OnStatusChanged.Invoke("hidden");
    EXPECT_TRUE(creator->status.empty());
    MidiCreator::DebugModeChanged(true);
    MidiCreator::OnStatusChanged.Invoke("shown");
    EXPECT_EQ(creator->status, "shown");
}

}  // namespace
