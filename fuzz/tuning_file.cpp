// The level tuning file is read from the resources at every start; a damaged
// one must give a reason, never a crash, and what it accepts must hold up.
#include "InputLength.h"
#include "level/GameplayConfigs.h"
#include "level/LevelMaths.h"
#include "platform/engine/Log.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    AllowInputsUpTo(GameplayConfigs::MaxTuningBytes, argc, argv);
    engine::Log::SetConsole(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto configs = GameplayConfigs::FromJson(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!configs) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (!configs->Validate().empty()) __builtin_trap();
    // The range check that a load runs next reads every value, NaN and all.
    (void)LevelMaths::TuningOutOfRange(*configs);
    return 0;
}
