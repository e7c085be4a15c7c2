// Songs come from downloads, the package and the player's own files: the
// game's decoder must answer a clip or a reason for any bytes, and a clip it
// gives must hold the samples it claims. The decoding itself is the system's
// libsndfile and the codec libraries it loads, outside the instrumentation:
// the fuzzer steers by and the sanitizers watch only our side of it (the MP3
// frame walk, the cut-file check, the reads and what becomes of the samples).
#include "InputLength.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/engine/Log.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    AllowInputsUpTo(engine::AudioDecoder::maxInputBytes, argc, argv);
    engine::Log::SetConsole(false);  // rejected inputs are the common case
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const engine::AudioDecodeResult result = engine::AudioDecoder::Decode(std::span<const std::uint8_t>(data, size), "fuzz");
    if (!result.clip) {
        if (result.error.empty()) __builtin_trap();
        return 0;
    }
    const auto& clip = *result.clip;
    if (clip.length() < 0.0 || clip.channels() <= 0 || clip.frequency() <= 0) __builtin_trap();
    volatile double sink = clip.length() + static_cast<double>(clip.samples());  // keeps the reads
    (void)sink;
    return 0;
}
