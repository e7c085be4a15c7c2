#pragma once
// Where a source's clip was at each recently mixed output frame, so that the
// position reported to the game is the one being heard, not the one being
// mixed a buffer ahead of it.
#include <array>
#include <cstdint>

namespace engine {

// One block of output during which the clip moved at one speed.
struct PlaybackStretch {
    std::int64_t outStart = 0;  // output frame at which the stretch began
    std::int64_t outCount = 0;
    double positionStart = 0.0;  // clip frames
    double positionEnd = 0.0;
    double step = 0.0;        // clip frames per output frame
    double loopLength = 0.0;  // clip frames of a looping clip, else 0
    bool ends = false;        // the clip ran out where the stretch ends
};

struct HeardPosition {
    double position = 0.0;  // clip frames
    bool ended = false;     // the end of a clip that ran out has been heard
};

class PlaybackHistory {
public:
    static constexpr int capacity = 64;

    // Forgets the past: the clip sits at position from output frame outFrame on.
    void Reset(std::int64_t outFrame, double position);
    // Inline: every mixed block of a playing clip pushes one.
    void Push(const PlaybackStretch& stretch) {
        stretches[static_cast<std::size_t>(next)] = stretch;
        next = next + 1 == capacity ? 0 : next + 1;
        count = count < capacity ? count + 1 : capacity;
    }
    // Inline for the newest stretch heard to its end, what a clip playing
    // with no output delay is asked every frame.
    HeardPosition At(std::int64_t heardFrame) const {
        if (count > 0) {
            const PlaybackStretch& s = stretches[static_cast<std::size_t>(next == 0 ? capacity - 1 : next - 1)];
            if (s.outStart <= heardFrame && heardFrame - s.outStart >= s.outCount) return {s.positionEnd, s.ends};
        }
        return AtEarlier(heardFrame);
    }

private:
    HeardPosition AtEarlier(std::int64_t heardFrame) const;
    const PlaybackStretch& FromNewest(int index) const;

    std::array<PlaybackStretch, capacity> stretches{};
    int next = 0;
    int count = 0;
};

}  // namespace engine
