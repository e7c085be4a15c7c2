/*
 * Exercises a clip's sample store without a mixer or device: the shape checks in Create, the
 * copies in and out at a frame offset, the conversion to 16 bits, and unloading. Samples go in as
 * floats and come back from 16-bit levels, so values read back are compared within 1e-4, which is
 * a little over three steps of 1/32767.
 */
#include "AudioTestSupport.h"

#include "platform/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine::test {
namespace {

TEST(AudioClip, LengthIsFramesOverFrequency) {
    const auto clip = AudioClip::Create("tone", 66150, 2, 44100);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->samples(), 66150);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 44100);
    EXPECT_EQ(clip->length(), 1.5);
    EXPECT_EQ(clip->name(), "tone");
    EXPECT_EQ(clip->loadState(), AudioDataLoadState::Loaded);
}

TEST(AudioClip, RejectsShapesOutOfRange) {
    Log::SetConsole(false);
    struct Case {
        int frames, channels, frequency;
    };
    // The last row has a frame count, a channel count and a rate that each fit an int, but
    // 2147483647 frames of 8 channels come to about 17 billion samples, which does not.
    for (const Case c : {Case{-1, 1, 48000}, Case{10, 0, 48000}, Case{10, 9, 48000}, Case{10, 1, 999},
                         Case{10, 1, 400000}, Case{0x7fffffff, 8, 48000}}) {
        EXPECT_EQ(AudioClip::Create("bad", c.frames, c.channels, c.frequency), nullptr)
            << c.frames << " " << c.channels << " " << c.frequency;
    }
    Log::Reset();
}

TEST(AudioClip, SetDataAndGetDataWrapRoundTheEnd) {
    const auto clip = AudioClip::Create("wrap", 4, 1, 48000);
    const std::vector<float> values{0.5f, -0.5f};
    // Starting at frame 3 of 4, the first value lands in frame 3 and the second in frame 0.
    // Reading from 3 then visits frames 3, 0, 1, 2.
    ASSERT_TRUE(clip->SetData(values, 3));
    std::vector<float> out(4);
    ASSERT_TRUE(clip->GetData(out, 3));
    EXPECT_NEAR(out[0], 0.5f, 1e-4);
    EXPECT_NEAR(out[1], -0.5f, 1e-4);  // frame 0, written past the end
    EXPECT_NEAR(out[2], 0.0f, 1e-4);
    EXPECT_NEAR(out[3], 0.0f, 1e-4);
}

TEST(AudioClip, DataCallsRejectBadOffsetsAndShapes) {
    const auto clip = AudioClip::Create("stereo", 4, 2, 48000);
    std::vector<float> out(4);
    EXPECT_FALSE(clip->GetData(out, 4));
    EXPECT_FALSE(clip->GetData(out, -1));
    // Three floats are one and a half stereo frames, and a buffer must hold whole frames.
    std::vector<float> odd(3);
    EXPECT_FALSE(clip->GetData(odd, 0));
    EXPECT_FALSE(clip->SetData(odd, 0));
}

TEST(AudioClip, SamplesAreClampedTo16Bit) {
    const auto clip = AudioClip::Create("loud", 3, 1, 48000);
    const std::vector<float> values{2.0f, -2.0f, std::nanf("")};
    clip->SetData(values, 0);
    std::vector<float> out(3);
    clip->GetData(out, 0);
    EXPECT_NEAR(out[0], 1.0f, 1e-4);
    EXPECT_NEAR(out[1], -1.0f, 1e-4);
    EXPECT_EQ(out[2], 0.0f);
}

// Every 16-bit level, the halves between them and the ends round as lrint.
TEST(AudioClip, SamplesRoundToTheNearest16BitLevelHalvesToEven) {
    // The last level is 32766, so the largest input is 32766.75, which still rounds to 32767 and
    // fits 16 bits.
    for (int level = -32767; level < 32767; ++level) {
        for (const float offset : {0.0f, 0.25f, 0.5f, 0.75f}) {
            const float value = (static_cast<float>(level) + offset) / 32767.0f;
            ASSERT_EQ(FloatToPcm16(value), static_cast<std::int16_t>(std::lrint(value * 32767.0f))) << value;
        }
    }
    EXPECT_EQ(FloatToPcm16(1.0f), 32767);
    EXPECT_EQ(FloatToPcm16(-1.0f), -32767);
    EXPECT_EQ(FloatToPcm16(-0.0f), 0);
}

TEST(AudioClip, ClipMadeInCodeCannotReloadAfterUnload) {
    Log::SetConsole(false);
    const auto clip = AudioClip::Create("code", 8, 1, 48000);
    EXPECT_TRUE(clip->UnloadAudioData());
    EXPECT_EQ(clip->loadState(), AudioDataLoadState::Unloaded);
    std::vector<float> out(1);
    EXPECT_FALSE(clip->GetData(out, 0));
    // Nothing stands behind this clip to decode again, so the samples are gone for good once
    // unloaded.
    EXPECT_FALSE(clip->LoadAudioData());
    EXPECT_EQ(clip->samples(), 8);  // the shape survives
    Log::Reset();
}

}  // namespace
}  // namespace engine::test
