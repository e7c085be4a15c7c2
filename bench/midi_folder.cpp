// Reading the packaged note files the way the game loads a stage's notes: a
// file request on a worker, then the MIDI reader on its body. The whole path,
// and its two halves apart: the reader alone on bodies already in memory
// (notes per second), and the file requests alone (requests per second and
// the mean time from Send to done).
#include "platform/engine/Log.h"
#include "platform/media/MidiFile.h"
#include "platform/net/WebRequest.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// Sends the request and polls it as a frame loop would, without frames.
std::unique_ptr<engine::WebRequest> Fetch(const std::string& path) {
    std::unique_ptr<engine::WebRequest> request = engine::WebRequest::Get("file://" + path);
    request->Send();
    while (!request->isDone()) std::this_thread::yield();
    return request;
}

// Notes in the file, or -1 when it does not parse.
std::int64_t CountNotes(std::span<const std::uint8_t> bytes) {
    const engine::MidiParseResult parsed = engine::MidiFile::Parse(bytes);
    if (!parsed.Ok()) return -1;
    std::int64_t notes = 0;
    for (const engine::MidiTrack& track : parsed.file->tracks) notes += static_cast<std::int64_t>(track.notes.size());
    return notes;
}

// The figures both note-reading benchmarks report.
void ReportNotes(benchmark::State& state, std::int64_t bytes, std::size_t files, std::int64_t failed,
                 std::int64_t notes) {
    state.SetBytesProcessed(bytes);
    state.counters["files"] = static_cast<double>(files);
    state.counters["failed"] = static_cast<double>(failed);
    state.counters["notes_per_s"] = benchmark::Counter(static_cast<double>(notes), benchmark::Counter::kIsRate);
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
            const std::unique_ptr<engine::WebRequest> request = Fetch(path);
            bytes += static_cast<std::int64_t>(request->data().size());
            const std::int64_t found = CountNotes(request->data());
            if (found < 0) ++failed;
            else notes += found;
        }
    }
    ReportNotes(state, bytes, files.size(), failed, notes);
}
BENCHMARK(BM_MidiFolderAsTheGameReadsIt)->Unit(benchmark::kMillisecond);

void BM_MidiFolderParseOnly(benchmark::State& state) {
    engine::Log::SetConsole(false);
    std::vector<std::vector<std::uint8_t>> bodies;
    for (const std::string& path : NoteFiles()) {
        std::ifstream in(path, std::ios::binary);
        bodies.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (bodies.empty()) {
        state.SkipWithError("no note files in the packaged tracks folder");
        return;
    }
    std::int64_t notes = 0;
    std::int64_t bytes = 0;
    std::int64_t failed = 0;
    for (auto _ : state) {
        for (const std::vector<std::uint8_t>& body : bodies) {
            const std::int64_t found = CountNotes(body);
            if (found < 0) ++failed;
            else notes += found;
            bytes += static_cast<std::int64_t>(body.size());
        }
    }
    ReportNotes(state, bytes, bodies.size(), failed, notes);
}
BENCHMARK(BM_MidiFolderParseOnly)->Unit(benchmark::kMillisecond);

void BM_MidiFolderFileRequestsOnly(benchmark::State& state) {
    engine::Log::SetConsole(false);
    const std::vector<std::string> files = NoteFiles();
    if (files.empty()) {
        state.SkipWithError("no note files in the packaged tracks folder");
        return;
    }
    std::int64_t requests = 0;
    std::int64_t failed = 0;
    std::chrono::steady_clock::duration waited{};
    for (auto _ : state) {
        for (const std::string& path : files) {
            const auto sent = std::chrono::steady_clock::now();
            const std::unique_ptr<engine::WebRequest> request = Fetch(path);
            waited += std::chrono::steady_clock::now() - sent;
            if (request->isNetworkError() || request->data().empty()) ++failed;
            ++requests;
        }
    }
    state.counters["failed"] = static_cast<double>(failed);
    state.counters["requests_per_s"] = benchmark::Counter(static_cast<double>(requests), benchmark::Counter::kIsRate);
    // Mean wall time from Send until the request reads as done.
    state.counters["latency_us"] =
        requests > 0 ? std::chrono::duration<double, std::micro>(waited).count() / static_cast<double>(requests) : 0.0;
}
BENCHMARK(BM_MidiFolderFileRequestsOnly)->Unit(benchmark::kMillisecond);

}  // namespace
