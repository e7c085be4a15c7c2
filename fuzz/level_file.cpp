// Level files come from downloads and players' imports: the reader must
// answer a map or a message for any bytes, and what it reads must write.
#include "InputLength.h"
#include "LevelSong.h"
#include "level/LevelGenerateExtention.h"
#include "level/LevelMap.h"
#include "level/LevelMaths.h"
#include "platform/engine/Log.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    AllowInputsUpTo(LevelGenerateExtention::MaxFileBytes, argc, argv);
    engine::Log::SetConsole(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<LevelMap> map;
    std::string error;
    if (!LevelGenerateExtention::TryParse(text, map, LevelSong(), &error)) return 0;
    const std::string written = LevelGenerateExtention::GetLevelString(*map, true, LevelSong());
    std::unique_ptr<LevelMap> again;
    if (!LevelGenerateExtention::TryParse(written, again, LevelSong(), &error)) __builtin_trap();
    return 0;
}
