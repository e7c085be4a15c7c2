// Level generation of a long song: the run's set-up waits for it. Reported
// per note, so that the sizes side by side show whether growth is linear.
// As in the game, the song's notes sit in the note helper, which works out
// their combos once when the song is read; each level is made from them.
#include "bench/LongSong.h"
#include "content/MidiHelper.h"
#include "content/NoteData.h"
#include "level/LevelMap.h"
#include "level/LevelMaths.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {
void Generate(benchmark::State& state, int count) {
    engine::Log::SetConsole(false);
    LevelMaths::LoadConfigs(LevelMaths::DefaultConfigsPath());
    engine::GameObject::Create("Midi")->AddComponent<MidiHelper>();
    MidiHelper::SetNoteDatas(LongSong(count));
    const NoteList& notes = MidiHelper::NoteDatas();
    std::size_t segments = 0;
    for (auto _ : state) {
        LevelMap map;
        LevelMaths::workingMap = &map;
        map.MidiAutoGenerate(notes, 1.0f, 8.0f, 12.0f, 2.0f, 0.25f, 0.0f);
        segments = map.roadDatas.size();
        benchmark::DoNotOptimize(segments);
    }
    LevelMaths::workingMap = nullptr;
    engine::StaticReset::ResetAll();
    state.counters["notes"] = count;
    state.counters["segments"] = static_cast<double>(segments);
    // Time per note: flat across the sizes when the work grows linearly.
    state.counters["per_note"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}

void BM_GenerateLevel2000Notes(benchmark::State& state) { Generate(state, 2000); }
BENCHMARK(BM_GenerateLevel2000Notes)->Unit(benchmark::kMillisecond);

void BM_GenerateLevelGrowth(benchmark::State& state) { Generate(state, static_cast<int>(state.range(0))); }
BENCHMARK(BM_GenerateLevelGrowth)->Arg(500)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);
}  // namespace
