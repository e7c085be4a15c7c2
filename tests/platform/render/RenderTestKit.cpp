/*
 * Holds a sink for the capture's lifetime that copies lines of every level but Info, with console
 * output off until the destructor turns it on.
 */
#include "tests/platform/render/RenderTestKit.h"

#include "platform/engine/Log.h"

namespace rendertest {

LogCapture::LogCapture() {
    engine::Log::SetConsole(false);
    sink_ = engine::Log::AddSink([this](engine::LogLevel level, std::string_view line) {
        if (level != engine::LogLevel::Info) lines.emplace_back(line);
    });
}

LogCapture::~LogCapture() {
    engine::Log::RemoveSink(sink_);
    engine::Log::SetConsole(true);
}

}  // namespace rendertest
