#pragma once
// Tagged console logging: every line reads "[Tag] text". Lines go to stderr and
// to any extra sinks (a log file, a test's capture). Debug lines are kept off
// the console: they reach the log file and the sinks only. Thread-safe.
#include <fmt/core.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view line)>;

    static void Debug(std::string_view tag, std::string_view text);
    static void Info(std::string_view tag, std::string_view text);
    static void Warning(std::string_view tag, std::string_view text);
    static void Error(std::string_view tag, std::string_view text);
    static void Write(LogLevel level, std::string_view tag, std::string_view text);

    template <class... Args>
    static void DebugF(std::string_view tag, fmt::format_string<Args...> f, Args&&... args) {
        if (Wants(LogLevel::Debug)) Debug(tag, fmt::format(f, std::forward<Args>(args)...));
    }
    template <class... Args>
    static void InfoF(std::string_view tag, fmt::format_string<Args...> f, Args&&... args) {
        if (Wants(LogLevel::Info)) Info(tag, fmt::format(f, std::forward<Args>(args)...));
    }
    template <class... Args>
    static void WarningF(std::string_view tag, fmt::format_string<Args...> f, Args&&... args) {
        if (Wants(LogLevel::Warning)) Warning(tag, fmt::format(f, std::forward<Args>(args)...));
    }
    template <class... Args>
    static void ErrorF(std::string_view tag, fmt::format_string<Args...> f, Args&&... args) {
        if (Wants(LogLevel::Error)) Error(tag, fmt::format(f, std::forward<Args>(args)...));
    }

    // Extra sinks, each given the lines from `lowest` up; the returned id
    // removes the sink again.
    static std::uint64_t AddSink(Sink sink, LogLevel lowest = LogLevel::Debug);
    static void RemoveSink(std::uint64_t id);
    // Mirrors every line into a file (truncated on open); empty path closes it.
    static bool SetFile(const std::string& path);
    // Silences stderr (tests that provoke errors on purpose keep output short).
    static void SetConsole(bool on);
    static void SetMinLevel(LogLevel level);
    // Whether a line of this level reaches anywhere: one that does not is
    // never formatted.
    static bool Wants(LogLevel level);

    // "[Tag] text", or just the text for an empty tag.
    static std::string Format(std::string_view tag, std::string_view text);
    static std::string_view LevelName(LogLevel level);

    // Drops sinks and the file, console back on: for tests.
    static void Reset();
};

}  // namespace engine
