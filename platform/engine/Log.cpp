/*
 * Sends log lines to stderr, an optional file and registered sinks, all held in one process-wide
 * state behind a mutex. Each change of destination or minimum level ends in Rewant, which folds
 * them into one atomic level, so Wants can turn a line away without locking. Write formats a line
 * once, serves stderr and the file under the lock, then calls its copies of the sinks after
 * releasing it.
 */
#include "platform/engine/Log.h"
#include "platform/engine/LogLine.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <vector>

namespace engine {
namespace {

struct SinkEntry {
    std::uint64_t id;
    LogLevel lowest;
    Log::Sink sink;
};

// Above every level: what nothing wants.
constexpr int Nowhere = static_cast<int>(LogLevel::Error) + 1;

struct LogState {
    std::mutex mutex;
    std::vector<SinkEntry> sinks;
    std::uint64_t nextId = 1;
    std::ofstream file;
    bool console = true;
    LogLevel minLevel = LogLevel::Debug;
    // The lowest level any destination takes, read without the lock.
    std::atomic<int> lowestWanted = static_cast<int>(LogLevel::Info);
};

// Built on first use, so code that logs while other statics are being constructed finds it ready.
LogState& State() {
    static LogState state;
    return state;
}

// Called with the lock held, after any change of destinations.
void Rewant(LogState& s) {
    // With no destination this stays one above Error and nothing passes. With a file open (Debug,
    // 0) and a minimum of Warning (2), the result is max(0, 2) = 2, so Info lines are dropped
    // before formatting.
    int lowest = Nowhere;
    if (s.console) lowest = static_cast<int>(LogLevel::Info);
    if (s.file.is_open()) lowest = static_cast<int>(LogLevel::Debug);
    for (const SinkEntry& entry : s.sinks) lowest = std::min(lowest, static_cast<int>(entry.lowest));
    s.lowestWanted.store(std::max(lowest, static_cast<int>(s.minLevel)), std::memory_order_relaxed);
}

}  // namespace

// Write passes data() of the result to a %s, so each name must stay a null-terminated literal.
std::string_view Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

std::string Log::Format(std::string_view tag, std::string_view text) {
    if (tag.empty()) return std::string(text);
    return fmt::format("[{}] {}", tag, text);
}

void Log::Debug(std::string_view tag, std::string_view text) { Write(LogLevel::Debug, tag, text); }
void Log::Info(std::string_view tag, std::string_view text) { Write(LogLevel::Info, tag, text); }
void Log::Warning(std::string_view tag, std::string_view text) { Write(LogLevel::Warning, tag, text); }
void Log::Error(std::string_view tag, std::string_view text) { Write(LogLevel::Error, tag, text); }

bool Log::Wants(LogLevel level) {
    return static_cast<int>(level) >= State().lowestWanted.load(std::memory_order_relaxed);
}

void Log::Write(LogLevel level, std::string_view tag, std::string_view text) {
    if (!Wants(level)) return;
    LogState& s = State();
    const std::string line = Format(tag, text);
    std::vector<Sink> sinks;
    {
        std::lock_guard lock(s.mutex);
        // Checked again under the lock, because the minimum may have been raised since Wants read
        // the atomic.
        if (level < s.minLevel) return;
        if (s.console && level != LogLevel::Debug) {
            if (level == LogLevel::Info) std::fprintf(stderr, "%s\n", line.c_str());
            else std::fprintf(stderr, "%s: %s\n", LevelName(level).data(), line.c_str());
        }
        if (s.file.is_open()) {
            s.file << LevelName(level) << ' ' << line << '\n';
            // Flushed per line, so that lines already written are not lost in the stream's buffer
            // if the process crashes.
            s.file.flush();
        }
        for (const SinkEntry& entry : s.sinks) {
            if (level >= entry.lowest) sinks.push_back(entry.sink);
        }
    }
    // Sinks run outside the lock so that a sink may log.
    for (auto& sink : sinks) sink(level, line);
}

std::uint64_t Log::AddSink(Sink sink, LogLevel lowest) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Ids start at 1 and are not reused, even after Reset, so an old id cannot remove a newer
    // sink.
    const std::uint64_t id = s.nextId++;
    s.sinks.push_back({id, lowest, std::move(sink)});
    Rewant(s);
    return id;
}

// An unknown id changes nothing. A Write that copied the sink beforehand may still call it after
// this returns, so whatever the sink refers to must outlive such a call.
void Log::RemoveSink(std::uint64_t id) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.sinks, [id](const SinkEntry& entry) { return entry.id == id; });
    Rewant(s);
}

// The previous file is closed first, so when the new one fails to open, the result is false and no
// file is written. An empty path returns true.
bool Log::SetFile(const std::string& path) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file.is_open()) s.file.close();
    if (!path.empty()) s.file.open(path, std::ios::out | std::ios::trunc);
    Rewant(s);
    return path.empty() || s.file.is_open();
}

void Log::SetConsole(bool on) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.console = on;
    Rewant(s);
}

void Log::SetMinLevel(LogLevel level) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.minLevel = level;
    Rewant(s);
}

void Log::Reset() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.clear();
    if (s.file.is_open()) s.file.close();
    s.console = true;
    s.minLevel = LogLevel::Debug;
    Rewant(s);
}

void log_line::Info(std::string_view tag, std::string_view text) { Log::Info(tag, text); }
void log_line::Warning(std::string_view tag, std::string_view text) { Log::Warning(tag, text); }
void log_line::Error(std::string_view tag, std::string_view text) { Log::Error(tag, text); }

}  // namespace engine
