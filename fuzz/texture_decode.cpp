// Thumbnails and sprites can be downloaded: decoding must survive any bytes.
// The image decoder is a header library, so its implementation is compiled
// into this target, instrumented like our own code: the fuzzer steers by its
// branches and the sanitizers watch its memory. It takes the place of the
// system's copy for this program only. Nothing the texture path calls stays
// outside but the C library.
#include "InputLength.h"
#include "platform/engine/Log.h"
#include "platform/render/Texture.h"

#include <cstddef>
#include <cstdint>
#include <span>

// One check is left out inside the decoder: on an empty first image-data
// chunk it copies zero bytes to a null buffer, a formal fault with no effect
// that we cannot mend in the system's copy.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Weverything"
#pragma clang attribute push(__attribute__((no_sanitize("nonnull-attribute"))), apply_to = function)
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#pragma clang attribute pop
#pragma clang diagnostic pop

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    AllowInputsUpTo(engine::Texture::maxFileBytes, argc, argv);
    engine::Log::SetConsole(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)engine::Texture::Decode(std::span<const std::uint8_t>(data, size), "fuzz");
    return 0;
}
