/*
 * Checks the flat that closes the road: where a build places it, when it appears, and what happens
 * when it is played, hit or destroyed. The fixture builds a road scene for each test, and SetUpRun
 * then takes the game to Ready with a given song. From there a test that needs a moving road
 * starts play and the level itself.
 */
#include "tests/gameplay/RoadScene.h"
#include "tests/level/level_songs.h"
#include "tests/support/GameTest.h"

#include "gameplay/EndFlat.h"
#include "platform/physics/Physics.h"

#include <glm/geometric.hpp>

namespace {

class RoadEndFlatTest : public GameTest {
protected:
    RoadScene scene;

    // Physics and the level configs are in place before the scene is built, and the frame
    // afterwards lets its objects start.
    void SetUp() override {
        GameTest::SetUp();
        engine::Physics::Install();
        LevelMaths::LoadConfigs(LevelMaths::DefaultConfigsPath());
        scene.Build();
        RunFrames(1);
    }

    // The notes go in first because the level is built from them. The assert leaves only this
    // function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
    void SetUpRun(const NoteList& song) {
        MidiHelper::SetNoteDatas(song);
        GameStateManager::Init();
        LevelManager::InitLevel(0.0f);
        ASSERT_TRUE(RunUntil([] { return GameStateManager::CurrentState() == GameState::Ready; }));
    }

    EndFlat& Flat() const { return *scene.road->endFlat->GetComponent<EndFlat>(); }
};

TEST_F(RoadEndFlatTest, EveryBuildResetsTheFlatAndPlacesItHiddenAtTheRoadsEnd) {
    ASSERT_NE(EndFlat::Current(), nullptr);
    EXPECT_EQ(EndFlat::Current(), &Flat());
    ASSERT_NE(Flat().note.Get(), nullptr);
    int inits = 0;
    // Attached after the scene's first frame, so the single Init counted below belongs to the
    // run's build.
    Flat().note->OnStateChanged.AddForever([&inits](std::int32_t state) {
        if (state == static_cast<int>(ObjectState::Init)) ++inits;
    });
    ASSERT_NO_FATAL_FAILURE(SetUpRun(MakeRhythm(2.0f, {0.5f}, 30)));
    EXPECT_EQ(inits, 1);
    const LevelMap& map = *LevelManager::GetLevelMap();
    const glm::vec3 expected = map.endPosition + LevelMaths::configs.endFlatOffset;
    EXPECT_LT(glm::distance(Flat().transform().position(), expected), 1e-3f);
    EXPECT_FLOAT_EQ(RoadController::endOfRoad, expected.z);
    EXPECT_FALSE(Flat().gameObject().activeSelf());
}

TEST_F(RoadEndFlatTest, TheFlatShowsOnceTheWindowReachesTheLevelEnd) {
    ASSERT_NO_FATAL_FAILURE(SetUpRun(MakeRhythm(2.0f, {0.5f}, 30)));
    GameStateManager::Play();
    LevelManager::StartLevel();
    scene.musicPosition = 0.1f;
    const float levelEnd = LevelManager::levelTimeEnd();
    bool shown = false;
    // A frame that creates a segment ends its pass early, so the flat may lag one frame.
    int hiddenPastEnd = 0;
    for (int i = 0; i < 60 * 40 && !shown; ++i) {
        RunFrames(1);
        shown = Flat().gameObject().activeSelf();
        // Counts frames on which the road's window is past the level end while the flat is still
        // hidden.
        if (!shown && scene.road->timeEnd > levelEnd) ++hiddenPastEnd;
    }
    ASSERT_TRUE(shown);
    EXPECT_GT(scene.road->timeEnd, levelEnd);
    EXPECT_LE(hiddenPastEnd, 1);
}

TEST_F(RoadEndFlatTest, ActivePlaysTheEndEffectAndTheFlatIsForgottenOnceDestroyed) {
    EndFlat& flat = Flat();
    ASSERT_NE(flat.endFx.Get(), nullptr);
    EXPECT_FALSE(flat.endFx->activeSelf());
    flat.Active();
    EXPECT_TRUE(flat.endFx->activeSelf());
    EXPECT_EQ(flat.endFxPlays, 1);
    EXPECT_EQ(flat.animPlays, 1);
    engine::Object::Destroy(&flat.gameObject());
    // Destruction takes effect with the frame; the reference to the flat must not be used after
    // it.
    RunFrames(1);
    EXPECT_EQ(EndFlat::Current(), nullptr);
}

TEST_F(RoadEndFlatTest, MeetingTheFlatsOwnObjectNeverEndsIt) {
    NoteComponent& own = *Flat().note;
    Flat().gameObject().SetActive(true);
    Flat().Init();
    own.HitTaken(glm::vec3(0.0f), 0, 1.0f, ObjectState::DoActionPerfectLeft);
    EXPECT_FALSE(own.isDestroy());
    EXPECT_EQ(own.transform().parent(), &Flat().transform());
    // Runs on long enough for a delayed removal to show as well.
    RunSeconds(25.0);
    EXPECT_NE(Flat().note.Get(), nullptr);
}

}  // namespace
