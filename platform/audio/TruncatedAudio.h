#pragma once
// Spots files that were cut short (an interrupted download, a partial copy)
// from their first and last bytes, before the decoder sees them: libsndfile
// quietly decodes what is left of a cut WAV, and a cut OGG makes it fail on a
// path that leaks.
#include <cstddef>
#include <cstdint>
#include <span>

namespace engine {

struct TruncatedAudio {
    // The last bytes worth reading: an OGG page is at most this long.
    static constexpr std::size_t tailBytes = 65307;

    // head: the first bytes of the file (12 or more), tail: its last bytes
    // (up to tailBytes), totalBytes: its size.
    static bool Check(std::span<const std::uint8_t> head, std::span<const std::uint8_t> tail,
                      std::uint64_t totalBytes);
    // Whether Check reads the tail for a file with this head: only an OGG
    // stream is judged by its end, so the others need not read it.
    static bool NeedsTail(std::span<const std::uint8_t> head);
};

}  // namespace engine
