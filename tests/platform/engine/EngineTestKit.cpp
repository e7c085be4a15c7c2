/*
 * Ties log capture to an object's life: construction mutes the console and collects lines,
 * destruction ends that and unmutes it.
 */
#include "tests/platform/engine/EngineTestKit.h"

#include "platform/engine/Log.h"

namespace enginetest {

LogCapture::LogCapture() {
    engine::Log::SetConsole(false);
    id_ = engine::Log::AddSink([this](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
}

LogCapture::~LogCapture() {
    engine::Log::RemoveSink(id_);
    engine::Log::SetConsole(true);
}

}  // namespace enginetest
