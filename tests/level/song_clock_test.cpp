// The song clock held to the music heard: a drift is taken out gently, a
// hitch is followed at once, and the clock never runs backwards.
#include "level/SongClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>

namespace {

constexpr double Frame = 1.0 / 60.0;

struct StepCase {
    const char* what;
    double clock;
    double heard;  // at the end of the frame
    double expected;
};

void PrintTo(const StepCase& c, std::ostream* out) { *out << c.what; }

class SongClockStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(SongClockStep, OneFrame) {
    const StepCase& c = GetParam();
    EXPECT_NEAR(SongClock::Next(c.clock, Frame, c.heard), c.expected, 1e-9) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SongClockStep,
    ::testing::Values(
        StepCase{"in step", 10.0, 10.0 + Frame, 10.0 + Frame},
        StepCase{"a hair apart is set", 10.0, 10.0 + Frame + 0.0008, 10.0 + Frame + 0.0008},
        // 30 ms behind: a sixteenth-second time constant takes out 16 / 60 of it.
        StepCase{"behind, caught up gently", 10.0, 10.0 + Frame + 0.03, 10.0 + Frame + 0.03 * 16.0 * Frame},
        // 60 ms ahead: the share would be 16 ms, the pace limit allows half a frame.
        StepCase{"ahead, held back at most half a frame", 10.0, 10.0 + Frame - 0.06, 10.0 + 0.5 * Frame},
        StepCase{"a hitch of the music is followed", 10.0, 10.4, 10.4},
        StepCase{"stalled music holds the clock", 10.0, 9.7, 10.0}));

// Simulates a song of frames against music heard at another pace, with the
// jitter of a device that reports in whole buffers.
double WorstDrift(double pace, double frameTime, double seconds) {
    double clock = 0.0;
    double music = 0.0;
    double worst = 0.0;
    std::uint32_t noise = 12345u;
    for (double t = 0.0; t < seconds; t += frameTime) {
        music += frameTime * pace;
        noise = noise * 1664525u + 1013904223u;
        const double jitter = (static_cast<double>(noise >> 8) / 16777216.0 - 0.5) * 0.004;
        const double before = clock;
        clock = SongClock::Next(clock, frameTime, music + jitter);
        EXPECT_GE(clock, before) << "the clock ran backwards";
        if (t > 1.0) worst = std::max(worst, std::abs(clock - music));
    }
    return worst;
}

TEST(SongClockTest, MusicAtAnotherPaceIsFollowedWithinAFewMilliseconds) {
    for (const double pace : {1.016, 0.984, 1.03, 0.97}) {
        for (const double frameTime : {1.0 / 30.0, 1.0 / 60.0, 1.0 / 144.0}) {
            EXPECT_LT(WorstDrift(pace, frameTime, 120.0), 0.01) << "pace " << pace << ", frame " << frameTime;
        }
    }
}

TEST(SongClockTest, NoFrameChangesThePaceByMoreThanHalf) {
    double clock = 0.0;
    double music = 0.09;  // just under a hitch ahead
    for (int frame = 0; frame < 120; ++frame) {
        music += Frame;
        const double next = SongClock::Next(clock, Frame, music);
        EXPECT_LE(next - clock, Frame * 1.5 + 1e-12);
        EXPECT_GE(next - clock, 0.0);
        clock = next;
    }
    EXPECT_NEAR(clock, music, SongClock::settle);
}

}  // namespace
