/*
 * Checks the statistics of a run: the streak of perfect hits and its ranks, the stars, the score
 * and the letter rank. The values are static, and their setters raise events that the fixture
 * collects for the streak and its rank. Each rank step is twice as long as the one before,
 * starting at 4, so ranks are reached at 4, 12, 28, 60, 124 and 252. Setters differ in detail:
 * some skip equal values, some clamp, and one raises its event each time.
 */
#include "core/GameStatistics.h"

#include "tests/support/GameTest.h"

#include <tuple>

namespace {

using Scale = std::tuple<int, int, int, float>;

class GameStatisticsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        scaleSub = GameStatistics::OnPerfectScaleChanged.Add(
            [this](int s, int r, int left, float f) { scales.emplace_back(s, r, left, f); });
        rankSub = GameStatistics::OnPerfectScaleRankChanged.Add([this](int r) { ranks.push_back(r); });
    }
    // Forgets the events raised while a test was being prepared, so the checks see only the last
    // step.
    void Clear() {
        scales.clear();
        ranks.clear();
    }
    std::vector<Scale> scales;
    std::vector<int> ranks;
    // Kept as members because a listener is dropped with its subscription. Declared after the
    // lists, they are destroyed first, so no event can reach a list that is gone.
    engine::Subscription scaleSub, rankSub;
};

TEST_F(GameStatisticsTest, StreakClimbsTheLadder) {
    GameStatistics::SetPerfectToScale(3);
    Clear();
    GameStatistics::SetPerfectToScale(4);
    EXPECT_EQ(ranks, std::vector<int>{1});
    // The hit that completes a step is still reported with the old rank: streak 4, rank 0, nothing
    // left, fraction 1. The rank event already says 1.
    EXPECT_EQ(scales, std::vector<Scale>{Scale(4, 0, 0, 1.0f)});
    Clear();
    GameStatistics::SetPerfectToScale(5);
    EXPECT_TRUE(ranks.empty());
    // The second step runs from 4 to 12. At streak 5 there are 12 - 5 = 7 hits left and (5 - 4) /
    // 8 = 0.125 of it is done.
    EXPECT_EQ(scales, std::vector<Scale>{Scale(5, 1, 7, 0.125f)});
    EXPECT_EQ(GameStatistics::CurrentPerfectRank(), 1);
}

TEST_F(GameStatisticsTest, RanksAreReachedAtTheLadderThresholds) {
    const int thresholds[] = {4, 12, 28, 60, 124, 252};
    int streak = 0;
    for (int rank = 1; rank <= 6; ++rank) {
        while (streak < thresholds[rank - 1] - 1) GameStatistics::SetPerfectToScale(++streak);
        // One hit short of the threshold the rank is still the lower one; the next hit reaches it.
        // For rank 2 these are streaks 11 and 12.
        EXPECT_EQ(GameStatistics::CurrentPerfectRank(), rank - 1) << "streak " << streak;
        GameStatistics::SetPerfectToScale(++streak);
        EXPECT_EQ(GameStatistics::CurrentPerfectRank(), rank) << "streak " << streak;
    }
    Clear();
    GameStatistics::SetPerfectToScale(600);  // past the top: rank stays, remaining goes negative
    EXPECT_EQ(GameStatistics::CurrentPerfectRank(), 6);
    ASSERT_EQ(scales.size(), 1u);
    // The step after rank 6 would be 256 long and end at 252 + 256 = 508. At 600 this gives -92
    // left and a fraction of 348 / 256, about 1.36, as neither value is clamped.
    EXPECT_EQ(std::get<2>(scales[0]), 508 - 600);
    EXPECT_GT(std::get<3>(scales[0]), 1.0f);
}

TEST_F(GameStatisticsTest, NormalHitAfterAStreakReturnsToRankZero) {
    // A streak of 30 lies between 28 and 60, which is rank 3. Dropping to 0 raises a single rank
    // event with 0, not one for each rank passed on the way down.
    for (int s = 1; s <= 30; ++s) GameStatistics::SetPerfectToScale(s);
    Clear();
    GameStatistics::SetPerfectToScale(0);
    EXPECT_EQ(ranks, std::vector<int>{0});
    EXPECT_EQ(scales, std::vector<Scale>{Scale(0, 0, 4, 0.0f)});
    Clear();
    GameStatistics::SetPerfectToScale(-3);  // negative: stored as 0, nothing raised
    EXPECT_EQ(GameStatistics::PerfectToScale(), 0);
    EXPECT_TRUE(scales.empty());
    EXPECT_TRUE(ranks.empty());
}

TEST_F(GameStatisticsTest, StarsAreClampedWhenRaisedAndRead) {
    std::vector<int> heard;
    auto sub = GameStatistics::OnStarsChanged.Add([&](int s) { heard.push_back(s); });
    GameStatistics::SetStars(5);
    EXPECT_EQ(heard, std::vector<int>{3});
    EXPECT_EQ(GameStatistics::Stars(), 3);
}

TEST_F(GameStatisticsTest, PlainSettersSkipEqualValuesButTotalProcessAlwaysRaises) {
    int scoreEvents = 0, totalEvents = 0;
    auto a = GameStatistics::OnScoreChanged.Add([&](int) { ++scoreEvents; });
    auto b = GameStatistics::OnTotalProcessChanged.Add([&](float) { ++totalEvents; });
    GameStatistics::SetScore(10);
    GameStatistics::SetScore(10);
    GameStatistics::SetTotalProcess(1.0f);
    // Equal to the value just set, yet it raises the event again; the repeated score above does
    // not.
    GameStatistics::SetTotalProcess(1.0f);
    EXPECT_EQ(scoreEvents, 1);
    EXPECT_EQ(totalEvents, 2);
}

TEST_F(GameStatisticsTest, RankFromAccuracy) {
    // Each limit appears with the value just below it, such as 95 and 94, so a limit moved by one
    // would fail. The 120 shows that values above 100 keep the top rank.
    const std::pair<int, const char*> table[] = {
        {120, "SSS"}, {100, "SSS"}, {99, "SS"}, {95, "SS"}, {94, "S"}, {90, "S"}, {89, "AAA"}, {85, "AAA"},
        {84, "AA"},   {80, "AA"},   {79, "A"},  {75, "A"},  {74, "B"}, {50, "B"}, {49, "C"},   {25, "C"},
        {24, "--"},   {0, "--"},
    };
    for (const auto& [accuracy, rank] : table) {
        // Accurate is assigned directly, with no setter or event in between, so Rank has to work
        // from the present value at each call.
        GameStatistics::Accurate = accuracy;
        EXPECT_EQ(GameStatistics::Rank(), rank) << accuracy;
    }
}

}  // namespace
