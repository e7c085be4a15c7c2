/*
 * Tests the frame rate counter and the labels that show its figures. Count takes a frame's length
 * and the current time: the lengths fill a buffer that gives the highest, lowest and average rate,
 * while the time closes the periods over which the current rate is counted. The display reads the
 * counter on the same object and turns the figures into coloured two-digit text.
 */
#include "DevtoolsTest.h"

#include "devtools/FPSCounter.h"
#include "devtools/FPSDisplay.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"

namespace {

class FrameRateTest : public DevtoolsTest {
protected:
    FPSCounter& Counter() { return *engine::GameObject::Create("FPS")->AddComponent<FPSCounter>(); }
};

TEST_F(FrameRateTest, TheBufferGivesHighestAverageAndLowest) {
    FPSCounter& counter = Counter();
    counter.frameRange = 4;
    // Frame times whose rates are whole numbers in binary.
    for (float dt : {1.0f / 64.0f, 1.0f / 32.0f, 1.0f / 64.0f, 1.0f / 16.0f}) counter.Count(dt, 0.0f);
    EXPECT_EQ(counter.HighestFPS, 64);
    EXPECT_EQ(counter.LowestFPS, 16);
    // The sum is 176, so the average is 44.
    EXPECT_EQ(counter.AverageFPS, (64 + 32 + 64 + 16) / 4);
}

// A frame of no length has no rate; it must not divide by zero or fill the buffer with garbage.
TEST_F(FrameRateTest, AZeroFrameTimeIsNotCounted) {
    FPSCounter& counter = Counter();
    counter.frameRange = 2;
    counter.Count(1.0f / 32.0f, 0.0f);
    counter.Count(0.0f, 0.0f);
    counter.Count(1.0f / 32.0f, 0.0f);
    EXPECT_EQ(counter.HighestFPS, 32);
    // A counted zero would pull the lowest rate away from 32 or distort the highest.
    EXPECT_EQ(counter.LowestFPS, 32);
}

TEST_F(FrameRateTest, TheCurrentRateCountsFramesOverHalfASecond) {
    FPSCounter& counter = Counter();
    // Works back from the end of the counter's running period to its start, so the test does not
    // depend on the clock.
    const float start = counter.m_FpsNextPeriod - FPSCounter::period;
    // 25 frames of 0.02 s fill the half second, which makes 50 per second. The extra 0.001 carries
    // the last frame past the period's end despite rounding.
    for (int i = 1; i <= 25; ++i) counter.Count(0.02f, start + 0.02f * static_cast<float>(i) + 0.001f);
    EXPECT_EQ(counter.CurentFPS, 50);
}

TEST_F(FrameRateTest, LabelsShowTwoDigitsInTheirBandsColour) {
    engine::GameObject* object = engine::GameObject::Create("FPS");
    auto* counter = object->AddComponent<FPSCounter>();
    auto* display = object->AddComponent<FPSDisplay>();
    const glm::vec4 good{0, 1, 0, 1}, poor{1, 0, 0, 1};
    // The bands run from the highest limit down: 250 reaches 50 and is good, while about 7 only
    // reaches 0 and is poor.
    display->coloring = {{good, 50}, {poor, 0}};
    display->highestFPSLabel = engine::GameObject::Create("High")->AddComponent<engine::Text>();
    display->lowestFPSLabel = engine::GameObject::Create("Low")->AddComponent<engine::Text>();
    RunFrames(1);
    // The frame run next adds its own 60.
    counter->frameRange = 3;
    counter->Count(1.0f / 250.0f, 0.0f);
    counter->Count(1.0f / 7.0f, 0.0f);
    RunFrames(1);
    // The highest rate is 250, but two digits can show no more than 99.
    EXPECT_EQ(display->highestFPSLabel->text, "99");
    EXPECT_EQ(display->highestFPSLabel->color, good);
    EXPECT_EQ(display->lowestFPSLabel->color, poor);
    EXPECT_EQ(FPSDisplay::Text(7), "07");
    // Negative rates are shown as zero.
    EXPECT_EQ(FPSDisplay::Text(-3), "00");
}

}  // namespace
