// A packaged stage played by the game itself: what its road objects (watched
// on the copies the road spawned) and the scenery do by their states.
#include "core/GameStateManager.h"
#include "gameplay/EnemyRagdoll.h"
#include "gameplay/GOStateManager.h"
#include "gameplay/JumpObjectFx.h"
#include "gameplay/NoteComponent.h"
#include "gameplay/NoteFxComponent.h"
#include "gameplay/NoteMovement.h"
#include "gameplay/NoteMovingComponent.h"
#include "gameplay/NoteRotateComponent.h"
#include "gameplay/ObjectActiveByState.h"
#include "gameplay/RoadCompanions.h"
#include "gameplay/RoadTile.h"
#include "gameplay/TileCurveMovement.h"
#include "gameplay/TileObjectActive.h"
#include "gameplay/TileScale.h"
#include "gameplay/VisualFactory.h"
#include "level/TileData.h"
#include "platform/engine/GameObject.h"
#include "tests/support/HeadlessGameTest.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>

namespace {

// Live copies only: the templates sit under a holder that stays off.
template <class T>
std::vector<T*> Spawned() {
    std::vector<T*> live;
    // Asked anew on every frame rather than kept, because a copy that is switched off drops out of
    // the list and one switched on joins it.
    for (T* component : engine::GameObject::RegisteredOfType<T>())
        if (component->isActiveAndEnabled()) live.push_back(component);
    return live;
}

// Each test hands Play a callback that gathers extremes or counts into locals over the run, and
// judges them once Play returns. A single frame could miss the short moments looked for, such as a
// hammer halfway down.
class RoadCompanionsRunTest : public HeadlessGameTest {
protected:
    // Plays the stage whose level file lays the swaying rings to its end,
    // looking at the scene after every frame of the run.
    void Play(const std::function<void()>& look) {
        LoadStageToReady("sunrise_run", LevelMode::Hard);
        // A fatal failure inside LoadStageToReady leaves only that function, so it has to be asked
        // for here before the game is started.
        if (HasFatalFailure()) return;
        GameStateManager::Play();
        ASSERT_TRUE(RunUntil(
            [&] {
                // Looks before testing the state, so the frame that reaches WaitComplete is still
                // seen. The wait for Complete further down does not look, and nothing after that
                // frame enters the measurements.
                look();
                return GameStateManager::CurrentState() == GameState::WaitComplete;
            },
            60 * 120));
        EXPECT_TRUE(RunUntil([] { return GameStateManager::CurrentState() == GameState::Complete; }));
    }
};

TEST_F(RoadCompanionsRunTest, TilesGrowOrSweepInAndStandInPlaceWhenTheBallComes) {
    // The start values are those of tiles that never move: full size and no distance. If no tile
    // grew or swept, the first two expectations would fail.
    float smallest = 1.0f, farthest = 0.0f, offAtReach = 0.0f;
    Play([&] {
        for (TileScale* grow : Spawned<TileScale>()) {
            const RoadTile* tile = grow->tile.Get();
            const float scale = tile->transform().localScale().x;
            smallest = std::min(smallest, scale);
            // Scale and distance errors share offAtReach, and one limit of 0.001 covers both. A
            // tile at scale 0.4 before DoAction just lowers smallest; one at 0.98 during DoAction
            // would add 0.02 and fail.
            if (tile->State() == ObjectState::DoAction) offAtReach = std::max(offAtReach, std::fabs(scale - 1.0f));
        }
        for (TileCurveMovement* sweep : Spawned<TileCurveMovement>()) {
            const RoadTile* tile = sweep->tile.Get();
            // Measured against the tile's own place on the road, so a tile still on its way in
            // counts by how far it has left to go.
            const float off = glm::distance(tile->transform().position(), tile->tilePosition());
            farthest = std::max(farthest, off);
            if (tile->State() == ObjectState::DoAction) offAtReach = std::max(offAtReach, off);
        }
    });
    EXPECT_LT(smallest, 0.5f) << "single and middle tiles grow in";
    EXPECT_GT(farthest, 2.0f) << "outer tiles sweep in from their side";
    EXPECT_LT(offAtReach, 1e-3f) << "in place and full size once within the ball's reach";
}

TEST_F(RoadCompanionsRunTest, TilesLightWithinReachAndGlowAfterAPerfectLanding) {
    int reachLit = 0, reachWrong = 0, perfectLit = 0, perfectWrong = 0;
    Play([&] {
        for (ObjectActiveByState* shown : Spawned<ObjectActiveByState>()) {
            // The cast is unchecked and holds as long as these components stand on road tiles; on
            // another kind of object the state below would be read through the wrong type.
            const auto* tile = static_cast<const RoadTile*>(shown->objectBase.Get());
            if (!shown->_sceneObject->activeSelf()) continue;
            // Counts are per object and frame, so a tile lit for ten frames adds ten. The wrong
            // count must stay at 0, which makes a single bad frame enough to fail.
            ++reachLit;
            reachWrong += tile->State() != ObjectState::DoAction;
        }
        // Rebuilt every frame: one object can carry several TileObjectActive components, and the
        // set lets it count once per frame.
        std::set<const engine::GameObject*> glows;
        // No check for being lit is needed here, as Spawned already leaves out components whose
        // object is off.
        for (TileObjectActive* switched : Spawned<TileObjectActive>()) {
            if (!glows.insert(&switched->gameObject()).second) continue;
            ++perfectLit;
            const ObjectState state = switched->tile->State();
            // Init and Show lie before a landing and Hide after the tile is passed. Other states
            // are accepted, DoAction among them.
            perfectWrong += state == ObjectState::Init || state == ObjectState::Show || state == ObjectState::Hide;
        }
    });
    EXPECT_GT(reachLit, 0);
    EXPECT_EQ(reachWrong, 0) << "lit only while the tile is within reach";
    EXPECT_GT(perfectLit, 0);
    EXPECT_EQ(perfectWrong, 0) << "glowing only after a landing and until passed";
}

TEST_F(RoadCompanionsRunTest, NotesSpringSwingAndSwayAsTheBallComes) {
    float lifting = 0.0f, raised = 0.0f, swinging = 0.0f, sway = 0.0f;
    Play([&] {
        for (NoteMovement* lift : Spawned<NoteMovement>()) {
            const float y = lift->targetTranform->transform().localPosition().y;
            // Counts only heights clearly between rest and target, so a diamond standing still at
            // either end proves nothing. With a target of 1, a height of 0.5 counts and 0.97 does
            // not.
            if (y > 0.05f && y < lift->targetValue.y - 0.05f) lifting = y;
        }
        for (NoteRotateComponent* swing : Spawned<NoteRotateComponent>()) {
            // The angle of a quaternion carries no direction, so this tells how far the hammer is
            // turned but not to which side.
            const float angle = glm::degrees(glm::angle(swing->_transform->transform().localRotation()));
            raised = std::max(raised, angle);
            // Between 5 and 55 degrees the hammer is on its way; the raised pose is proved
            // separately by the largest angle passing 55.
            if (angle > 5.0f && angle < 55.0f) swinging = angle;
        }
        // The maximum starts at 0, so only a sway towards positive x can raise it, and rings that
        // are not active are left out.
        for (NoteMovingComponent* ring : Spawned<NoteMovingComponent>())
            if (ring->isActive) sway = std::max(sway, ring->objectBase->transform().localPosition().x);
    });
    EXPECT_GT(lifting, 0.0f) << "a diamond seen springing up";
    EXPECT_GT(raised, 55.0f) << "hammers stand raised";
    EXPECT_GT(swinging, 0.0f) << "a hammer seen swinging down";
    EXPECT_GT(sway, 0.5f) << "a ring sways over to the next lane";
}

TEST_F(RoadCompanionsRunTest, StarsSparkleMarksAreLitAgainAndFiguresFollowTheirNotes) {
    int sparkles = 0, relit = 0, dim = 0, following = 0;
    // Kept over the whole run and keyed by the component's address, which stays the same when a
    // copy is used again.
    std::set<const NoteComponent*> spent;
    Play([&] {
        // Adds one for each effect with live particles on each frame, so the sum says that
        // sparkles were seen, not how many there were.
        for (NoteFxByState* fx : Spawned<NoteFxByState>()) sparkles += fx->particle->particleCount() > 0;
        for (JumpObjectFx* mark : Spawned<JumpObjectFx>()) {
            const auto* note = static_cast<const NoteComponent*>(mark->objectBase.Get());
            if (note->State() == ObjectState::Die) spent.insert(note);
            // Used again after it was spent: lit as when it was new.
            if (note->State() != ObjectState::DoAction || !spent.contains(note)) continue;
            // Takes the first colour entry as the arrow, so a mark must have at least one. A mark
            // in any other colour counts as dim, and one such frame fails the test.
            const ChangeColorObject& arrow = mark->changeColors.front();
            (arrow.spriteObject->color == arrow.activeColor ? relit : dim) += 1;
        }
        // Counts elements that point at the note on their own object. A copy still tied to its
        // template's note would not match.
        for (DoActionElement* element : Spawned<DoActionElement>())
            following += element->element.Get() == element->gameObject().GetComponent<NoteComponent>();
    });
    EXPECT_GT(sparkles, 0);
    EXPECT_TRUE(HasLog("[NoteFxByState] Active"));
    EXPECT_GT(relit, 0) << "jump marks are used again in a run";
    EXPECT_EQ(dim, 0);
    EXPECT_GT(following, 0);
}

TEST_F(RoadCompanionsRunTest, TheLanternRisesRestsAloftAndSinksBack) {
    std::set<std::string> visited;
    // Started the wrong way round so the first height replaces both. If the lantern is never found
    // they stay as they are and the height check fails.
    float lowest = 1e9f, highest = -1e9f;
    bool listening = false;
    Play([&] {
        engine::GameObject* lantern = engine::GameObject::Find(VisualFactory::LanternName);
        // The lantern is looked up on every frame and may be absent; such frames are skipped.
        if (lantern == nullptr) return;
        const float y = lantern->transform().localPosition().y;
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
        // Subscribes once, on the first frame the lantern is seen; without the flag every frame
        // would add another listener.
        if (listening) return;
        listening = true;
        lantern->GetComponent<GOStateManager>()->OnStateChanged.AddForever(
            [&visited](const std::string& now, const std::string&) { visited.insert(now); });
    });
    // Holds the states entered after subscribing, so one the lantern was already in counts only
    // when it is entered again. A set drops repeats and order, so the sequence itself is not
    // tested.
    EXPECT_EQ(visited, (std::set<std::string>{"Low", "Rise", "High", "Sink"}));
    EXPECT_GT(highest, lowest + 2.0f);
}

}  // namespace
