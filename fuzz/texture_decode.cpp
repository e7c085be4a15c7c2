// Thumbnails and sprites can be downloaded: decoding must survive any bytes.
#include "platform/engine/Log.h"
#include "platform/render/Texture.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        engine::Log::SetConsole(false);
        return true;
    }();
    (void)quiet;
    (void)engine::Texture::Decode(std::span<const std::uint8_t>(data, size), "fuzz");
    return 0;
}
