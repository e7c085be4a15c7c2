#include "platform/engine/Log.h"
#include "platform/engine/LogLine.h"

#include <cstdio>
#include <fstream>
#include <mutex>
#include <vector>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::pair<std::uint64_t, Log::Sink>> sinks;
    std::uint64_t nextId = 1;
    std::ofstream file;
    bool console = true;
    LogLevel minLevel = LogLevel::Debug;
};

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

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

void Log::Write(LogLevel level, std::string_view tag, std::string_view text) {
    LogState& s = State();
    const std::string line = Format(tag, text);
    std::vector<Sink> sinks;
    {
        std::lock_guard lock(s.mutex);
        if (level < s.minLevel) return;
        if (s.console && level != LogLevel::Debug) {
            if (level == LogLevel::Info) std::fprintf(stderr, "%s\n", line.c_str());
            else std::fprintf(stderr, "%s: %s\n", LevelName(level).data(), line.c_str());
        }
        if (s.file.is_open()) {
            s.file << LevelName(level) << ' ' << line << '\n';
            s.file.flush();
        }
        for (auto& [id, sink] : s.sinks) sinks.push_back(sink);
    }
    // Sinks run outside the lock so that a sink may log.
    for (auto& sink : sinks) sink(level, line);
}

std::uint64_t Log::AddSink(Sink sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    const std::uint64_t id = s.nextId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(std::uint64_t id) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.sinks, [id](const auto& entry) { return entry.first == id; });
}

bool Log::SetFile(const std::string& path) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file.is_open()) s.file.close();
    if (path.empty()) return true;
    s.file.open(path, std::ios::out | std::ios::trunc);
    return s.file.is_open();
}

void Log::SetConsole(bool on) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.console = on;
}

void Log::SetMinLevel(LogLevel level) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.minLevel = level;
}

void Log::Reset() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.clear();
    if (s.file.is_open()) s.file.close();
    s.console = true;
    s.minLevel = LogLevel::Debug;
}

void log_line::Info(std::string_view tag, std::string_view text) { Log::Info(tag, text); }
void log_line::Warning(std::string_view tag, std::string_view text) { Log::Warning(tag, text); }
void log_line::Error(std::string_view tag, std::string_view text) { Log::Error(tag, text); }

}  // namespace engine
