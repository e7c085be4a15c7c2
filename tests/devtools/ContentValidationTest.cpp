// The developer content checks over the whole game, headless, in the menu.
#include "core/DataManager.h"
#include "core/GameScene.h"
#include "core/GameStateManager.h"
#include "core/GameUIManager.h"
#include "core/StageData.h"
#include "core/StageDatas.h"
#include "core/TrackData.h"
#include "devtools/ContentValidation.h"
#include "services/AnalyticsManager.h"
#include "tests/support/HeadlessGameTest.h"

#include <memory>
#include <optional>

namespace {

using Velora::Data::StageData;
using Velora::Data::TrackData;
using Outcome = ContentValidation::Outcome;

// Builds the whole scene and waits for the idle menu before each test, because a check started in
// another state is refused.
class ContentValidationTest : public HeadlessGameTest {
protected:
    void SetUp() override {
        HeadlessGameTest::SetUp();
        // Set before the scene is built, since the wait below needs the game to come to rest in
        // Idle and not in a first play.
        GameUIManager::playFirstStageOnFirstStart = false;
        GameScene::Build();
        ASSERT_TRUE(RunUntil([] { return DataManager::IsLoaded() && GameStateManager::CurrentState() == GameState::Idle; }));
    }

    // The catalogue's stage with only its Easy and Hard tracks, the catalogue holding it alone.
    std::shared_ptr<StageData> OnlyStage(const std::string& id) {
        // The tracks are erased from the found stage itself and the same pointer goes back into
        // the list, so what a test changes through the returned stage is what the check reads.
        std::shared_ptr<StageData> stage = DataManager::StageDatas()->Find(id);
        std::erase_if(stage->trackDatas, [](const auto& track) {
            return track->levelMode() != LevelMode::Easy && track->levelMode() != LevelMode::Hard;
        });
        DataManager::StageDatas()->list = {stage};
        return stage;
    }

    // Runs one check to its end and gives back its outcome, or nothing if none arrives within the
    // limit. The callback writes to a local variable, so it must not fire after this returns.
    std::optional<Outcome> Check(bool (*start)(ContentValidation::Done)) {
        std::optional<Outcome> outcome;
        EXPECT_TRUE(start([&outcome](const Outcome& result) { outcome = result; }));
        RunUntil([&outcome] { return outcome.has_value(); }, 6000);
        return outcome;
    }
};

// The audio fallback to Easy belongs to the check's copy, never to the player's catalogue.
TEST_F(ContentValidationTest, AudioFallbackLeavesTheCatalogueAsItWas) {
    const std::shared_ptr<StageData> stage = OnlyStage("neon_drift");
    stage->getTrack(LevelMode::Hard)->urlMp3 = "no_such_song";
    // Hard is selected so that a check which switched this shared stage to Easy would show in the
    // level mode below.
    stage->SetLevelMode(LevelMode::Hard);
    const std::optional<Outcome> outcome = Check(&ContentValidation::ValidateAll);
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->passed) << outcome->failure;
    // One stage with two tracks gives 2: the Hard track counts as checked although its own song is
    // missing.
    EXPECT_EQ(outcome->checked, 2);
    EXPECT_EQ(stage->levelMode(), LevelMode::Hard);
    EXPECT_EQ(stage->getTrack(LevelMode::Hard)->urlMp3, "no_such_song");
}

TEST_F(ContentValidationTest, BrokenNotesStopTheCheckWithWhereAndWhy) {
    const std::shared_ptr<StageData> stage = OnlyStage("neon_drift");
    stage->getTrack(LevelMode::Easy)->urlMid = "no_such_notes";
    const std::optional<Outcome> outcome = Check(&ContentValidation::ValidateAll);
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->passed);
    // Neither the failing Easy track nor the intact Hard one is counted.
    EXPECT_EQ(outcome->checked, 0);
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // rest of the message free.
    EXPECT_EQ(outcome->failure.rfind("Checking MID neon_drift Easy: MID ", 0), 0u) << outcome->failure;
    // The event names the file, the address and the error, each in its own field.
    bool named = false;
    // Both fields must match within the same event. The address is the id with the tracks folder
    // in front.
    for (const AnalyticsEvent& event : AnalyticsManager::SentEvents()) {
        if (event.name != "load_game_content_fail") continue;
        const AnalyticsValue* id = FindParam(event.parameters, "id");
        const AnalyticsValue* url = FindParam(event.parameters, "url");
        named = named || (id && ToText(*id) == "no_such_notes" && url && ToText(*url) == "tracks/no_such_notes");
    }
    EXPECT_TRUE(named);
}

TEST_F(ContentValidationTest, NoteCheckStopsAtTheFirstFailingStage) {
    const std::shared_ptr<StageData> broken = OnlyStage("neon_drift");
    broken->getTrack(LevelMode::Easy)->urlMid = "no_such_notes";
    auto good = std::make_shared<StageData>(*broken);
    // The ids must differ, since the failure text tells by the id which stage stopped the check.
    good->id = "sunrise_run";
    DataManager::StageDatas()->list = {broken, good};
    const std::optional<Outcome> outcome = Check(&ContentValidation::ValidateMidiList);
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->passed);
    EXPECT_EQ(outcome->checked, 0);
    EXPECT_EQ(outcome->failure.rfind("Checking notes neon_drift_Easy: ", 0), 0u) << outcome->failure;
}

// A refused start returns false and still reports a failed outcome to its callback before it
// returns, so no frames are run before the result is read.
TEST_F(ContentValidationTest, RunsOnlyInTheMenuAndOneAtATime) {
    OnlyStage("neon_drift");
    std::optional<Outcome> refused;
    GameStateManager::Shop();
    EXPECT_FALSE(ContentValidation::ValidateAll([&refused](const Outcome& result) { refused = result; }));
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->passed);
    GameStateManager::Idle(false);
    RunFrames(1);
    ASSERT_TRUE(ContentValidation::ValidateAll());
    // The running check blocks the other kind of check too, not just a second one of its own.
    EXPECT_FALSE(ContentValidation::ValidateMidiList());
    // A play started over the check stops it.
    GameStateManager::LoadGame();
    EXPECT_TRUE(RunUntil([] { return !ContentValidation::IsRunning(); }, 1200));
}

}  // namespace
