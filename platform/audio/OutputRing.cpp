/*
 * Keeps recent stereo output in two rings, where output frame f lives in slot f % capacity.
 * Writing moves the end mark on and clears whatever was skipped, and reading relies on that mark
 * to tell kept frames from overwritten ones.
 */
#include "platform/audio/OutputRing.h"

#include <algorithm>

namespace engine {

// The history is made on the first write: most sources never play.
OutputRing::OutputRing() = default;

void OutputRing::Silence(std::int64_t from, std::int64_t to) {
    // A gap longer than the ring needs each slot cleared just once, so 20000 skipped frames clear
    // only the last 16384.
    for (std::int64_t frame = std::max(from, to - capacity); frame < to; ++frame) {
        const auto at = static_cast<std::size_t>(frame % capacity);
        channels[0][at] = 0.0f;
        channels[1][at] = 0.0f;
    }
}

void OutputRing::Write(const float* stereo, int frames, std::int64_t outStart) {
    if (channels[0].empty()) {
        for (auto& channel : channels) channel.assign(capacity, 0.0f);
    }
    if (outStart < written) {
        Silence(0, capacity);
    } else {
        Silence(written, outStart);
    }
    for (int k = 0; k < frames; ++k) {
        const auto at = static_cast<std::size_t>((outStart + k) % capacity);
        channels[0][at] = stereo[2 * k];
        channels[1][at] = stereo[2 * k + 1];
    }
    written = outStart + frames;
}

void OutputRing::Read(std::span<float> out, int channel, std::int64_t endFrame) const {
    const auto& samples = channels[static_cast<std::size_t>(std::clamp(channel, 0, 1))];
    if (samples.empty()) {
        std::fill(out.begin(), out.end(), 0.0f);
        return;
    }
    // A request past the newest frame gets the newest samples, not trailing zeros.
    const std::int64_t end = std::min(endFrame, written);
    const std::int64_t oldestKept = std::max<std::int64_t>(0, written - capacity);
    const auto size = static_cast<std::int64_t>(out.size());
    for (std::int64_t i = 0; i < size; ++i) {
        // Frames before the start come out negative and read as zero: 4 samples ending at frame 2
        // give two zeros, then frames 0 and 1.
        const std::int64_t frame = end - size + i;
        out[static_cast<std::size_t>(i)] =
            frame >= oldestKept && frame < end ? samples[static_cast<std::size_t>(frame % capacity)] : 0.0f;
    }
}

}  // namespace engine
