/*
 * Buffers incoming samples and cuts overlapping frames from them, addressing everything by
 * absolute sample index. The caller alternates Add with Next until Next gives nothing, then calls
 * End and drains the rest.
 */
#include "platform/media/SlidingFrames.h"

#include <algorithm>

namespace engine {

SlidingFrames::SlidingFrames(int frameSize, int hopSize, int phase)
    : frameSize(frameSize), hopSize(hopSize), phase(phase), frame(static_cast<std::size_t>(frameSize)) {}

void SlidingFrames::Add(std::span<const float> samples) {
    // What no later frame reaches goes first; dropping it in steps of at
    // least a frame keeps the moves rare.
    const std::int64_t needed = Centre(next) - frameSize / 2;
    // With a hop longer than the frame, the next frame may begin past all that is buffered, hence
    // the upper clamp.
    const std::int64_t drop = std::clamp<std::int64_t>(needed - kept, 0, static_cast<std::int64_t>(buffer.size()));
    if (drop >= frameSize) {
        buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(drop));
        kept += drop;
    }
    buffer.insert(buffer.end(), samples.begin(), samples.end());
    added += static_cast<std::int64_t>(samples.size());
}

void SlidingFrames::End() {
    ended = true;
}

std::optional<std::span<const float>> SlidingFrames::Next() {
    const std::int64_t centre = Centre(next);
    const std::int64_t begin = centre - frameSize / 2;
    const std::int64_t end = begin + frameSize;
    // Before End a frame waits for its last sample; afterwards its centre need only lie inside the
    // signal, and the loop fills the rest with zeros.
    const bool complete = ended ? centre < added : end <= added;
    if (!complete) {
        return std::nullopt;
    }
    for (std::int64_t at = begin; at < end; ++at) {
        const bool inside = at >= kept && at < added;
        frame[static_cast<std::size_t>(at - begin)] = inside ? buffer[static_cast<std::size_t>(at - kept)] : 0.0f;
    }
    ++next;
    // The span views the one shared frame, so the next successful call overwrites it.
    return std::span<const float>(frame);
}

}  // namespace engine
