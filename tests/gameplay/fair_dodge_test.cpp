// Every built-in Easy and Medium level, as the game lays it, gives the ball
// time to get past each obstacle: the ball eases after the finger, so a way
// out of an obstacle's lane or across it asks the fair dodge timing of the
// tuning, and that timing eases as the ball does.
#include "gameplay/PlayerController.h"
#include "gameplay/PlayerMoveController.h"
#include "level/LevelManager.h"
#include "level/LevelMaths.h"
#include "tests/gameplay/ScriptedPlay.h"
#include "tests/level/dodge_check.h"
#include "tests/support/HeadlessGameTest.h"

#include <fmt/format.h>

#include <string>

namespace {

using scripted_play::BuiltInTracks;
using scripted_play::Track;

class FairDodgeTest : public HeadlessGameTest {};

TEST_F(FairDodgeTest, EasyAndMediumLevelsAskNoDodgeSoonerThanTheBallCanMakeIt) {
    const GameplayConfigs::DodgeTiming& timing = LevelMaths::configs.fairDodge;
    int loaded = 0;
    std::string tooSoon;
    for (const Track& track : BuiltInTracks) {
        if (track.mode != LevelMode::Easy && track.mode != LevelMode::Medium) continue;
        if (loaded++ > 0) {
            TearDown();
            SetUp();
        }
        LoadStageToReady(track.stage, track.mode);
        PlayerController* player = PlayerController::Current();
        ASSERT_TRUE(player != nullptr && player->moveController.Get() != nullptr);
        // The timing's ease is the ball's own.
        EXPECT_FLOAT_EQ(timing.followSeconds, 1.0f / player->moveController.Get()->smoothX);
        EXPECT_TRUE(timing.HoldsIn(track.mode));
        const std::vector<Dodge> dodges = DodgesPastObstacles(*LevelManager::GetLevelMap());
        EXPECT_FALSE(dodges.empty()) << track.stage << ": still asks dodges";
        for (const Dodge& dodge : dodges) {
            const float needed = timing.SecondsFor(dodge.lanes);
            if (dodge.seconds + 1e-4f >= needed) continue;
            tooSoon += fmt::format("\n  {} {} note {} ({:.2f} s): {} lane(s) past an obstacle in {:.0f} ms",
                                   track.stage, ToString(track.mode), dodge.note, dodge.atTime, dodge.lanes,
                                   dodge.seconds * 1000.0f);
            tooSoon += fmt::format(", needs {:.0f}", needed * 1000.0f);
        }
    }
    EXPECT_TRUE(tooSoon.empty()) << "dodges asked sooner than the ball can make them:" << tooSoon;
}

}  // namespace
