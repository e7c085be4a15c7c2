// Input scripts are handed to the program on its command line: the reader
// must answer a script or a reason for any text, and a script it answers
// must play to its end or a stated stop without crashing.
#include "InputLength.h"
#include "platform/engine/Log.h"
#include "platform/headless/InputScript.h"
#include "platform/headless/ScriptPlayer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// Frames played per script: enough to pass every relative line a short
// script holds, few enough to keep executions fast.
constexpr long playedFrames = 400;

bool Bounded(const engine::ScriptStep& step) {
    if (step.frame < 0 || step.frame > engine::InputScript::maxFrame) return false;
    if (const auto* wait = std::get_if<engine::ScriptWait>(&step.action))
        return !wait->name.empty() && wait->name.size() <= engine::InputScript::maxLineBytes;
    if (const auto* tap = std::get_if<engine::ScriptTap>(&step.action))
        return !tap->name.empty() && tap->name.size() <= engine::InputScript::maxLineBytes;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    AllowInputsUpTo(engine::InputScript::maxTextBytes, argc, argv);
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
    const auto& steps = script->steps();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (!Bounded(steps[i])) __builtin_trap();
        // Numbered lines next to each other run by frame, timed ones by time;
        // a frame next to a time keeps its place.
        const bool numbered = i > 0 && !steps[i].relative && !steps[i - 1].relative && steps[i].timed == steps[i - 1].timed;
        if (numbered && (steps[i].timed ? steps[i].seconds < steps[i - 1].seconds : steps[i].frame < steps[i - 1].frame))
            __builtin_trap();
    }
    // Elements whose names start with a capital letter are shown, still.
    engine::ScriptPlayer player;
    player.SetLocator([](std::string_view name) -> std::optional<glm::vec4> {
        if (name.empty() || name.front() < 'A' || name.front() > 'Z') return std::nullopt;
        return glm::vec4(10.0f, 20.0f, 100.0f, 50.0f);
    });
    player.SetScript(*script);
    engine::TouchTracker touches;
    for (long frame = 0; frame < playedFrames; ++frame) {
        engine::InputFrame input;
        player.Play(frame, static_cast<double>(frame) / 60.0, {1080.0f, 1920.0f}, touches, input);
        if (touches.count() > engine::InputScript::maxFingers) __builtin_trap();
        touches.Step();
    }
    if (!player.failure().empty() && player.done()) __builtin_trap();
    return 0;
}
