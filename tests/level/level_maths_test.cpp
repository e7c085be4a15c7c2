/*
 * Checks level arithmetic against small worked tables, and the loading of tuning from JSON. The
 * fixture lends its map to LevelMaths through the static workingMap, and several tests write the
 * static configs, gameConfig or perfectPercent before calling the function under test, so that
 * preparation has to come first. The tuning tests pass text or a file through
 * GameplayConfigs::FromJson or FromFile, which give back a configuration or fill in an error text.
 * LoadConfigs puts such a file into the shared statics, so the test that uses it resets them.
 */
#include "core/GameConfig.h"
#include "core/GameCoreManager.h"
#include "level/GameUtilities.h"
#include "level/GameplayConfigs.h"
#include "level/LevelMap.h"
#include "level/LevelMaths.h"
#include "level/TuningCurve.h"
#include "tests/level/level_songs.h"
#include "tests/support/GameTest.h"

#include <glm/geometric.hpp>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>

// The map is a member, so the address lent to LevelMaths stays good for the whole test body, and a
// test can change speed or segments in place.
class LevelMathsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Speed 10 keeps the sums easy: one second of song covers 10 units of road.
        map.speed = 10.0f;
        LevelMaths::workingMap = &map;
    }
    LevelMap map;
};

// A lane's x is its number less 2, so lane 0 lies at -2 and lane 4 at 2.
TEST_F(LevelMathsTest, LanesLieOneUnitApartAroundTheMiddle) {
    const float expected[] = {-2.0f, -1.0f, 0.0f, 1.0f, 2.0f};
    for (int lane = 0; lane < 5; ++lane) EXPECT_FLOAT_EQ(LevelMaths::GetLocalPositionX(lane), expected[lane]) << lane;
}

// At speed 10, second t lies at z = 10 + 10t: 2.5 s gives 35, and (35 - 10) / 10 leads back to
// 2.5.
TEST_F(LevelMathsTest, SongTimeAndRoadPositionConvertBothWays) {
    const struct { float time; float z; } cases[] = {{0.0f, 10.0f}, {1.0f, 20.0f}, {2.5f, 35.0f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(LevelMaths::GetPositionAttime(c.time).z, c.z);
        EXPECT_FLOAT_EQ(LevelMaths::GetAttimeByPositionZ(c.z), c.time);
    }
    // Without speed the way back would divide by zero; time 0 is expected instead of an infinity.
    map.speed = 0.0f;
    EXPECT_EQ(LevelMaths::GetAttimeByPositionZ(30.0f), 0.0f);
}

// Lengths 2, 10 and 20 give three quarters of themselves. Length 1 would give 0.75 but is held up
// at 1.5.
TEST_F(LevelMathsTest, TileHeightStepsFollowTheFloorAndTheCap) {
    const struct { float length; float height; } cases[] = {{1.0f, 1.5f}, {2.0f, 1.5f}, {10.0f, 7.5f}, {20.0f, 15.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(LevelMaths::CalculateTileHeight(c.length), c.height) << c.length;
}

// With crossed bounds 3 and 1, the value 5 is first cut to 1 and then raised to 3, so the order of
// the two steps shows in the result.
TEST_F(LevelMathsTest, ClampLetsTheLowerBoundWinWhenBoundsCross) {
    EXPECT_EQ(LevelMaths::Clamp(5.0f, 3.0f, 1.0f), 3.0f);
    EXPECT_EQ(LevelMaths::Clamp(-1, 0, 4), 0);
    // Halves go to the even neighbour: 2.5 becomes 2 while 3.5 becomes 4. Rounding halves upward
    // would give 3 for the first.
    EXPECT_EQ(LevelMaths::RoundToInt(2.5f), 2);
    EXPECT_EQ(LevelMaths::RoundToInt(3.5f), 4);
    EXPECT_EQ(LevelMaths::RoundToInt(-0.5f), 0);
}

// The cap is half the z distance and the floor starts at 2.5. A higher target lifts the floor by
// the rise, 2.5 + 2 = 4.5 in the last row; a lower one takes the drop off the result, 10 - 3 = 7
// in the third.
TEST_F(LevelMathsTest, JumpHeightTable) {
    const struct { glm::vec3 a, b; float h; } cases[] = {
        {{0, 0, 0}, {0, 0, 8}, 4.0f},      // clamp(8, 2.5, 4)
        {{0, 0, 0}, {0, 0, 2}, 2.5f},      // the floor wins over the cap 1
        {{0, 3, 0}, {0, 0, 20}, 7.0f},     // cap 10, less the drop of 3
        {{0, 0, 0}, {0, 2, 12}, 6.0f},     // cap 6 above the floor 4.5
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(LevelMaths::CalculateJumpHeight(c.a, c.b), c.h, 1e-4f);
    }
}

// Height is measured from the start, not from the target. For the first row constant gravity works
// out at -50 with an upward speed of 20: the rise stops after 0.4 s, 4 units up, and the ball is
// down again at 0.8 s.
TEST_F(LevelMathsTest, LaunchDataPeaksAtTheHeightAndLandsOnTheTarget) {
    const struct { glm::vec3 start, target; float height, duration; } cases[] = {
        {{0, 0, 10}, {0, 0, 18}, 4.0f, 0.8f},
        {{-2, 1, 0}, {1, 0, 6}, 2.5f, 0.5f},
        {{0, 0, 0}, {0, 2, 6}, 3.0f, 0.6f},
    };
    for (const auto& c : cases) {
        const JumpData jump = GameUtilities::CalculateLaunchData(c.start, c.target, c.height, c.duration);
        // Jump positions are offsets from the take-off point, so the start has to be added before
        // comparing with the target.
        const glm::vec3 landing = c.start + GameUtilities::GetJumpPositionAttime(jump, c.duration, c.duration);
        EXPECT_NEAR(glm::distance(landing, c.target), 0.0f, 1e-3f);
        // The top is where the upward speed has been used up, v + g * t = 0. Gravity is negative,
        // hence the minus sign.
        const float apexTime = -jump.initialVelocity.y / jump.gravity;
        const float apex = c.start.y + GameUtilities::GetJumpPositionAttime(jump, apexTime, c.duration).y;
        EXPECT_NEAR(apex - c.start.y, c.height, 1e-3f);
        EXPECT_LT(jump.gravity, 0.0f);
    }
    // A jump that takes no time has no finite gravity; the result must be 0 and not a division by
    // zero.
    EXPECT_EQ(GameUtilities::CalculateLaunchData({0, 0, 0}, {0, 0, 1}, 1.0f, 0.0f).gravity, 0.0f);
}

// The height is added to the straight line between the ends: halfway from y 0 to y 2 is 1, plus 3
// makes 4, while z stays on the line at 5.
TEST_F(LevelMathsTest, ParabolaRisesByTheHeightAtItsMiddle) {
    const glm::vec3 mid = GameUtilities::Parabola(glm::vec3(0, 0, 0), glm::vec3(0, 2, 10), 3.0f, 0.5f);
    EXPECT_FLOAT_EQ(mid.y, 4.0f);
    EXPECT_FLOAT_EQ(mid.z, 5.0f);
}

TEST_F(LevelMathsTest, NoteRangeSteps) {
    // A flat curve gives 3 wherever it is sampled, so the rows differ by the gap alone.
    LevelMaths::configs.tileSpaceCurve = TuningCurve::Constant(3.0f);
    RoadSegmentData start;
    start.atTime = 0.0f;
    RoadSegmentData end;
    end.atTime = 100.0f;
    // The map gets plain addresses of these locals, which therefore have to live until the lookups
    // are done.
    map.startPointSegment = &start;
    map.endPointSegment = &end;
    // The range grows with the gap and then stops: 0.5 and 2.0 both give 3.
    const struct { float gap; int range; } cases[] = {{0.12f, 0}, {0.25f, 1}, {0.5f, 3}, {2.0f, 3}};
    for (const auto& c : cases) EXPECT_EQ(LevelMaths::GetNoteRange(c.gap, 10.0f), c.range) << c.gap;
}

TEST_F(LevelMathsTest, ObstacleSpacingAndDifficulty) {
    map.minNoteSpace = 2.0f;
    LevelMaths::configs.obstacleDistanceCurve = TuningCurve::Constant(0.5f);
    // A second argument of 0 asks for a million units, far more than a gap between notes; with 2
    // the distance drops to 6.
    EXPECT_FLOAT_EQ(LevelMaths::GetMinDistaceToHasObstacle(0.5f, 0.0f), 1000000.0f);
    EXPECT_FLOAT_EQ(LevelMaths::GetMinDistaceToHasObstacle(0.5f, 2.0f), 6.0f);

    GameConfig config;
    // The 1.44 row fits the square of 60 / 50. A win start of 200 stops at the ceiling of 1.75,
    // and a play start of 0 gives that ceiling too instead of dividing by zero.
    const struct { int streakMode; int playStart; int winStart; float difficulty; } cases[] = {
        {0, 100, 50, 1.0f}, {1, 100, 50, 1.0f}, {1, 100, 60, 1.44f}, {1, 100, 200, 1.75f}, {1, 0, 50, 1.75f},
    };
    for (const auto& c : cases) {
        config.SetWinStreakMode(c.streakMode);
        config.SetPlayStart(c.playStart);
        EXPECT_NEAR(LevelMaths::GetLevelDifficult(config, c.winStart), c.difficulty, 1e-4f) << c.winStart;
    }
}

TEST_F(LevelMathsTest, LandAndFormLookups) {
    GameplayConfigs::LandProperties a, b, c;
    a.process = 0.3f;
    b.process = 0.6f;
    b.landCount = 3;
    c.process = 1.0f;
    LevelMaths::configs.landProperties = {a, b, c};
    // The entries rise by process, and the first one that reaches the asked value is taken: 0.3 is
    // short of 0.5, so 0.6 answers.
    EXPECT_EQ(LevelMaths::GetLandPropertiesByProcess(0.5f).process, 0.6f);
    LevelMaths::configs.landProperties = {a, GameplayConfigs::LandProperties{}};
    LevelMaths::configs.landProperties.back().process = 0.4f;
    // Past the last entry the last one still applies, so 0.9 finds the land that ends at 0.4.
    EXPECT_EQ(LevelMaths::GetLandPropertiesByProcess(0.9f).process, 0.4f);
    LevelMaths::configs.landProperties.clear();
    // With no lands at all a default one comes back, one lane wide, and the caller has no empty
    // case to handle.
    EXPECT_EQ(LevelMaths::GetLandPropertiesByProcess(0.5f).landCount, 1);

    GameplayConfigs::ObjectObstacleForm hammer;
    hammer.obstacles.push_back({GameplayConfigs::ObstaclePosition::Left, NoteObjectType::O2F});
    LevelMaths::configs.hammerForms = {hammer};
    // Index 3 wraps round a list of one. GetHammerForm hands out a copy, so the edit below must
    // not reach the shared tuning.
    auto copy = LevelMaths::GetHammerForm(3);
    copy.obstacles[0].type = NoteObjectType::O1D;
    EXPECT_EQ(LevelMaths::configs.hammerForms[0].obstacles[0].type, NoteObjectType::O2F);
}

// A segment's land reads the tuning's forms in place; hammers picked after a
// jump come down at the bottom cells, or everywhere when the segment jumps too.
TEST_F(LevelMathsTest, LandPlanReadsTheFormsAndBringsHammersDown) {
    using P = GameplayConfigs::ObstaclePosition;
    using Down = LandPlan::HammersDown;
    GameplayConfigs::ObjectObstacleForm hammer;
    hammer.obstacles = {{P::BotMid, NoteObjectType::O2F}, {P::Left, NoteObjectType::O2F}, {P::Right, NoteObjectType::O2L}};
    LevelMaths::configs.hammerForms = {hammer, GameplayConfigs::ObjectObstacleForm{}};
    // Indexes wrap both ways over the two forms: 2 comes back to 0, and -1 reaches the last. The
    // remainder of -1 is negative in C++, so that case needs care of its own.
    EXPECT_EQ(LevelMaths::HammerFormAt(2), &LevelMaths::configs.hammerForms[0]);
    EXPECT_EQ(LevelMaths::HammerFormAt(-1), &LevelMaths::configs.hammerForms[1]);
    LevelMaths::configs.thornForms.clear();
    // An empty list has no form to point at, so callers must be ready for null.
    EXPECT_EQ(LevelMaths::ThornFormAt(0), nullptr);

    // The exact cell is looked up first, then the plain one: BotRight is not in the form, so Right
    // answers with O2L. Coming down turns O2F into O1D and leaves O2L as it is. AtBottom spares
    // the Left cell, Everywhere does not.
    const struct {
        Down down;
        P cell, plain;
        NoteObjectType expected;
    } cases[] = {
        {Down::No, P::BotMid, P::Mid, NoteObjectType::O2F},
        {Down::AtBottom, P::BotMid, P::Mid, NoteObjectType::O1D},
        {Down::AtBottom, P::Left, P::Left, NoteObjectType::O2F},
        {Down::Everywhere, P::Left, P::Left, NoteObjectType::O1D},
        {Down::Everywhere, P::BotRight, P::Right, NoteObjectType::O2L},
        {Down::Everywhere, P::TopMid, P::TopMid, NoElement},
    };
    // A fresh plan has no forms. ObjectAt then answers NoElement, while TileObstacleAt still
    // returns a pointer that can be followed, to an obstacle with an empty type.
    LandPlan plan;
    EXPECT_EQ(plan.ObjectAt(P::Left, P::Left), NoElement);
    EXPECT_TRUE(plan.TileObstacleAt(P::Mid, P::Mid)->type.empty());
    plan.objectObstacles = LevelMaths::HammerFormAt(0);
    for (const auto& c : cases) {
        plan.hammersDown = c.down;
        EXPECT_EQ(plan.ObjectAt(c.cell, c.plain), c.expected) << static_cast<int>(c.cell);
    }
    // The change to O1D is made in the answer; the form in the tuning keeps its O2F for the next
    // segment that reads it.
    EXPECT_EQ(LevelMaths::configs.hammerForms[0].obstacles[1].type, NoteObjectType::O2F);

    GameplayConfigs::LandProperties land;
    land.shape = "Circle";
    land.landCount = 3;
    land.landObstacles.obstacles = {{P::Mid, "DS"}};
    // The plan points into the land instead of copying its obstacles, as the address check below
    // shows, so the land has to outlive the plan.
    const LandPlan tuned = LandPlan::Of(land);
    EXPECT_EQ(tuned.shapeCode, TileShapeCode("Circle"));
    EXPECT_EQ(tuned.landCount, 3);
    EXPECT_EQ(tuned.TileObstacleAt(P::BotMid, P::Mid), &land.landObstacles.obstacles[0]);
    EXPECT_EQ(tuned.objectObstacles, nullptr);
}

TEST_F(LevelMathsTest, ComboClassesAndTileTypeNames) {
    // A count near a class falls into it: 27 counts as 25 and 0 as 1. One step further, 28 belongs
    // to none and gives -1.
    EXPECT_EQ(LevelMaths::ToComboType(27), 25);
    EXPECT_EQ(LevelMaths::ToComboType(28), -1);
    EXPECT_EQ(LevelMaths::ToComboType(0), 1);
    EXPECT_EQ(LevelMaths::PowerComboNoteType(1), 5);
    EXPECT_EQ(LevelMaths::PowerComboNoteType(25), 25);
    EXPECT_EQ(LevelMaths::PowerComboNoteType(2), -1);
    EXPECT_EQ(LevelMaths::JoinTileTypeData("Circle", "MiL", "DS", "MoL"), TileType::Circle_MiL_DS_MoL);
    // An unknown combination gives None and leaves the joined name in the log, so a bad level can
    // be traced.
    EXPECT_EQ(LevelMaths::JoinTileTypeData("Tile", "Si", "XX", "So"), TileType::None);
    EXPECT_TRUE(HasLog("[LevelManager] Parse TileType Failed: Tile_Si_XX_So"));
}

// The type is found from its four codes without reading the names: every
// name must come back to its own value, and any other set of codes to none.
TEST_F(LevelMathsTest, TileTypeFromCodesMatchesEveryName) {
    // None is left out of the loop because it has no action code; it is checked on its own below.
    for (int value = 1; value <= 32; ++value) {
        const auto type = static_cast<TileType>(value);
        const auto parts = TileTypeParts(type);
        EXPECT_EQ(FindTileType(parts[0], parts[1], parts[2], parts[3]), type) << TileTypeName(type);
        EXPECT_EQ(ParseTileType(TileTypeName(type)), type);
        EXPECT_EQ(TileActionCode(type), TileActionCode(parts[2])) << TileTypeName(type);
    }
    EXPECT_EQ(TileActionCode(TileType::None), -1);
    // Some rows join known codes into a set that no type has, such as Tile, Si, N, MoT. Others
    // test that a code is matched whole: Til is one letter short and So_ one too long.
    const struct { const char *shape, *appear, *action, *hide; } others[] = {
        {"Tile", "Si", "N", "MoT"},   {"Tile", "MiL", "N", "MoR"}, {"Circle", "MiT", "M1", "So"},
        {"Square", "Si", "N", "So"},  {"Tile", "Si", "M2", "So"},  {"Tile", "", "N", "So"},
        {"Til", "Si", "N", "So"},     {"Tile", "Si", "N", "So_"},  {"None", "", "", ""},
    };
    for (const auto& c : others) {
        EXPECT_EQ(FindTileType(c.shape, c.appear, c.action, c.hide), TileType::None)
            << c.shape << "_" << c.appear << "_" << c.action << "_" << c.hide;
    }
}

// Both conditions must hold: the setting is on and the deaths have reached the step. With step 3,
// two deaths are too few and three are enough.
TEST_F(LevelMathsTest, RemoveObstacleNeedsTheSettingAndEnoughDeaths) {
    GameConfig config;
    // LevelMaths keeps the address, so the setters called after this line take effect at the next
    // call.
    LevelMaths::gameConfig = &config;
    config.SetRemoveObstacle(1);
    config.SetRemoveObstacleStep(3);
    GameCoreManager::playerDeathIndexCount = 2;
    EXPECT_FALSE(LevelMaths::RemoveObstacle(0));
    GameCoreManager::playerDeathIndexCount = 3;
    EXPECT_TRUE(LevelMaths::RemoveObstacle(0));
    config.SetRemoveObstacle(0);
    EXPECT_FALSE(LevelMaths::RemoveObstacle(0));
}

// A key holds time, value and two tangents. Outside the keys the end values hold, and a curve
// without keys gives 0.
TEST(TuningCurveTest, HoldsItsEndsAndFollowsItsTangents) {
    const TuningCurve empty;
    EXPECT_EQ(empty.Evaluate(0.5f), 0.0f);
    const TuningCurve line({{0.0f, 1.0f, 2.0f, 2.0f}, {1.0f, 3.0f, 2.0f, 2.0f}});
    EXPECT_FLOAT_EQ(line.Evaluate(-1.0f), 1.0f);
    EXPECT_FLOAT_EQ(line.Evaluate(2.0f), 3.0f);
    // Both tangents match the slope of 2, so the curve is a straight line: 1 + 2 * 0.25 = 1.5.
    EXPECT_FLOAT_EQ(line.Evaluate(0.25f), 1.5f);
    const TuningCurve flat({{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}});
    EXPECT_FLOAT_EQ(flat.Evaluate(0.5f), 0.5f);
    // Level tangents make the curve start slowly. A cubic gives 3t² - 2t³, about 0.156 at 0.25,
    // where a straight line would give 0.25.
    EXPECT_LT(flat.Evaluate(0.25f), 0.25f);
}

TEST(GameplayConfigsTest, PackagedTuningLoadsAndFitsTheBuilder) {
    std::string error;
    const auto configs = GameplayConfigs::FromFile(LevelMaths::DefaultConfigsPath(), error);
    // Stops the test here on failure, since the lines below follow the result.
    ASSERT_TRUE(configs) << error;
    EXPECT_EQ(configs->landProperties.size(), 5u);
    // The last land has to reach process 1, or the end of a song would lie beyond the list.
    EXPECT_GE(configs->landProperties.back().process, 1.0f);
    // Samples between the keys as well, because tangents can pull a curve below the values at its
    // keys.
    for (float t = 0.0f; t <= 1.0f; t += 0.05f) {
        EXPECT_GT(configs->feverScaleSpeed.Evaluate(t), 0.0f);
        EXPECT_GT(configs->obstacleDistanceCurve.Evaluate(t), 0.0f);
    }
    // Only the easier modes hold every dodge to the ball's pace.
    EXPECT_TRUE(configs->fairDodge.HoldsIn(LevelMode::Easy));
    EXPECT_TRUE(configs->fairDodge.HoldsIn(LevelMode::Medium));
    EXPECT_FALSE(configs->fairDodge.HoldsIn(LevelMode::Hard));
    EXPECT_FALSE(configs->fairDodge.HoldsIn(LevelMode::Expert));
    EXPECT_EQ(configs->GetFxIDByName(" snow "), 1);
    EXPECT_EQ(configs->GetFxIDByName("fog"), -1);
    EXPECT_EQ(configs->GetNameFXByID(-1), "Default");
}

TEST(GameplayConfigsTest, BadTuningIsRejectedWithTheField) {
    // The smallest curves that load, one key each. Together with the land below they make a
    // complete tuning, so a row that adds one field fails because of that field.
    const std::string curves =
        R"("feverScaleSpeed":[[0,1]],"feverDiamondSizeForm":[[0,1]],"diamondSizeForm":[[0,1]],"tileSpaceCurve":[[0,1]],"obstacleDistanceCurve":[[0,1]])";
    const std::string land = R"("landProperties":[{"process":1}])";
    const std::tuple<std::string, std::string> cases[] = {
        {"[1,2]", "not a JSON object"},
        {"{" + land + "}", "feverScaleSpeed: missing curve"},
        {"{" + curves + "," + R"("landProperties":[{"process":1,"landCount":2}])" + "}", "landProperties[0].landCount: expected 1 or 3"},
        {"{" + curves + "," + R"("landProperties":[{"process":0.5}])" + "}", "must reach process 1"},
        {"{" + curves + "," + R"("landProperties":[{"process":1,"landCount":3}])" + "}", "three-lane lands"},
        {"{" + curves + "," + land + R"(,"jumpHeight":"high"})", "jumpHeight: expected a number"},
        {"{" + curves + "," + land + R"(,"thornForms":[[{"position":"Up","type":"O1S"}]]})", "thornForms[0][0].position: unknown obstacle position"},
        {R"({"feverScaleSpeed":[[1,1],[0,2]]})", "feverScaleSpeed[1]: key times must rise"},
        // Level files write that name for "no effect".
        {"{" + curves + "," + land + R"(,"enviFxNames":["Snow"," default "]})", "enviFxNames"},
        {"{" + curves + "," + land + R"(,"fairDodge":{"modes":["Easy","Fast"]}})", "fairDodge.modes[1]: unknown mode"},
        {"{" + curves + "," + land + R"(,"fairDodge":{"marginLanes":0.8}})", "fairDodge.marginLanes"},
        {"{" + curves + "," + R"("landProperties":[{"process":1},{"process":1,"tileAction":"Up"}])" + "}",
         "landProperties[1].tileAction: expected None or MoveForward"},
        {"{" + curves + "," + land + R"(,"hammerForms":[[{"position":"Mid"}]]})", "hammerForms[0][0].type: expected a text"},
        {"{" + curves + "," + land + R"(,"fakeTileForms":[[{"position":"Mid","type":"DS"},{"type":"DS"}]]})",
         "fakeTileForms[0][1].position: expected a text"},
        {"{" + curves + "," + land + R"(,"movingTileApply":[1,2.5]})", "movingTileApply[1]: expected a whole number"},
        {"{" + curves + "," + land + R"(,"fairDodge":{"strokeSeconds":"x"}})", "fairDodge.strokeSeconds: expected a number"},
    };
    // The message has to appear somewhere in the error, so the reader may put more text around it.
    for (const auto& [text, message] : cases) {
        std::string error;
        EXPECT_FALSE(GameplayConfigs::FromJson(text, error)) << text;
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
    // The counter-check: the shared base alone loads, which shows that the rows were not refused
    // for something in it.
    std::string error;
    EXPECT_TRUE(GameplayConfigs::FromJson("{" + curves + "," + land + "}", error)) << error;
}

// A file is read whole however it falls into read chunks, and one past the
// cap is refused rather than cut to a parse error.
TEST(GameplayConfigsTest, TuningFileIsReadWholeUpToTheCap) {
    std::string packagedError;
    std::ifstream packagedIn(LevelMaths::DefaultConfigsPath(), std::ios::binary);
    std::string packaged((std::istreambuf_iterator<char>(packagedIn)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(packaged.empty());
    // The process number keeps test runs side by side from writing over the same file.
    const std::string path = ::testing::TempDir() + "tuning_cap_" + std::to_string(::getpid()) + ".json";
    const auto write = [&](const std::string& text) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before FromFile opens it.
        std::ofstream(path, std::ios::binary) << text;
    };
    // Trailing spaces carry the packaged tuning over several chunks and up to the cap.
    for (const std::size_t size : {std::size_t{16384 * 3 + 7}, std::size_t{1} << 20}) {
        // Three blocks of 16384 and 7 bytes more make 49159, so the text ends inside a block. The
        // subtraction is unsigned: the packaged tuning has to be no longer than the smaller size,
        // or the count of spaces wraps to a huge number.
        write(packaged + std::string(size - packaged.size(), ' '));
        std::string error;
        EXPECT_TRUE(GameplayConfigs::FromFile(path, error)) << size << ": " << error;
    }
    // One byte past the cap, 1048577 in all. The extra byte is a space, so the length is the sole
    // reason to refuse it.
    write(packaged + std::string((std::size_t{1} << 20) + 1 - packaged.size(), ' '));
    std::string error;
    EXPECT_FALSE(GameplayConfigs::FromFile(path, error));
    EXPECT_NE(error.find("larger than 1 MiB"), std::string::npos) << error;
    std::remove(path.c_str());
}

// A value nested a hundred thousand deep in place of any value of the
// packaged tuning, at any level, is refused with the reason before the
// reader copies it.
TEST(GameplayConfigsTest, ADeepValueAnywhereInTheTuningIsRefused) {
    std::ifstream in(LevelMaths::DefaultConfigsPath(), std::ios::binary);
    const nlohmann::json packaged = nlohmann::json::parse(in);
    ASSERT_TRUE(packaged.is_object());
    std::vector<nlohmann::json::json_pointer> places;
    std::vector<nlohmann::json::json_pointer> pending{nlohmann::json::json_pointer()};
    // Walks the whole document with a list of its own instead of recursion, noting the path of
    // each value below the root.
    while (!pending.empty()) {
        // Copied, not referenced: the next line destroys the entry in the list.
        const nlohmann::json::json_pointer at = pending.back();
        pending.pop_back();
        const nlohmann::json& value = packaged.at(at);
        if (value.is_object())
            for (const auto& item : value.items()) pending.push_back(at / item.key());
        if (value.is_array())
            for (std::size_t i = 0; i < value.size(); ++i) pending.push_back(at / i);
        if (!at.empty()) places.push_back(at);
    }
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    for (const auto& at : places) {
        nlohmann::json shallow = packaged;
        // A marker takes the place first and the brackets are put into the finished text. Writing
        // out a json value of that depth would recurse once for each level.
        shallow[at] = "@deep@";
        std::string text = shallow.dump();
        // The 8 characters are the marker with its two quotes, so the brackets stand as a value
        // and not inside a string.
        text.replace(text.find("\"@deep@\""), 8, deep);
        std::string error;
        EXPECT_FALSE(GameplayConfigs::FromJson(text, error)) << at;
        // The depth must be the reason given, wherever the value sits, and not a complaint about
        // the type of that field.
        EXPECT_NE(error.find("nested more than 64 deep"), std::string::npos) << at << ": " << error;
    }
}

TEST_F(LevelMathsTest, DifficultyReadsTheProfileAndTheSavedConfiguration) {
    EXPECT_NEAR(LevelMaths::GetLevelDifficult(), 1.0f, 1e-4f);  // a new player's 50 points
    GameConfig config;
    // The saved 2 comes out as 1.75, the same ceiling that the win start rows run into.
    config.SetGameDifficult(2.0f);
    LevelMaths::gameConfig = &config;
    EXPECT_NEAR(LevelMaths::GetLevelDifficult(), 1.75f, 1e-4f);
}

// Half of the distance 40 plus the bonus 5 is 25. From the start at z 100, a ball at 110 is still
// on the bonus road and one at 125 has finished it.
TEST_F(LevelMathsTest, BonusRoadAlwaysMovesAndEndsPastItsScaledLength) {
    map.bonusStartPosition = glm::vec3(0.0f, 0.0f, 100.0f);
    LevelMaths::perfectPercent = 0.5f;
    LevelMaths::configs.feverDistance = 40.0f;
    LevelMaths::configs.feverPassBonus = 5.0f;
    LevelMaths::configs.feverSpeed = 20.0f;
    // No speed curve (or one that falls to zero) must not leave the ball standing.
    for (const TuningCurve& curve : {TuningCurve(), TuningCurve({{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}})}) {
        LevelMaths::configs.feverScaleSpeed = curve;
        // Starts out true, so the check for false proves that the call writes the flag.
        bool done = true;
        // Both curves evaluate to 0, yet the full fever speed of 20 comes back, unscaled.
        EXPECT_FLOAT_EQ(LevelMaths::GetBonusRoadSpeed(glm::vec3(0.0f, 0.0f, 110.0f), done), 20.0f);
        EXPECT_FALSE(done);
        LevelMaths::GetBonusRoadSpeed(glm::vec3(0.0f, 0.0f, 125.0f), done);
        EXPECT_TRUE(done);
    }
}

TEST(GameplayConfigsTest, AbsurdTuningValuesAreRefusedAsADamagedTuningIs) {
    std::ifstream in(LevelMaths::DefaultConfigsPath());
    const nlohmann::json packaged = nlohmann::json::parse(in);
    const std::string path = ::testing::TempDir() + "/tuning_" + std::to_string(::getpid()) + ".json";
    // 1e308 is a finite double but too large for a float, which is why the message speaks of inf.
    const std::tuple<const char*, double, const char*> cases[] = {
        {"gravity", 1e308, "gravity: inf is outside above 0 to 1000"},
        {"perfectRange", -0.5, "perfectRange: -0.5 is outside 0 to 10"},
        {"roadPieceScale", 0.0, "roadPieceScale: 0 is outside above 0 to 100"},
    };
    for (const auto& [field, value, message] : cases) {
        nlohmann::json tuning = packaged;
        tuning[field] = value;
        std::ofstream(path) << tuning.dump();
        // Puts the defaults back before each load, so the gravity check shows that a refused file
        // has changed nothing.
        LevelMaths::ResetStatics();
        EXPECT_FALSE(LevelMaths::LoadConfigs(path)) << field;
        EXPECT_EQ(LevelMaths::configsError, path + ": " + message);
        EXPECT_EQ(LevelMaths::configs.gravity, GameplayConfigs().gravity) << "the defaults stay";
    }
    std::ofstream(path) << packaged.dump();
    EXPECT_TRUE(LevelMaths::LoadConfigs(path)) << LevelMaths::configsError;
    std::remove(path.c_str());
    // The last load filled the shared configs, and tests that run later should not inherit them.
    LevelMaths::ResetStatics();
}
