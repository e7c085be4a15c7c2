#pragma once
// Walks the frame headers of an MP3 (layer III) without decoding it: where
// the audio starts and ends and how many frames it holds, so that a file
// without a length header still streams with its exact length. Tags at
// either end are stepped over; the walk stops cleanly at junk, at a change
// of shape, or at a last frame cut short.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace engine {

struct Mp3Frames {
    // Fills out with the bytes at offset and answers how many it got.
    using Read = std::function<std::size_t(std::uint64_t offset, std::span<std::uint8_t> out)>;

    std::uint64_t begin = 0;  // the first frame
    std::uint64_t end = 0;    // just past the last whole frame
    std::uint64_t frames = 0;
    int samplesPerFrame = 0;
    int sampleRate = 0;
    int channels = 0;
    // The first frame is a length header (Xing, Info or VBRI) and not counted.
    bool hasLengthHeader = false;
    std::array<std::uint8_t, 4> firstHeader{};

    // Samples of silence the common encoder puts before the audio, and the
    // decoder's own lag after which its output starts.
    static constexpr int usualEncoderDelay = 576;
    static constexpr int decoderDelay = 529;

    // Nothing when the bytes do not start (after an ID3v2 tag) with two
    // layer III frames in a row.
    static std::optional<Mp3Frames> Scan(const Read& read, std::uint64_t size);
    static std::optional<Mp3Frames> Scan(std::span<const std::uint8_t> bytes);

    // A length header of this stream's shape stating its frame count and the
    // usual encoder delay, to go before its frames: the decoder then knows the
    // exact length up front and drops the lead-in as a stated header has it.
    std::vector<std::uint8_t> LengthHeader() const;
};

}  // namespace engine
