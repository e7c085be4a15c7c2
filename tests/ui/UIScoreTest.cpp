#include "UiTest.h"

#include "core/GameStatistics.h"
#include "platform/engine/GameObject.h"
#include "ui/UIScore.h"

namespace {
class UIScoreTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        score = engine::GameObject::Create("Score")->AddComponent<UIScore>();
        // A fresh run: the streak starts at 0 (which adds its 1), then the score is cleared.
        GameStatistics::SetPerfectToScale(0);
        GameStatistics::SetScore(0);
    }
    // The bonus the n-th perfect hit in a row adds.
    static int BonusOfHit(int n) {
        for (int hit = 1; hit < n; ++hit) GameStatistics::SetPerfectToScale(hit);
        const int before = GameStatistics::Score();
        GameStatistics::SetPerfectToScale(n);
        return GameStatistics::Score() - before;
    }
    UIScore* score = nullptr;
};

TEST_F(UIScoreTest, StreakBonusFollowsTheMultiplierTable) {
    struct Case {
        int hit, bonus;
    };
    const Case cases[] = {{1, 1},  {4, 1},  {5, 2},   {12, 2},  {13, 4},  {28, 4},
                          {29, 8}, {60, 8}, {61, 16}, {125, 32}, {300, 32}};
    for (const Case& c : cases) {
        GameStatistics::SetPerfectToScale(0);
        EXPECT_EQ(BonusOfHit(c.hit), c.bonus) << "hit " << c.hit;
    }
}

TEST_F(UIScoreTest, TenPerfectHitsAddSixteen) {
    for (int hit = 1; hit <= 10; ++hit) GameStatistics::SetPerfectToScale(hit);
    EXPECT_EQ(GameStatistics::Score(), 16);
    EXPECT_EQ(score->scoreText, "16");
    EXPECT_EQ(score->scaleScoreText, "2");
}

TEST_F(UIScoreTest, BreakingAStreakAddsOne) {
    GameStatistics::SetPerfectToScale(1);
    GameStatistics::SetPerfectToScale(2);
    const int before = GameStatistics::Score();
    GameStatistics::SetPerfectToScale(0);
    EXPECT_EQ(GameStatistics::Score(), before + 1);
    EXPECT_EQ(score->scaleScoreFill, 0.0f);
}

TEST_F(UIScoreTest, MultiplierClampsToTheTable) {
    EXPECT_EQ(score->Multiplier(-3), 1);
    EXPECT_EQ(score->Multiplier(3), 8);
    EXPECT_EQ(score->Multiplier(9), 32);
}

TEST_F(UIScoreTest, BestComboFollowsThePerfectStreak) {
    GameStatistics::Combo = 2;
    for (int perfect = 1; perfect <= 3; ++perfect) GameStatistics::SetPerfect(perfect);
    EXPECT_EQ(GameStatistics::Combo, 3);
    EXPECT_EQ(score->comboText, "3");
    GameStatistics::SetPerfect(0);
    GameStatistics::SetPerfect(1);
    EXPECT_EQ(score->combo, 1);
    EXPECT_EQ(GameStatistics::Combo, 3);
}
}  // namespace
