#pragma once
// Decodes MP3, WAV, OGG and FLAC into clips. The type comes from the content,
// never from the name. Broken or oversized input gives an error, never a crash.
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDecodeJob.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct AudioDecodeResult {
    std::shared_ptr<AudioClip> clip;  // nullptr on failure
    std::string error;                // empty on success
};

class AudioDecoder {
public:
    static constexpr std::size_t maxInputBytes = std::size_t{256} << 20;

    // The clip keeps a copy of the encoded bytes so that its data can be
    // unloaded and decoded again.
    static AudioDecodeResult Decode(std::span<const std::uint8_t> bytes, std::string name);
    // A file whose exact length is known up front (from its header, or from
    // counting an MP3's frames) comes back at once and decodes on a worker
    // when first heard or read; others decode here.
    static AudioDecodeResult Decode(const std::filesystem::path& path, std::string name);

    // The same on a worker thread; poll the job from the main thread.
    static std::unique_ptr<AudioDecodeJob> DecodeAsync(std::vector<std::uint8_t> bytes, std::string name);
    static std::unique_ptr<AudioDecodeJob> DecodeAsync(std::filesystem::path path, std::string name);
};

}  // namespace engine
