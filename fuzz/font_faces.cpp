// The font cache lives in the player's data folder, where anything can land
// in it: reading it must answer a cache or nothing for any bytes, and a
// cache it reads must write out as text that reads back the same.
#include "InputLength.h"
#include "platform/render/FontFaceCache.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    AllowInputsUpTo(engine::FontFaceCache::maxFileBytes, argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto answer = engine::FontFaceCache::Parse(text);
    if (!answer) return 0;
    if (answer->families.size() != answer->files.size()) __builtin_trap();
    const auto again = engine::FontFaceCache::Parse(engine::FontFaceCache::Format(*answer));
    if (!again || again->families != answer->families || again->files != answer->files ||
        again->stamps != answer->stamps)
        __builtin_trap();
    return 0;
}
