#include "platform/audio/TruncatedAudio.h"

#include <cstring>

namespace engine {

namespace {

constexpr std::size_t oggHeaderBytes = 27;
constexpr std::uint8_t oggEndOfStream = 0x04;

std::uint32_t ReadLe32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool StartsWith(std::span<const std::uint8_t> bytes, std::size_t at, const char* magic) {
    const std::size_t n = std::strlen(magic);
    return bytes.size() >= at + n && std::memcmp(bytes.data() + at, magic, n) == 0;
}

// The RIFF size covers the whole file; 0 and all-ones are what streaming
// writers leave behind, not a cut.
bool RiffIsCut(std::span<const std::uint8_t> head, std::uint64_t totalBytes) {
    const std::uint32_t declared = ReadLe32(head.data() + 4);
    if (declared == 0 || declared == 0xFFFFFFFFu) {
        return false;
    }
    // A pad byte may be missing at the very end.
    return std::uint64_t{declared} + 8 > totalBytes + 1;
}

// Length of the OGG page starting at at, or 0 when its header does not fit.
std::size_t OggPageLength(std::span<const std::uint8_t> tail, std::size_t at) {
    if (at + oggHeaderBytes > tail.size()) {
        return 0;
    }
    const std::size_t segments = tail[at + 26];
    if (at + oggHeaderBytes + segments > tail.size()) {
        return 0;
    }
    std::size_t length = oggHeaderBytes + segments;
    for (std::size_t i = 0; i < segments; ++i) {
        length += tail[at + oggHeaderBytes + i];
    }
    return length;
}

// A whole stream ends on a complete page marked end-of-stream. Data may hold
// the capture pattern by chance, so only a page that ends exactly at the end
// of the file counts.
bool OggIsCut(std::span<const std::uint8_t> tail) {
    for (std::size_t at = tail.size() >= 4 ? tail.size() - 4 + 1 : 0; at-- > 0;) {
        if (!StartsWith(tail, at, "OggS")) {
            continue;
        }
        const std::size_t length = OggPageLength(tail, at);
        if (length != 0 && at + length == tail.size()) {
            return (tail[at + 5] & oggEndOfStream) == 0;
        }
    }
    return true;
}

}  // namespace

bool TruncatedAudio::Check(std::span<const std::uint8_t> head, std::span<const std::uint8_t> tail,
                           std::uint64_t totalBytes) {
    if (StartsWith(head, 0, "RIFF") && StartsWith(head, 8, "WAVE")) {
        return RiffIsCut(head, totalBytes);
    }
    if (StartsWith(head, 0, "OggS")) {
        return OggIsCut(tail);
    }
    return false;
}

bool TruncatedAudio::NeedsTail(std::span<const std::uint8_t> head) { return StartsWith(head, 0, "OggS"); }

}  // namespace engine
