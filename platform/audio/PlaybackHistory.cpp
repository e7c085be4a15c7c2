#include "platform/audio/PlaybackHistory.h"

#include <cmath>

namespace engine {

void PlaybackHistory::Reset(std::int64_t outFrame, double position) {
    count = 0;
    Push({outFrame, 0, position, position, 0.0, 0.0, false});
}

const PlaybackStretch& PlaybackHistory::FromNewest(int index) const {
    return stretches[static_cast<std::size_t>((next - 1 - index + 2 * capacity) % capacity)];
}

HeardPosition PlaybackHistory::AtEarlier(std::int64_t heardFrame) const {
    if (count == 0) {
        return {};
    }
    // From the newest back, stepping the index rather than working it out.
    int at = next;
    for (int i = 0; i < count; ++i) {
        at = at == 0 ? capacity - 1 : at - 1;
        const PlaybackStretch& s = stretches[static_cast<std::size_t>(at)];
        if (s.outStart > heardFrame) {
            continue;
        }
        const std::int64_t into = heardFrame - s.outStart;
        if (into >= s.outCount) {
            return {s.positionEnd, s.ends};
        }
        double position = s.positionStart + static_cast<double>(into) * s.step;
        if (s.loopLength > 0.0 && position >= s.loopLength) {
            position -= s.loopLength * std::floor(position / s.loopLength);
        }
        return {position, false};
    }
    // Older than anything kept: the oldest known position is the best answer.
    return {FromNewest(count - 1).positionStart, false};
}

}  // namespace engine
