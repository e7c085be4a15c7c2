// Level generation of a long song: the run's set-up waits for it.
#include "bench/LongSong.h"
#include "content/NoteData.h"
#include "level/LevelMap.h"
#include "level/LevelMaths.h"
#include "platform/engine/Log.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {
void BM_GenerateLevel2000Notes(benchmark::State& state) {
    engine::Log::SetConsole(false);
    LevelMaths::LoadConfigs(LevelMaths::DefaultConfigsPath());
    const NoteList notes = LongSong();
    for (auto _ : state) {
        LevelMap map;
        LevelMaths::workingMap = &map;
        map.MidiAutoGenerate(notes, 1.0f, 8.0f, 12.0f, 2.0f, 0.25f, 0.0f);
        benchmark::DoNotOptimize(map.roadDatas.size());
    }
    LevelMaths::workingMap = nullptr;
}
BENCHMARK(BM_GenerateLevel2000Notes)->Unit(benchmark::kMillisecond);
}  // namespace
