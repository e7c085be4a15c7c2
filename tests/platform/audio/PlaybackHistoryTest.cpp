#include "platform/audio/PlaybackHistory.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace engine::test {
namespace {

// Blocks of 100 output frames, the clip one frame on per output frame,
// pushed until the ring has gone round more than once: every frame still
// kept reads its own stretch, a later one the newest end, and one older than
// anything kept the oldest start.
TEST(PlaybackHistory, ReadsTheStretchOfEachFrameAfterTheRingWrapped) {
    constexpr int blocks = PlaybackHistory::capacity + 10;
    PlaybackHistory history;
    history.Reset(0, 0.0);
    for (int b = 0; b < blocks; ++b) {
        const double start = b * 100.0;
        history.Push({b * 100, 100, start, start + 100.0, 1.0, 0.0, false});
    }
    // The reset's stretch and the first blocks went round the ring.
    const std::int64_t oldest = (blocks - PlaybackHistory::capacity) * 100;
    struct Case {
        std::int64_t frame;
        double position;
    };
    for (const Case c : {Case{blocks * 100 - 1, blocks * 100 - 1.0}, Case{blocks * 100 + 50, blocks * 100.0},
                         Case{oldest + 250, oldest + 250.0}, Case{oldest, static_cast<double>(oldest)},
                         Case{oldest - 1, static_cast<double>(oldest)}, Case{0, static_cast<double>(oldest)}}) {
        const HeardPosition heard = history.At(c.frame);
        EXPECT_EQ(heard.position, c.position) << c.frame;
        EXPECT_FALSE(heard.ended) << c.frame;
    }
}

}  // namespace
}  // namespace engine::test
