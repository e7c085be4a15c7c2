// A built-in stage played in the start scene as the program runs it: what
// answers the start, the stars, the drag and the end of a run is there and acts.
#include "content/AudioFxComponent.h"
#include "content/AudioSourceComponent.h"
#include "content/SoundFxInGame.h"
#include "content/VibrationsController.h"
#include "core/CoinManager.h"
#include "core/DataManager.h"
#include "core/GameScene.h"
#include "core/GameStateManager.h"
#include "core/GameStatistics.h"
#include "core/UserData.h"
#include "devtools/DebugMode.h"
#include "gameplay/ColorManager.h"
#include "gameplay/EffectManager.h"
#include "gameplay/EnvironmentController.h"
#include "gameplay/FadeMaterial.h"
#include "gameplay/ParticleColorFollowers.h"
#include "gameplay/ParticleLockAt.h"
#include "gameplay/ObjectBase.h"
#include "gameplay/PlayerController.h"
#include "gameplay/PlayerMoveController.h"
#include "gameplay/RoadController.h"
#include "gameplay/StartGate.h"
#include "gameplay/TouchableManager.h"
#include "gameplay/TouchableObject.h"
#include "gameplay/VisualFactory.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/sdk/HapticsRecorder.h"
#include "platform/store/Preferences.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "tests/support/HeadlessGameTest.h"
#include "ui/UIManager.h"
#include "ui/UITextNumber.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Shared by the tests here that load a stage, so they all run on the same song.
constexpr const char* Stage = "sunrise_run";

// The tests load the game headless and let it play, then look up objects in the scene by name or
// through their managers. The helpers keep no state of their own: each call reads the gate, the
// ball or the game state as it is at that moment.
class RunMomentsTest : public HeadlessGameTest {
protected:
    // Returns null when the scene has no object of that name or the object lacks the component, so
    // a test checks the pointer before using it.
    static StartGate* Gate() {
        engine::GameObject* object = engine::GameObject::Find(StartGate::Name);
        return object ? object->GetComponent<StartGate>() : nullptr;
    }
    // Every shard of the gate, column by column, bottom first.
    static std::vector<engine::GameObject*> Shards(const StartGate& gate) {
        // Because of this order, front() is the lowest shard of the first column.
        std::vector<engine::GameObject*> shards;
        for (const auto& column : gate.scenery->objects())
            for (engine::Transform* child : column->transform().children()) shards.push_back(&child->gameObject());
        return shards;
    }
    static bool Falling(const engine::GameObject* shard) {
        // A kinematic body is held in place and physics does not move it; releasing the shard
        // clears that flag. Every shard must carry a Rigidbody, since the result is used without a
        // check.
        return !shard->GetComponent<engine::Rigidbody>()->isKinematic;
    }
    static glm::vec3 Ball() { return Gate()->ball->transform().position(); }
    // True for a lost run as well as a finished one, so that a wait does not run to its limit
    // after a loss. A test that needs the run completed checks for Complete afterwards.
    static bool Ended() {
        const GameState state = GameStateManager::CurrentState();
        return state == GameState::Complete || state == GameState::GameOver;
    }
    // Heard: playing, unmuted and not at the silent volume a pre-roll runs at.
    static bool Sounding(const engine::GameObject& object) {
        const engine::AudioSource& source = object.GetComponent<AudioSourceComponent>()->source();
        return source.isPlaying() && !source.mute() && source.volume() > 0.0f;
    }
};

TEST_F(RunMomentsTest, TheBallBurstsThroughTheStartGateWhichStandsAgainAtTheNextSetUp) {
    LoadStageToReady(Stage, LevelMode::Easy);
    StartGate* gate = Gate();
    ASSERT_NE(gate, nullptr);
    EXPECT_GT(gate->transform().position().z, Ball().z + 1.0f) << "ahead of the ball";
    const std::vector<engine::GameObject*> shards = Shards(*gate);
    ASSERT_EQ(shards.size(), 10u);
    EXPECT_TRUE(std::none_of(shards.begin(), shards.end(), Falling));
    const FadeMaterial* fade = shards.front()->GetComponent<FadeMaterial>();
    // Read before another frame runs, while the fade has only begun; a second later the same
    // material must be fully opaque.
    EXPECT_LT(fade->material()->color.a, 0.5f) << "fading in as it is put up";

    GameStateManager::Play();
    ASSERT_TRUE(RunUntil([gate] { return gate->broken(); }, 600));
    EXPECT_LT(std::abs(Ball().z - gate->transform().position().z), 1.0f) << "broken where the ball meets it";
    EXPECT_TRUE(std::all_of(shards.begin(), shards.end(), Falling));
    RunSeconds(1.0);
    EXPECT_FLOAT_EQ(fade->material()->color.a, 1.0f);
    // The reference point has the shard's own height, so only the sideways shift counts: a shard
    // at (0.6, 7, 0.8) is 1.0 away from its column's axis, wherever it has fallen to.
    for (const engine::GameObject* shard : shards)
        EXPECT_GT(glm::distance(shard->transform().localPosition(), glm::vec3(0.0f, shard->transform().localPosition().y, 0.0f)), 0.5f)
            << shard->name() << " thrown off its column";
    // Waits only for the first shard to be switched off; the loop that follows then checks that
    // each one had dropped more than 20 below the gate.
    ASSERT_TRUE(RunUntil([&shards] { return !shards.front()->activeInHierarchy(); }, 900))
        << "the fallen shards leave the scene instead of falling for the rest of the song";
    for (const engine::GameObject* shard : shards)
        EXPECT_LT(shard->transform().position().y, gate->transform().position().y - 20.0f) << shard->name() << " out of sight first";

    // As the pause menu restarts a run: the paused song must not carry on into the next.
    GameStateManager::Pause();
    RunFrames(5);
    // The restart comes while the game is still paused, after a few frames in that state, because
    // that is the case in which an old song could live on.
    GameStateManager::Restart();
    ASSERT_TRUE(RunUntil([] { return GameStateManager::CurrentState() == GameState::Ready; }, 600));
    // Leaves time for the gate to be put back before the shards are examined.
    RunSeconds(0.6);
    EXPECT_FALSE(gate->broken());
    EXPECT_TRUE(std::none_of(shards.begin(), shards.end(), Falling));
    for (const engine::GameObject* shard : shards)
        EXPECT_NEAR(shard->transform().localPosition().z, 0.0f, 1e-3f) << shard->name() << " back in the gate";
    EXPECT_GT(gate->transform().position().z, Ball().z + 1.0f);

    GameStateManager::Play();
    RunFrames(30);
    // Half a second or so into the new run the ball must still be short of the gate. Had the old
    // song carried on, its position would already lie beyond.
    EXPECT_LT(Ball().z, gate->transform().position().z) << "the new run starts from its own beginning";
    ASSERT_TRUE(RunUntil([gate] { return gate->broken(); }, 600)) << "the gate put up again breaks again";
    EXPECT_LT(std::abs(Ball().z - gate->transform().position().z), 1.0f) << "broken again where the ball meets it";
}

TEST_F(RunMomentsTest, TheRunsDiamondsFlyFromTheResultToTheWalletWhileItCountsUp) {
    LoadStageToReady(Stage, LevelMode::Easy);
    // Looked up before play starts, so that a missing particle or a wrong material fails at once
    // and not after a whole run.
    ParticleLockAt* coins = CoinManager::Particle();
    ASSERT_NE(coins, nullptr);
    ASSERT_NE(coins->particle.Get(), nullptr);
    EXPECT_EQ(coins->particle->material, nullptr) << "drawn by the screen, not the scene camera";
    GameStateManager::Play();
    ASSERT_TRUE(RunUntil([] { return Ended(); }, 60 * 300));
    // The wait also ends on a lost run, which would make the earnings checked below meaningless.
    ASSERT_EQ(GameStateManager::CurrentState(), GameState::Complete);
    const int earned = GameStatistics::CoinEarn;
    ASSERT_GT(earned, 0);
    engine::ParticleSystem& flight = *coins->particle;
    ASSERT_TRUE(RunUntil([&flight] { return flight.particleCount() > 0; }, 120));
    EXPECT_EQ(coins->NumParticlesAlive, earned + 1) << "one more than the diamonds";
    const glm::vec3 icon = CoinManager::instance()->defaultTarget->transform().position();
    // Measures in x and y alone, because the flight is judged as it appears on the screen and
    // depth would distort the distance. With no particles left it returns 0.
    const auto farthest = [&flight, icon] {
        float most = 0.0f;
        for (const engine::Particle& p : std::as_const(flight).particles()) most = std::max(most, glm::distance(glm::vec2(p.position), glm::vec2(icon)));
        return most;
    };
    const float atStart = farthest();
    EXPECT_GT(atStart, 100.0f) << "from the result's figure, far from the wallet";
    // The last of them, seen just before they go, are at the wallet's icon.
    float last = atStart;
    // The distance is read before each frame runs, so the value kept is from the last frame that
    // still had particles. Read afterwards, it would end as 0 and pass wherever they had vanished.
    for (int frame = 0; frame < 180 && flight.particleCount() > 0; ++frame) {
        last = farthest();
        RunFrames(1);
    }
    EXPECT_EQ(flight.particleCount(), 0);
    EXPECT_LT(last, 40.0f) << "ended at the wallet";
    // The shown figure has to end on the stored total, so counting up may not stop short or
    // overshoot.
    EXPECT_EQ(CoinManager::Number()->text(), std::to_string(DataManager::UserData().totalCoin()));
}

TEST_F(RunMomentsTest, EachStarTapsTheDeviceAndPopsItsOwnFirework) {
    // Vibration is switched on in the preferences before the stage loads, so the taps are not held
    // back by a stored setting.
    engine::Preferences::SetInt(std::string(VibrationsController::PrefKey), 1);
    LoadStageToReady(Stage, LevelMode::Easy);
    // Counts only the entries named Success, since the recorder may hold other kinds. The tests
    // compare with the count taken before play, so earlier entries do not matter.
    const auto successes = [] {
        const std::vector<std::string>& played = engine::Haptics::recorder()->played();
        return std::count(played.begin(), played.end(), "Success");
    };
    const auto& fireworks = EffectManager::Instance()->FireworkFxs;
    ASSERT_EQ(fireworks.size(), 3u);
    const long before = successes();
    GameStateManager::Play();
    ASSERT_TRUE(RunUntil([] { return GameStatistics::Stars() >= 1; }, 60 * 120));
    EXPECT_EQ(successes(), before + 1);
    EXPECT_TRUE(fireworks[0]->isPlaying()) << "the first star's firework";
    // The second firework must still be quiet at the first star, which shows that each star sets
    // off its own and not the whole set.
    EXPECT_FALSE(fireworks[1]->isPlaying());
    ASSERT_TRUE(RunUntil([] { return GameStatistics::Stars() >= 2; }, 60 * 120));
    EXPECT_EQ(successes(), before + 2);
    EXPECT_TRUE(fireworks[1]->isPlaying());
}

TEST_F(RunMomentsTest, TheRunStartsWithItsPrimedSoundAndTheEndNoteSoundsItsFanfare) {
    LoadStageToReady(Stage, LevelMode::Easy);
    engine::GameObject* start = engine::GameObject::Find("StartSound");
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->GetComponent<SoundFxInGame>()->isReady) << "primed at load";
    EXPECT_FALSE(Sounding(*start));
    // Looked up while it still hangs under the end flat. It is detached by the time it sounds, so
    // a later search there would miss it; the pointer is kept instead.
    engine::Transform* placed = RoadController::Instance()->endFlat->transform().Find("EndSound");
    ASSERT_NE(placed, nullptr);
    engine::GameObject* fanfare = &placed->gameObject();
    const auto* sound = fanfare->GetComponent<AudioFxComponent>();
    // The handle holds a more general type, so the cast yields null if the sound is tied to
    // something other than an object with a state.
    const auto* endNote = dynamic_cast<const ObjectBase*>(sound->objectBase.Get());
    ASSERT_NE(endNote, nullptr);

    GameStateManager::Play();
    // One frame is all the primed sound is given; loading it only now could miss that.
    RunFrames(1);
    EXPECT_TRUE(Sounding(*start));
    ASSERT_TRUE(RunUntil([&] { return Sounding(*fanfare); }, 60 * 300));
    EXPECT_EQ(endNote->State(), ObjectState::Die) << "as the ball takes the end note";
    EXPECT_TRUE(sound->isInit) << "armed when the road set the note up";
    EXPECT_EQ(fanfare->transform().parent(), nullptr) << "off the end flat, which the road hides and moves";
    // The fanfare has to begin while the run is still going, at the note itself and not with the
    // result.
    EXPECT_FALSE(Ended());
}

TEST_F(RunMomentsTest, TheDragGuideFollowsTheFingerWithinTheRoadWhileItDrags) {
    LoadStageToReady(Stage, LevelMode::Easy, false);
    engine::GameObject* guide = engine::GameObject::Find(VisualFactory::DragGuideName);
    ASSERT_NE(guide, nullptr);
    // The guide object stays in the scene and moves; its first child is the visible part, switched
    // on and off with the drag.
    engine::GameObject* mark = &guide->transform().GetChild(0)->gameObject();
    EXPECT_FALSE(mark->activeSelf());
    // Half a screen to the right and held there: the ball follows and the
    // guide runs up to the road's right edge, never past it.
    const long at = Backend().framesStarted() + 1;
    // The drag begins on the next frame to start and moves only sideways, from x 540 to 1040 at a
    // constant height.
    Backend().inputScript().Drag(at, 0, {540.0f, 600.0f}, {1040.0f, 600.0f}, 20);
    float furthest = 0.0f;
    bool shown = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            shown = shown || mark->activeSelf();
            // Keeps the largest x over all sampled frames, so a brief step past the road's edge is
            // caught even if the guide has come back by the end.
            furthest = std::max(furthest, guide->transform().position().x);
            return Backend().framesStarted() > at + 15;
        },
        60));
    EXPECT_TRUE(shown);
    // Read in local space, this is the lead over the ball; the limit on the next line is checked
    // in world space, where the road's edge lies.
    EXPECT_GT(guide->transform().localPosition().x, 0.5f) << "ahead of the ball toward the finger";
    EXPECT_LE(furthest, 2.0f + 1e-3f) << "held to the outer lane";
    // Sampling stopped while the finger was still down; these frames carry the script past its
    // end, so the guide must be hidden and centred again.
    RunFrames(10);
    EXPECT_FALSE(mark->activeSelf()) << "gone with the finger";
    EXPECT_FLOAT_EQ(guide->transform().localPosition().x, 0.0f);
}

TEST_F(RunMomentsTest, TheMenuCameraKeepsItsHeightWhereverTheBallStands) {
    // Builds the game scene without loading a stage, since the camera in question belongs to the
    // menu state.
    GameScene::Build();
    ASSERT_TRUE(RunUntil([] { return DataManager::IsLoaded() && GameStateManager::CurrentState() == GameState::Idle; }));
    engine::GameObject* idle = engine::GameObject::Find("IdleCam");
    ASSERT_NE(idle, nullptr);
    engine::GameObject* body = &PlayerController::Current()->moveController->gameObject();
    // Lifts the ball by 3 and then gives the camera 30 frames in which it could follow; the height
    // must still be 9.
    body->transform().SetPosition(body->transform().position() + glm::vec3(0.0f, 3.0f, 0.0f));
    RunFrames(30);
    EXPECT_FLOAT_EQ(idle->GetComponent<engine::VirtualCamera>()->State().position.y, 9.0f);
}

TEST_F(RunMomentsTest, TheSkyAndTheHitBurstsFollowTheRoadsColourFromTheStagesSky) {
    LoadStageToReady(Stage, LevelMode::Easy);
    engine::Camera* camera = engine::GameObject::Find(VisualFactory::CameraName)->GetComponent<engine::Camera>();
    // Copied before play starts, because the colours move on during the run and the later
    // comparison needs the one the stage began with.
    const glm::vec4 stageSky = ColorManager::MainColor;
    EXPECT_EQ(camera->backgroundColor, stageSky) << "the first road colour keeps the stage's sky";
    GameStateManager::Play();
    ASSERT_TRUE(RunUntil([] { return EnvironmentController::colorIndex() != 0; }, 60 * 300)) << "the bonus road's colour";
    const int index = EnvironmentController::colorIndex();
    // Waits a little longer than the colour change takes, so the comparison sees the finished
    // colour and not a blend.
    RunSeconds(EnvironmentController::Instance()->colorChangeDuration + 0.1);
    const auto* sky = camera->gameObject().GetComponent<CameraColorChangeComponent>();
    ASSERT_NE(sky, nullptr);
    // The index wraps round the list, so it may exceed the number of colours: index 7 with 5
    // colours picks entry 2.
    const glm::vec4 leaned = sky->colors[static_cast<std::size_t>(index) % sky->colors.size()];
    // The new colour has to differ visibly from the stage's sky; otherwise the next check would
    // pass even if the camera had never changed.
    EXPECT_GT(glm::distance(leaned, stageSky), 0.02f);
    EXPECT_LT(glm::distance(camera->backgroundColor, leaned), 1e-3f);
    const engine::ParticleSystem& burst = *EffectManager::Instance()->perfectFx;
    const auto* tint = burst.gameObject().GetComponent<ParticleColorOverLifetimeChangeComponent>();
    ASSERT_NE(tint, nullptr);
    const ColorSet& wanted = tint->colors[static_cast<std::size_t>(index) % tint->colors.size()];
    // Looks at the last key of the gradient, the colour a particle ends on. The same road index
    // picks the set here, so sky and bursts change together.
    EXPECT_LT(glm::distance(burst.colorMin.colorKeys.back().color, glm::vec3(wanted.gradientMinColorEnd)), 1e-3f);
}

TEST_F(RunMomentsTest, DeveloperModeShowsItsBadgeAndTheMidiTestReadsAFile) {
    if (!GAME_DEVELOPER_BUILD) GTEST_SKIP() << "a release build has no developer mode";
    GameScene::Build();
    ASSERT_TRUE(RunUntil([] { return DataManager::IsLoaded() && GameStateManager::CurrentState() == GameState::Idle; }));
    engine::Transform* badge = UIManager::instance()->versionBuildTexts.front()->transform().Find("DevBadge");
    ASSERT_NE(badge, nullptr);
    EXPECT_FALSE(badge->gameObject().activeSelf());
    // The badge must answer within this call, as no frame runs before it is checked.
    DebugMode::SetOn(true);
    EXPECT_TRUE(badge->gameObject().activeSelf());
    // One frame passes with the mode on before the field and the button are looked up.
    RunFrames(1);
    engine::GameObject* field = engine::GameObject::Find("MidiFile");
    engine::GameObject* button = engine::GameObject::Find("MidiTest");
    ASSERT_NE(field, nullptr);
    ASSERT_NE(button, nullptr);
    field->GetComponent<engine::InputField>()->SetText(std::string(GAME_RESOURCES_DIR) + "/tracks/sunrise_run_Easy.mid");
    // The click handler is raised directly and reads the path from the field, so the text has to
    // be set first.
    button->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_TRUE(HasLogContaining("MidiTest: ")) << "the count and tempo in the developer log";
    EXPECT_TRUE(HasLogContaining("Total notes: "));
    // Besides checking that the badge goes away again, this leaves the mode off when the test
    // ends.
    DebugMode::SetOn(false);
    EXPECT_FALSE(badge->gameObject().activeSelf());
}

}  // namespace
