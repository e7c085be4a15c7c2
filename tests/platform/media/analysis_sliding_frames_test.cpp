/*
 * Feeds a known signal to SlidingFrames in blocks of various sizes and compares each frame with
 * one cut directly from the whole signal. Frames are drained after every block and once more after
 * End, which releases those reaching past the last sample.
 */
#include "platform/media/SlidingFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace engine {
namespace {

constexpr int FrameSize = 64;
constexpr int Hop = 16;

struct StreamCase {
    std::size_t block;  // samples a read hands in
    int phase;
};

class SlidingFramesTest : public testing::TestWithParam<StreamCase> {};

// However the signal arrives, frame i holds the samples centred on
// phase + i * hop, zero outside the signal, up to the last sample's frame.
TEST_P(SlidingFramesTest, CutsTheFramesOfTheWholeSignal) {
    const StreamCase c = GetParam();
    std::vector<float> signal(1000);
    // Counting from 1 keeps real samples apart from the zero padding.
    for (std::size_t i = 0; i < signal.size(); ++i) signal[i] = static_cast<float>(i + 1);
    SlidingFrames frames(FrameSize, Hop, c.phase);
    std::vector<std::vector<float>> cut;
    const auto drain = [&] {
        while (const auto frame = frames.Next()) cut.emplace_back(frame->begin(), frame->end());
    };
    for (std::size_t at = 0; at < signal.size(); at += c.block) {
        frames.Add(std::span(signal).subspan(at, std::min(c.block, signal.size() - at)));
        drain();
    }
    frames.End();
    drain();

    // The last frame is the last one centred inside the signal: with phase 0, 999 / 16 gives index
    // 62, so 63 frames.
    const auto last = static_cast<std::size_t>((static_cast<int>(signal.size()) - 1 - c.phase) / Hop);
    ASSERT_EQ(cut.size(), last + 1);
    for (std::size_t i = 0; i < cut.size(); ++i) {
        // Signed, because frame 0 with phase 0 begins at -32 and its first half is padding.
        const long begin = c.phase + static_cast<long>(i) * Hop - FrameSize / 2;
        for (long k = 0; k < FrameSize; ++k) {
            const long at = begin + k;
            const float expected = at >= 0 && at < static_cast<long>(signal.size()) ? signal[static_cast<std::size_t>(at)] : 0.0f;
            ASSERT_EQ(cut[i][static_cast<std::size_t>(k)], expected) << "frame " << i << " sample " << k;
        }
    }
}

// Covers single samples, blocks that don't divide the hop, a whole frame, the highest phase below
// the hop, and one block longer than the signal.
INSTANTIATE_TEST_SUITE_P(Blocks, SlidingFramesTest,
                         testing::Values(StreamCase{1, 0}, StreamCase{7, 5}, StreamCase{64, 0}, StreamCase{100, 15},
                                         StreamCase{4096, 3}));

}  // namespace
}  // namespace engine
