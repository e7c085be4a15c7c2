// Input scripts are handed to the program on its command line: the reader
// must answer a script or a reason for any text.
#include "platform/engine/Log.h"
#include "platform/headless/InputScript.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetConsole(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto script = engine::InputScript::Parse(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    if (!script) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    const long last = script->lastFrame();
    if (script->empty() != (last < 0) || last > engine::InputScript::maxFrame) __builtin_trap();
    if (!script->empty() && script->EventsAt(last).empty()) __builtin_trap();
    return 0;
}
