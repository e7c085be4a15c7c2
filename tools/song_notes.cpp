// Runs the own-song analysis on an audio file and prints the note list the
// game would play, one JSON object a line, then the tempo, the note count and
// how long the analysis took and the peak memory of the whole import: for
// tuning the note filters by ear and by eye, and for keeping imports lean.
#include "content/MidiCreator.h"
#include "content/PlatformSongAnalyzer.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/engine/Log.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <thread>

#include <sys/resource.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: song_notes AUDIO_FILE\n", stderr);
        return 2;
    }
    engine::Log::SetConsole(false);
    const engine::AudioDecodeResult decoded = engine::AudioDecoder::Decode(std::filesystem::path(argv[1]), "song");
    if (!decoded.clip) {
        fmt::print(stderr, "{}: {}\n", argv[1], decoded.error);
        return 1;
    }
    const auto started = std::chrono::steady_clock::now();
    PlatformSongAnalyzer analyzer;
    analyzer.Start(*decoded.clip, MidiCreator::InitialLength);
    while (!analyzer.isDone()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const engine::AudioAnalysisResult* result = analyzer.result();
    if (result == nullptr) {
        fmt::print(stderr, "{}: {}\n", argv[1], analyzer.error());
        return 1;
    }
    int bpm = 0;
    const NoteList notes = MidiCreator::NotesFrom(*result, MidiCreator::Filters{}, bpm);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    for (const NoteDataPtr& note : notes) {
        fmt::print("{{\"index\":{},\"atTime\":{},\"noteKey\":{},\"noteName\":{},\"noteType\":{}}}\n", note->index,
                   note->atTime, note->noteKey, nlohmann::json(note->noteName).dump(),
                   static_cast<int>(note->noteType));
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    fmt::print("{{\"bpm\":{},\"notes\":{},\"seconds\":{:.3f},\"peak_mb\":{:.1f}}}\n", bpm, notes.size(), seconds,
               peakMb);
    return 0;
}
