/*
 * Releases and restores a rock made of three stacked pieces, to check breakable scenery. The
 * fixture builds the manager, the rock and its pieces, then calls Init on the manager and on the
 * rock. From then on a piece is read through its body: kinematic means at rest, not kinematic
 * means knocked loose. Blasts and ball contacts loosen pieces, and the manager's reset holds them
 * again and moves them home. Layer names and physics are shared beyond one test, so TearDown
 * undoes both.
 */
#include "gameplay/TouchableItem.h"
#include "gameplay/TouchableManager.h"
#include "gameplay/TouchableObject.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "tests/support/GameTest.h"

#include <string>
#include <vector>

namespace {

// The contact test puts its sphere on this layer; the crate test leaves its sphere on the layer it
// is created with.
constexpr int BallLayer = 8;

// A rock of three stacked pieces, levels 0 to 2, under a scenery manager.
class TouchableTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::Physics::Install();
        engine::LayerMask::SetLayerName(BallLayer, "Ball");
        // Without gravity a loosened piece moves by what pushed it, so a rise in height after a
        // blast is the blast's doing.
        engine::Physics::SetGravity({0.0f, 0.0f, 0.0f});
        manager = engine::GameObject::Create("Scenery")->AddComponent<TouchableManager>();
        engine::GameObject* rockObject = engine::GameObject::Create("Rock", &manager->transform());
        // Piece i therefore has the local position (0, i, 0) and the world position (0, i, 20);
        // the tests use both.
        rockObject->transform().SetLocalPosition({0.0f, 0.0f, 20.0f});
        rock = rockObject->AddComponent<TouchableObject>();
        for (int level = 0; level < 3; ++level) {
            engine::GameObject* piece = engine::GameObject::Create("Piece" + std::to_string(level), &rockObject->transform());
            piece->transform().SetLocalPosition({0.0f, static_cast<float>(level), 0.0f});
            // The fixture adds no body or collider to a piece, so those the tests find come from
            // the gameplay code.
            piece->AddComponent<TouchableItem>()->Level = level;
            pieces.push_back(piece);
        }
        // Both calls come after the pieces exist and have their levels.
        manager->Init();
        rock->Init();
    }
    void TearDown() override {
        engine::LayerMask::ResetNames();
        engine::Physics::Reset();
        GameTest::TearDown();
    }
    // Gives null once the body is gone. Kinematic() reads through it unchecked, so call that only
    // while the three pieces have bodies.
    engine::Rigidbody* Body(int index) const { return pieces[index]->GetComponent<engine::Rigidbody>(); }
    std::vector<bool> Kinematic() const {
        std::vector<bool> states;
        for (int i = 0; i < 3; ++i) states.push_back(Body(i)->isKinematic);
        return states;
    }

    TouchableManager* manager = nullptr;
    TouchableObject* rock = nullptr;
    std::vector<engine::GameObject*> pieces;
};

TEST_F(TouchableTest, InitPreparesEveryPieceAtRest) {
    EXPECT_EQ(TouchableManager::Instance(), manager);
    ASSERT_EQ(manager->objects().size(), 1u);
    for (int i = 0; i < 3; ++i) {
        auto* item = pieces[i]->GetComponent<TouchableItem>();
        EXPECT_EQ(item->parentObject(), rock);
        // Stops the test here on a missing body, since the Kinematic() call at the end would read
        // through null.
        ASSERT_NE(Body(i), nullptr);
        EXPECT_TRUE(pieces[i]->GetComponent<engine::BoxCollider>()->isTrigger());
        // The origin is kept in world space: piece 2 is at local height 2 under a rock at z 20,
        // which gives (0, 2, 20).
        EXPECT_EQ(item->originPosition, glm::vec3(0.0f, static_cast<float>(i), 20.0f));
    }
    EXPECT_EQ(Kinematic(), (std::vector<bool>{true, true, true}));
}

TEST_F(TouchableTest, ExplosionThrowsPiecesAndResetBringsThemHome) {
    // The centre is one unit below piece 0 on the rock's axis, so being pushed away from it raises
    // a piece.
    manager->Explotion(50.0f, {0.0f, -1.0f, 20.0f}, 0.0f);
    EXPECT_EQ(Kinematic(), (std::vector<bool>{false, false, false}));
    RunFrames(10);
    for (int i = 0; i < 3; ++i) EXPECT_GT(pieces[i]->transform().localPosition().y, static_cast<float>(i)) << i;

    // Gives the reset a known quarter turn to undo, whatever the blast did to the rotation.
    pieces[2]->transform().SetLocalEulerAngles({0.0f, 90.0f, 0.0f});
    manager->ResetEnvironment();
    // The pieces are held again at once, while the way home takes ResetDuration; the extra 0.1 s
    // below lets it finish.
    EXPECT_EQ(Kinematic(), (std::vector<bool>{true, true, true}));
    RunSeconds(TouchableItem::ResetDuration + 0.1);
    for (int i = 0; i < 3; ++i) {
        const glm::vec3 local = pieces[i]->transform().localPosition();
        EXPECT_NEAR(glm::distance(local, glm::vec3(0.0f, static_cast<float>(i), 0.0f)), 0.0f, 1e-4f) << i;
    }
    EXPECT_NEAR(pieces[2]->transform().localEulerAngles().y, 0.0f, 1e-3f);
}

TEST_F(TouchableTest, BallContactDropsPiecesFromItsLevelUp) {
    struct Case {
        bool relative;
        std::vector<bool> kinematic;
    };
    // The ball meets level 1 in both cases. A relative piece takes the one above along, so 1 and 2
    // come loose; otherwise piece 1 falls out alone and piece 2 stays.
    const Case cases[] = {
        {true, {true, false, false}},
        {false, {true, false, true}},
    };
    for (const Case& c : cases) {
        // Piece 2, loosened by the first case, must be held again or the second would find it
        // already free.
        manager->ResetEnvironment();
        pieces[1]->GetComponent<TouchableItem>()->isRelative = c.relative;
        engine::GameObject* ball = engine::GameObject::Create("Ball");
        ball->SetLayer(BallLayer);
        ball->transform().SetPosition({0.0f, 1.0f, 20.0f});
        auto* sphere = ball->AddComponent<engine::SphereCollider>();
        sphere->SetDynamic(true);
        sphere->SetRadius(0.2f);  // inside the middle piece alone
        RunFrames(3);
        EXPECT_EQ(Kinematic(), c.kinematic) << c.relative;
        // Removed at once, so that the old ball is not still touching the rock when the next case
        // resets it.
        engine::Object::DestroyImmediate(ball);
    }
}

// Same place, radius and dynamic flag as the ball in the contact test, so the layer is what makes
// the difference.
TEST_F(TouchableTest, OtherLayersDoNotTouch) {
    engine::GameObject* other = engine::GameObject::Create("Crate");
    other->transform().SetPosition({0.0f, 1.0f, 20.0f});
    auto* sphere = other->AddComponent<engine::SphereCollider>();
    sphere->SetDynamic(true);
    sphere->SetRadius(0.2f);
    RunFrames(3);
    EXPECT_EQ(Kinematic(), (std::vector<bool>{true, true, true}));
}

TEST_F(TouchableTest, ExplosionWarnsWithTheObjectNameForAPieceWithoutItem) {
    engine::GameObject* loose = engine::GameObject::Create("Loose", &rock->transform());
    // Put straight into the list the blast goes through, with no TouchableItem on it. The warning
    // names the rock, not the loose child, and the three real pieces are still released.
    rock->Children.emplace_back(loose);
    rock->Explotion(10.0f, {0.0f, 0.0f, 20.0f}, 5.0f);
    EXPECT_TRUE(HasLog("[TouchableObject] Rock"));
    EXPECT_EQ(Kinematic(), (std::vector<bool>{false, false, false}));
}

TEST_F(TouchableTest, DestroyComponentRemovesBodyColliderAndItemAtOnce) {
    // No frame runs before the checks, so the removal may not be put off to the end of a frame.
    pieces[0]->GetComponent<TouchableItem>()->DestroyComponent();
    EXPECT_EQ(pieces[0]->GetComponent<TouchableItem>(), nullptr);
    EXPECT_EQ(pieces[0]->GetComponent<engine::Rigidbody>(), nullptr);
    EXPECT_EQ(pieces[0]->GetComponent<engine::BoxCollider>(), nullptr);
    manager->ResetEnvironment();  // the piece is simply left out
}

}  // namespace
