// Parsing cost of a song-sized MIDI file: 10,000 notes over two tracks with
// tempo changes, the shape of our larger charts.
#include "platform/media/MidiFile.h"
#include "platform/media/MidiWriter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// Builds a two-track song in memory once, then times its parsing alone and reports bytes per
// second. The builder and the benchmark are tied by the note count: 8000 lead and 2000 bass notes
// make up the fixed 10000 in the counter.
std::vector<std::uint8_t> TenThousandNoteSong() {
    engine::MidiWriter writer({.runningStatus = true, .zeroVelocityOff = true});
    for (int bar = 0; bar < 100; ++bar) writer.AddTempo(bar * 1920, 450000 + (bar % 7) * 10000);
    const int lead = writer.AddTrack("Lead");
    const int bass = writer.AddTrack("Bass");
    // Both tracks span 960000 ticks (8000 * 120 and 2000 * 480), and each note ends before the
    // next one in its track starts.
    for (int i = 0; i < 8000; ++i) writer.AddNote(lead, 0, 60 + i % 24, 100, i * 120, 100);
    for (int i = 0; i < 2000; ++i) writer.AddNote(bass, 1, 36 + i % 12, 90, i * 480, 400);
    return writer.Build();
}

void BM_MidiParse(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = TenThousandNoteSong();
    for (auto _ : state) {
        auto result = engine::MidiFile::Parse(bytes);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["notes"] = 10000;
}

BENCHMARK(BM_MidiParse);

}  // namespace
