/*
 * Checks the progress bar of the HUD and its three checkpoint markers. The tests mostly act as the
 * game does, by setting values in GameStatistics or raising the level's star event, and then read
 * the bar's text, slider and marker objects. A marker has two objects, a default one that shows
 * its place and a complete one that is active once it is reached. Setting the total process starts
 * a new run, so the fixture does that last.
 */
#include "HudTest.h"

#include "level/LevelManager.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "ui/UIProcess.h"

namespace {
class UIProcessTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        bar = UIProcess::instance();
        // A fatal failure in SetUp keeps the test body from running, so the helpers below do not
        // use a null bar or index past the three markers.
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(bar->checkPointComplete.size(), 3u);
        // A fresh run lays out the default checkpoints and starts at 0.
        GameStatistics::SetTotalProcess(1.0f);
    }
    bool Reached(std::size_t i) const { return bar->checkPointComplete[i]->activeSelf(); }
    bool Marked(std::size_t i) const { return bar->checkPointDefault[i]->activeSelf(); }
    // A marker is placed by its horizontal anchor, so 0.3 means 30% along the bar at whatever
    // width it has.
    float MarkAt(std::size_t i) const { return engine::RectTransform::Of(bar->checkPointDefault[i].Get())->anchorMin().x; }
    UIProcess* bar = nullptr;
};

TEST_F(UIProcessTest, ProgressShowsFlooredPercentAndMovesTheBar) {
    GameStatistics::SetProcess(0.999f);
    EXPECT_EQ(bar->processValue->text, "99%");
    // The text changes at once, but the slider glides to the value and needs time to arrive.
    RunSeconds(0.4);
    EXPECT_NEAR(bar->processSlider->value(), 0.999f, 1e-4f);
    GameStatistics::SetProcess(0.25f);
    EXPECT_EQ(bar->processValue->text, "25%");
}

TEST_F(UIProcessTest, SameValueDoesNotPulseTheNumber) {
    bar->SetProcess(0.5f, 0.25f);
    // Lets the pulse of the first call run out; otherwise it would still be tweening at the check
    // and look like a new one.
    RunSeconds(0.5);
    bar->SetProcess(0.5f, 0.25f);
    EXPECT_FALSE(engine::TweenManager::IsTweening(bar->processValueTransform.Get()));
    bar->SetProcess(0.6f, 0.25f);
    EXPECT_TRUE(engine::TweenManager::IsTweening(bar->processValueTransform.Get()));
}

TEST_F(UIProcessTest, DefaultCheckpointsSitAtThirtySixtyAndTheEnd) {
    EXPECT_FLOAT_EQ(MarkAt(0), 0.3f);
    EXPECT_FLOAT_EQ(MarkAt(1), 0.6f);
    EXPECT_FLOAT_EQ(MarkAt(2), 1.0f);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(Marked(i));
        EXPECT_FALSE(Reached(i));
    }
}

TEST_F(UIProcessTest, StarCountReachesMarkersUpToIt) {
    GameStatistics::SetStars(0);
    EXPECT_FALSE(Reached(0));
    for (int stars = 1; stars <= 3; ++stars) {
        GameStatistics::SetStars(stars);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(Reached(i), static_cast<int>(i) < stars) << stars << " " << i;
        // An index, not a count: three stars give 2, and a new run goes back to -1 for none.
        EXPECT_EQ(UIProcess::currentCheckPoint, stars - 1);
    }
    GameStatistics::SetTotalProcess(1.0f);
    EXPECT_FALSE(Reached(0));
    EXPECT_EQ(UIProcess::currentCheckPoint, -1);
}

TEST_F(UIProcessTest, LevelStarPositionsLayOutTheMarkers) {
    // The first list holds positions along the bar, the second the indexes of stars already
    // collected. Two positions fill two of the three markers.
    LevelManager::OnProcessStarsChanged.Invoke({0.25f, 0.8f}, {});
    EXPECT_FLOAT_EQ(MarkAt(0), 0.25f);
    EXPECT_FLOAT_EQ(MarkAt(1), 0.8f);
    EXPECT_TRUE(Marked(1));
    EXPECT_FALSE(Marked(2)) << "a third marker without a star is hidden";
}

TEST_F(UIProcessTest, CollectedStarsAreMarkedWhenMarkersFollowIndexes) {
    // Markers now follow star indexes and not the count, so index 1 can be reached while index 0
    // is not.
    bar->isUpdateStars = false;
    LevelManager::OnProcessStarsChanged.Invoke({0.2f, 0.5f, 0.9f}, {1});
    EXPECT_FALSE(Reached(0));
    EXPECT_TRUE(Reached(1));
    UIProcess::SetStar(2);
    // 3 and -1 lie outside the markers 0 to 2 and must be ignored.
    UIProcess::SetStar(3);
    UIProcess::SetStar(-1);
    EXPECT_TRUE(Reached(2));
    GameStatistics::SetStars(1);
    EXPECT_FALSE(Reached(0)) << "the star count does not drive them";
}

TEST_F(UIProcessTest, HiddenCheckpointsAreNeverShownNorReached) {
    // Set before the new run, because that is when the markers are laid out and would be shown.
    bar->isShowCheckPoints = false;
    GameStatistics::SetTotalProcess(2.0f);
    GameStatistics::SetStars(2);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(Marked(i));
        EXPECT_FALSE(Reached(i));
    }
}
}  // namespace
