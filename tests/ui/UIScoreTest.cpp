/*
 * Checks how the score display reacts to GameStatistics: it adds a streak bonus to the score,
 * shows the multiplier and combo, fills the streak bar and sends words to the toast. The display
 * writes back into the score it shows, because each change of the perfect streak adds the current
 * multiplier. The order of the setters therefore matters, and the tests book hits through one
 * helper that keeps it. Texts, fill and toast are read after some frames where they change with a
 * delay.
 */
#include "HudTest.h"

#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/UIPerfectToast.h"
#include "ui/UIScore.h"

namespace {
class UIScoreTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        score = UIScore::instance();
        ASSERT_NE(score, nullptr);
        // A fresh run: the streak starts at 0 (which adds its 1), then the score is cleared.
        GameStatistics::SetPerfectToScale(0);
        GameStatistics::SetPerfect(0);
        // Has to come last: cleared any earlier, the score would start at 1 and not at 0.
        GameStatistics::SetScore(0);
    }
    // What the running level books for a hit, before the display adds its bonus.
    static void Hit(bool perfect) {
        GameStatistics::SetScore(GameStatistics::Score() + (perfect ? 15 : 5));
        GameStatistics::SetPerfectToScale(perfect ? GameStatistics::PerfectToScale() + 1 : 0);
        GameStatistics::SetPerfect(perfect ? GameStatistics::Perfect() + 1 : 0);
    }
    // The bonus the n-th perfect hit in a row adds.
    static int BonusOfHit(int n) {
        // Climbs through the earlier hits first, because the multiplier grows with the streak. The
        // streak must be 0 beforehand, and only the last step is measured.
        for (int hit = 1; hit < n; ++hit) GameStatistics::SetPerfectToScale(hit);
        const int before = GameStatistics::Score();
        GameStatistics::SetPerfectToScale(n);
        return GameStatistics::Score() - before;
    }
    std::string Shown() const { return score->scoreTxt->text; }
    std::string Multiplier() const { return score->scaleScoreTxt->text; }
    UIScore* score = nullptr;
};

TEST_F(UIScoreTest, TenPerfectsThenTwoNormalHits) {
    for (int hit = 1; hit <= 10; ++hit) {
        Hit(true);
        RunFrames(4);
        // Hit 4 already shows 2 but was itself paid at 1: the new multiplier counts from the next
        // hit on.
        EXPECT_EQ(Multiplier(), hit >= 4 ? "2" : "1") << "hit " << hit;
        EXPECT_EQ(score->comboTxt->text, std::to_string(hit));
    }
    // Ten hits at 15 make 150, the first four bonuses add 1 each and the other six 2 each: 150 + 4
    // + 12.
    EXPECT_EQ(GameStatistics::Score(), 166);
    EXPECT_EQ(Shown(), "166");
    EXPECT_TRUE(score->comboTxt->gameObject().activeSelf());
    Hit(false);
    // 5 for the hit and 1 more, since dropping the streak to 0 is a change and pays the lowest
    // multiplier.
    EXPECT_EQ(Shown(), "172");
    EXPECT_FALSE(score->comboTxt->gameObject().activeSelf());
    Hit(false);
    // Only the 5 is added: the streak was already 0, so nothing changed.
    EXPECT_EQ(Shown(), "177");
    RunFrames(4);
    EXPECT_EQ(Multiplier(), "1");
    EXPECT_EQ(GameStatistics::Combo, 10);
    // The streak bar drains over a second.
    RunSeconds(1.2);
    EXPECT_FLOAT_EQ(score->scaleScoreProcess->fillAmount, 0.0f);
}

TEST_F(UIScoreTest, StreakBonusFollowsTheMultiplierTable) {
    struct Case {
        int hit, bonus;
    };
    // The bands start at hits 1, 5, 13, 29 and 61, each twice as long as the one before. Most rows
    // sit on the two sides of a border.
    const Case cases[] = {{1, 1},  {4, 1},  {5, 2},   {12, 2},  {13, 4},  {28, 4},
                          {29, 8}, {60, 8}, {61, 16}, {125, 32}, {300, 32}};
    for (const Case& c : cases) {
        GameStatistics::SetPerfectToScale(0);
        EXPECT_EQ(BonusOfHit(c.hit), c.bonus) << "hit " << c.hit;
    }
}

TEST_F(UIScoreTest, TopRankKeepsTheFillFullAndTheMultiplierAt32) {
    // The band of 32 starts at hit 125. Were the doubling to go on, it would end after 128 hits at
    // 252, so hit 253 lies just beyond it.
    for (int hit = 1; hit <= 253; ++hit) GameStatistics::SetPerfectToScale(hit);
    RunSeconds(0.5);
    EXPECT_FLOAT_EQ(score->scaleScoreProcess->fillAmount, 1.0f);
    EXPECT_EQ(Multiplier(), "32");
}

TEST_F(UIScoreTest, MultiplierClampsToTheTable) {
    // The argument is a rank, not a streak: rank 3 gives 8, and ranks outside the table take its
    // first or last entry.
    EXPECT_EQ(score->Multiplier(-3), 1);
    EXPECT_EQ(score->Multiplier(3), 8);
    EXPECT_EQ(score->Multiplier(9), 32);
}

TEST_F(UIScoreTest, BestComboFollowsThePerfectStreak) {
    GameStatistics::Combo = 2;
    for (int perfect = 1; perfect <= 3; ++perfect) GameStatistics::SetPerfect(perfect);
    EXPECT_EQ(GameStatistics::Combo, 3);
    GameStatistics::SetPerfect(0);
    GameStatistics::SetPerfect(1);
    // The running combo starts again after a break, while the best one stays at 3.
    EXPECT_EQ(score->combo, 1);
    EXPECT_EQ(GameStatistics::Combo, 3);
}

TEST_F(UIScoreTest, RankWordAndHighScoreReachTheToast) {
    UIPerfectToast* toast = score->perfectToast.Get();
    ASSERT_NE(toast, nullptr);
    // The fresh run's empty rank-0 word comes first.
    RunSeconds(0.1);
    GameStatistics::SetScore(50);
    RunFrames(2);
    EXPECT_EQ(toast->shownText(), "") << "50 is no high score";
    GameStatistics::SetScore(51);
    RunFrames(2);
    EXPECT_EQ(toast->shownText(), "HIGH SCORE");
    RunSeconds(1.5);
    EXPECT_EQ(toast->shownText(), "") << "the word fades out";
    GameStatistics::SetScore(0);
    // Four perfect hits bring the score to 4 * 15 + 4 = 64, above 50 again, so the high score word
    // would be due a second time. The rank reached on hit 4 supplies GOOD instead.
    for (int hit = 1; hit <= 4; ++hit) Hit(true);
    RunFrames(4);
    EXPECT_EQ(toast->shownText(), "GOOD") << "the high score is handed out once per scene";
}

TEST_F(UIScoreTest, BonusIsAddedWithoutTheFill) {
    // Clears the reference to the fill image. The bonus belongs to the score and must not depend
    // on that image being there.
    score->scaleScoreProcess.Reset();
    GameStatistics::SetPerfectToScale(1);
    EXPECT_EQ(GameStatistics::Score(), 1);
}
}  // namespace
