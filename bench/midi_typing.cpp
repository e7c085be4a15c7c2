// Loading cost of a 10,000-note song through the note loader: MIDI parse,
// conversion with the drop rules, typing, combos and the chord flag, as the
// stage loader pays it once per song.
#include "content/MidiHelper.h"
#include "content/MidiUtils.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "platform/media/MidiFile.h"
#include "platform/media/MidiWriter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

// Main-note keys over a mix of gaps (an eighth to a whole beat at 120 bpm),
// with a chord every 16 notes, in one track after a tempo track.
std::vector<std::uint8_t> TenThousandNoteSong() {
    // The smallest gap, 120, exceeds the 100-tick note length, so one step's notes end before the
    // next step begins.
    constexpr std::array<int, 8> gaps = {240, 240, 480, 240, 120, 120, 960, 240};
    engine::MidiWriter writer({.runningStatus = true});
    writer.AddTempo(0, 500000);
    const int track = writer.AddTrack("Main") + 1;
    std::int64_t tick = 2880;
    int written = 0;
    // Runs on notes written, not steps: 16 steps give 17 notes, so 588 rounds make 9996 and step
    // 9410 brings the total to exactly 10000.
    for (int i = 0; written < 10000; ++i) {
        writer.AddNote(track, 0, 72 + i % 5, 100, tick, 100);
        ++written;
        if (i % 16 == 0 && written < 10000) {
            // The chord key is two places on in the cycle of five, so it never equals the first:
            // step 16 gives 73 and 75.
            writer.AddNote(track, 0, 72 + (i + 2) % 5, 100, tick, 100);
            ++written;
        }
        tick += gaps[static_cast<std::size_t>(i) % gaps.size()];
    }
    return writer.Build();
}

// Holds the scene for one benchmark. Declare it before any MidiHelper call and keep it to the end
// of the function: its destructor resets the engine statics and the log settings, so the next
// benchmark starts afresh.
class QuietScene {
public:
    QuietScene() {
        engine::Log::SetMinLevel(engine::LogLevel::Error);
        engine::Log::SetConsole(false);
        engine::GameObject::Create("Managers")->AddComponent<MidiHelper>();
    }
    ~QuietScene() {
        engine::StaticReset::ResetAll();
        engine::Log::Reset();
    }
};

// Parsing happens once, ahead of the loop, so the time covers conversion alone.
void BM_MidiToTypedNotes(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = TenThousandNoteSong();
    const QuietScene scene;
    const engine::MidiParseResult parsed = engine::MidiFile::Parse(bytes);
    for (auto _ : state) {
        NoteList notes = MidiUtils::ToNoteData(*parsed.file, MidiHelper::DeltaTimeSkip(), MidiHelper::GameBeginTime());
        benchmark::DoNotOptimize(notes);
    }
    state.counters["notes"] = 10000;
}

// Starts from the raw bytes on each pass, so parsing is timed too. The counter shows the notes
// last handed to the callback, which may differ from the number written.
void BM_MidiHelperGetNotes(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = TenThousandNoteSong();
    const QuietScene scene;
    std::size_t count = 0;
    for (auto _ : state) {
        MidiHelper::GetNotes([&count](const NoteList& notes, FileStatus, const std::string&) { count = notes.size(); },
                             MidiType::Default, bytes);
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["notes"] = static_cast<double>(count);
}

void BM_TypingAndCombos(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = TenThousandNoteSong();
    const QuietScene scene;
    // The parse result is a temporary that lasts until this statement ends, long enough for the
    // conversion to read it.
    const NoteList typed = MidiUtils::ToNoteData(*engine::MidiFile::Parse(bytes).file, MidiHelper::DeltaTimeSkip(),
                                                 MidiHelper::GameBeginTime());
    for (auto _ : state) {
        state.PauseTiming();
        NoteList notes;
        notes.reserve(typed.size());
        for (const NoteDataPtr& note : typed) {
            // The list holds shared pointers, so copying it alone would leave every pass working
            // on the same notes. Each note is cloned and its two types set back to START, with the
            // clock paused, so that passes begin alike.
            auto copy = std::make_shared<NoteData>(*note);
            copy->noteType = NoteType::START;
            copy->noteNextType = NoteType::START;
            notes.push_back(std::move(copy));
        }
        state.ResumeTiming();
        MidiUtils::UpdateNoteType(notes);
        auto combos = MidiUtils::GetGroupComboData(notes);
        benchmark::DoNotOptimize(combos);
    }
    state.counters["notes"] = static_cast<double>(typed.size());
}

BENCHMARK(BM_MidiToTypedNotes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MidiHelperGetNotes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypingAndCombos)->Unit(benchmark::kMillisecond);

}  // namespace
