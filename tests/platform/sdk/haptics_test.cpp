/*
 * Checks that haptic requests go to the current sink and that the pattern table is sound. Without
 * an installed sink a recorder takes the requests, keeping and logging the name of each;
 * installing one replaces it, and recorder() is then null. Sink and log are shared static state,
 * so the fixture resets both around each test.
 */
#include "platform/engine/Log.h"
#include "platform/sdk/Haptics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

class HapticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Haptics::Reset();
        Log::SetConsole(false);
        Log::AddSink([this](LogLevel, std::string_view line) { lines.emplace_back(line); });
    }
    // The log sink holds a pointer to this fixture, so it has to be removed before the fixture is
    // destroyed.
    void TearDown() override {
        Haptics::Reset();
        Log::Reset();
    }

    std::vector<std::string> lines;
};

TEST_F(HapticsTest, RecorderLogsAndKeepsEveryPattern) {
    const std::pair<HapticType, const char*> cases[] = {
        {HapticType::Selection, "Selection"},       {HapticType::Success, "Success"},
        {HapticType::Warning, "Warning"},           {HapticType::Failure, "Failure"},
        {HapticType::LightImpact, "LightImpact"},   {HapticType::MediumImpact, "MediumImpact"},
        {HapticType::HeavyImpact, "HeavyImpact"},
    };
    std::vector<std::string> expected;
    for (const auto& [type, name] : cases) {
        Haptics::Play(type);
        expected.emplace_back(name);
    }
    // Vibrate has no type, but it lands in the same list as the patterns, in call order.
    Haptics::Vibrate();
    expected.emplace_back("Vibrate");

    ASSERT_NE(Haptics::recorder(), nullptr);
    EXPECT_EQ(Haptics::recorder()->played(), expected);
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lines[i], "[Haptics] " + expected[i]);
    }
}

TEST_F(HapticsTest, AnInstalledSinkReceivesTheRequests) {
    // The sink is handed over to Haptics for good, so it counts into variables of the test, which
    // can still be read once the sink is gone.
    struct Counting : HapticsSink {
        int* plays;
        int* vibrations;
        Counting(int* p, int* v) : plays(p), vibrations(v) {}
        void Play(HapticType) override { ++*plays; }
        void Vibrate() override { ++*vibrations; }
    };
    int plays = 0;
    int vibrations = 0;
    Haptics::SetSink(std::make_unique<Counting>(&plays, &vibrations));
    EXPECT_EQ(Haptics::recorder(), nullptr);
    Haptics::Play(HapticType::HeavyImpact);
    Haptics::Play(HapticType::Selection);
    Haptics::Vibrate();
    EXPECT_EQ(plays, 2);
    EXPECT_EQ(vibrations, 1);

    // A null sink brings the recorder back, and it starts empty: the three requests above went to
    // the other sink alone.
    Haptics::SetSink(nullptr);
    ASSERT_NE(Haptics::recorder(), nullptr);
    EXPECT_TRUE(Haptics::recorder()->played().empty());
}

TEST(HapticsPatterns, StrongerImpactsRumbleHarder) {
    EXPECT_LT(PatternOf(HapticType::LightImpact).strength, PatternOf(HapticType::MediumImpact).strength);
    EXPECT_LT(PatternOf(HapticType::MediumImpact).strength, PatternOf(HapticType::HeavyImpact).strength);
    // Walks the types by number, which relies on them running from 0 without gaps and on
    // HeavyImpact being the last; a type added after it would go unchecked.
    for (int i = 0; i <= static_cast<int>(HapticType::HeavyImpact); ++i) {
        const HapticPattern pattern = PatternOf(static_cast<HapticType>(i));
        EXPECT_GT(pattern.milliseconds, 0u) << pattern.name;
        EXPECT_LE(pattern.strength, 1.0f) << pattern.name;
    }
}

}  // namespace
}  // namespace engine
