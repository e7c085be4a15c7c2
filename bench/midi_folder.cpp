// Reading the packaged note files the way the game loads a stage's notes: a
// file request on a worker, then the MIDI reader on its body. Prints notes
// read per second over the whole folder.
#include "platform/engine/Log.h"
#include "platform/media/MidiFile.h"
#include "platform/net/WebRequest.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> NoteFiles() {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(GAME_RESOURCES_DIR) + "/tracks", ec)) {
        if (entry.path().extension() == ".mid") files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

void BM_MidiFolderAsTheGameReadsIt(benchmark::State& state) {
    engine::Log::SetConsole(false);
    const std::vector<std::string> files = NoteFiles();
    if (files.empty()) {
        state.SkipWithError("no note files in the packaged tracks folder");
        return;
    }
    std::int64_t notes = 0;
    std::int64_t bytes = 0;
    std::int64_t failed = 0;
    for (auto _ : state) {
        for (const std::string& path : files) {
            const std::unique_ptr<engine::WebRequest> request = engine::WebRequest::Get("file://" + path);
            request->Send();
            while (!request->isDone()) std::this_thread::yield();
            const engine::MidiParseResult parsed = engine::MidiFile::Parse(request->data());
            bytes += static_cast<std::int64_t>(request->data().size());
            if (!parsed.Ok()) {
                ++failed;
                continue;
            }
            for (const engine::MidiTrack& track : parsed.file->tracks)
                notes += static_cast<std::int64_t>(track.notes.size());
        }
    }
    state.SetBytesProcessed(bytes);
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["failed"] = static_cast<double>(failed);
    state.counters["notes_per_s"] = benchmark::Counter(static_cast<double>(notes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MidiFolderAsTheGameReadsIt)->Unit(benchmark::kMillisecond);

}  // namespace
