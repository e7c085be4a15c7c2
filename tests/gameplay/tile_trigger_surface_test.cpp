/*
 * Checks how tiles report a ball passing over them and how figures find the ground beneath them.
 * The trigger tests call the enter and exit handlers by hand and collect what PlayerController's
 * move-state event passes on. The surface tests lay a box under a walker and call Follow, which
 * must either place and turn the walker or leave it alone. The last test takes a figure from the
 * pool manager's templates, spawns two copies and lets frames move them with the floor.
 */
#include "gameplay/SurfaceMoveComponent.h"
#include "gameplay/TileMoveTrigger.h"
#include "tests/support/GameTest.h"

#include "gameplay/ObjectPool.h"
#include "gameplay/PlayerController.h"
#include "gameplay/PoolManager.h"
#include "gameplay/RoadFactory.h"
#include "gameplay/RoadTemplates.h"
#include "gameplay/RoadTile.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/BoxCollider.h"

#include <vector>

namespace {

using TileTriggerTest = GameTest;

// One call of the event, its arguments kept in the order the listener receives them.
struct Report {
    glm::vec3 position;
    RoadTile* tile;
    bool enter;
};

TEST_F(TileTriggerTest, EnteringAndLeavingReportTheTileAndItsPlace) {
    engine::GameObject* object = engine::GameObject::Create("Tile");
    object->transform().SetPosition({2.0f, 0.0f, 30.0f});
    auto* tile = object->AddComponent<RoadTile>();
    engine::GameObject* zone = engine::GameObject::Create("MoveTrigger", &object->transform());
    zone->AddComponent<engine::BoxCollider>()->SetTrigger(true);
    // The trigger's tile is not assigned here, yet the reports must name it, so the trigger has to
    // find it from its place under the tile object.
    auto* trigger = zone->AddComponent<TileMoveTrigger>();
    std::vector<Report> reports;
    // The callback writes into reports, which is declared before the handle and so is destroyed
    // after it.
    auto listening = PlayerController::OnPlayerMoveStateProcessAction.Add(
        [&reports](glm::vec3 position, RoadTile* which, bool enter) { reports.push_back({position, which, enter}); });
    auto* ball = engine::GameObject::Create("Ball")->AddComponent<engine::BoxCollider>();
    // The handlers are called directly, so no physics step is needed and the ball's position does
    // not matter.
    trigger->OnTriggerEnter(*ball);
    trigger->OnTriggerExit(*ball);
    // Stops the test on a wrong count, since the lines below index both reports.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].position, glm::vec3(2.0f, 0.0f, 30.0f));
    EXPECT_EQ(reports[0].tile, tile);
    EXPECT_TRUE(reports[0].enter);
    EXPECT_FALSE(reports[1].enter);
    // Without a tile there is nothing to report.
    trigger->tile = nullptr;
    trigger->OnTriggerEnter(*ball);
    EXPECT_EQ(reports.size(), 2u);
}

// The walker stands at y 1 with its two ray origins half a unit above it, at z 0.5 and -0.5, so a
// surface around y 0 lies beneath both.
class SurfaceMoveTest : public GameTest {
protected:
    SurfaceMoveComponent* walker = nullptr;

    void SetUp() override {
        GameTest::SetUp();
        engine::GameObject* object = engine::GameObject::Create("Walker");
        object->transform().SetPosition({0.0f, 1.0f, 0.0f});
        walker = object->AddComponent<SurfaceMoveComponent>();
        walker->offsetY = 0.25f;
        for (std::size_t i = 0; i < 2; ++i) {
            engine::GameObject* origin = engine::GameObject::Create("Origin", &object->transform());
            origin->transform().SetLocalPosition({0.0f, 0.5f, i == 0 ? 0.5f : -0.5f});
            walker->rayOrigins[i] = origin;
        }
    }
};

TEST_F(SurfaceMoveTest, StandsOnTheSlopeBelowItTurnedToItsNormal) {
    engine::GameObject* ground = engine::GameObject::Create("Slope");
    ground->transform().SetEulerAngles({20.0f, 0.0f, 0.0f});
    auto* box = ground->AddComponent<engine::BoxCollider>();
    box->SetSize({10.0f, 0.2f, 10.0f});
    // The box is 0.2 high, so a centre at -0.1 puts its top face at local y 0. The face then
    // passes through the object's origin whatever the tilt, and the height above it is a plain dot
    // product with the normal.
    box->SetCenter({0.0f, -0.1f, 0.0f});
    ASSERT_TRUE(walker->Follow());
    const glm::vec3 normal = ground->transform().up();
    EXPECT_NEAR(glm::dot(walker->transform().up(), normal), 1.0f, 1e-4f);
    // offsetY above the surface, which passes through the slope's origin.
    EXPECT_NEAR(glm::dot(walker->transform().position(), normal), 0.25f, 1e-3f);
}

// A failed Follow must change nothing: it answers false and the position still reads exactly (0,
// 1, 0).
TEST_F(SurfaceMoveTest, StaysWhereItIsWhenOneRayFindsNothing) {
    engine::GameObject* ground = engine::GameObject::Create("Ledge");
    ground->transform().SetPosition({0.0f, 0.0f, 2.0f});
    auto* box = ground->AddComponent<engine::BoxCollider>();
    box->SetSize({2.0f, 0.2f, 2.0f});
    EXPECT_FALSE(walker->Follow()) << "only the front ray is over the ledge";
    EXPECT_EQ(walker->transform().position(), glm::vec3(0.0f, 1.0f, 0.0f));
}

// The hammers' figures as the road spawns them: each copy stands on the
// tiles below it with feet of its own, also when the floor drops away.
using SpawnedFigureTest = GameTest;

TEST_F(SpawnedFigureTest, KeepsItsOwnFeetOnTheFloor) {
    RoadFactory::Create();
    engine::GameObject* hammer = PoolManager::Instance()->GetElementTemplate(NoteObjectType::O2F);
    ASSERT_NE(hammer, nullptr);
    engine::GameObject* floor = engine::GameObject::Create("Floor");
    // The floor takes the tile layer, so that it stands in for the road's tiles under the figures.
    floor->SetLayer(RoadTemplates::Layer(RoadTemplates::TileLayer));
    auto* box = floor->AddComponent<engine::BoxCollider>();
    box->SetSize({6.0f, 0.2f, 6.0f});
    box->SetCenter({0.0f, -0.1f, 0.0f});

    std::vector<SurfaceMoveComponent*> figures;
    // Two copies of the same template, so that feet shared between copies, or still belonging to
    // the template, would show up in the ancestry check.
    for (int i = 0; i < 2; ++i) {
        engine::GameObject* note = ObjectPool::Spawn(hammer, nullptr, glm::vec3(0.0f, 0.3f, 0.0f));
        ASSERT_NE(note, nullptr);
        SurfaceMoveComponent* feet = note->GetComponentInChildren<SurfaceMoveComponent>();
        ASSERT_NE(feet, nullptr);
        for (const auto& origin : feet->rayOrigins) {
            ASSERT_NE(origin.Get(), nullptr);
            EXPECT_TRUE(origin->transform().IsChildOf(feet->transform())) << "the copy's own feet";
        }
        figures.push_back(feet);
    }
    RunFrames(1);
    for (SurfaceMoveComponent* feet : figures) {
        EXPECT_TRUE(feet->Follow());
        EXPECT_NEAR(feet->transform().position().y, 0.0f, 1e-4f) << "standing on the floor";
    }
    // Follow is not called after this, so it is the frame itself that has to bring the figures
    // down 1.5.
    floor->transform().SetPosition({0.0f, -1.5f, 0.0f});
    RunFrames(1);
    for (SurfaceMoveComponent* feet : figures)
        EXPECT_NEAR(feet->transform().position().y, -1.5f, 1e-4f) << "down with the floor";
}

}  // namespace
