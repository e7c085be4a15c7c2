// Feeds arbitrary text to the ball catalogue reader. Any crash, leak or
// undefined behaviour is a finding, and so is a read catalogue that does not
// read back to the same balls once written.
#include "InputLength.h"
#include "core/BallDatasFile.h"
#include "platform/engine/Log.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    AllowInputsUpTo(BallDatasFile::maxFileBytes, argc, argv);
    engine::Log::SetConsole(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> problems;
    const BallDatasFile::Balls balls = BallDatasFile::FromText(text, nullptr, &problems);
    if (balls.empty()) return 0;
    const BallDatasFile::Balls back = BallDatasFile::FromText(BallDatasFile::ToText(balls));
    if (back.size() != balls.size()) __builtin_trap();
    for (std::size_t i = 0; i < balls.size(); ++i)
        if (back[i]->id != balls[i]->id || back[i]->unlockType != balls[i]->unlockType) __builtin_trap();
    return 0;
}
