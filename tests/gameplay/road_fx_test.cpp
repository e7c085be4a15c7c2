/*
 * Checks which effects a tile plays as its state changes, and who owns them. The fixture replaces
 * the component's effect source with one that notes each request and spawns from a small pool, so
 * tests can compare what was asked for with what the tile holds. Setting a tile's state is what
 * starts an effect, and it is read back at once without a frame. The last test leaves the source
 * unused and plays an effect that is part of the tile itself.
 */
#include "gameplay/ObjectPool.h"
#include "gameplay/RoadFxComponent.h"
#include "gameplay/RoadTile.h"
#include "level/TileData.h"
#include "tests/support/GameTest.h"

#include "platform/engine/GameObject.h"

#include <vector>

namespace {

// One request to the effect source, kept so a test can check the id, offset and parent that the
// component worked out.
struct Asked {
    int callID = 0;
    float offset = 0.0f;
    const engine::Transform* at = nullptr;
};

class RoadFxTest : public GameTest {
protected:
    // Shared by the tiles of a test through a pointer, so changing it after MakeTile also changes
    // tiles that already exist.
    TileData data{2, 0};
    engine::GameObject* effectTemplate = nullptr;
    std::vector<Asked> asked;

    void SetUp() override {
        GameTest::SetUp();
        data.moveType = MoveType::Run;
        effectTemplate = engine::GameObject::Create("RoadFx");
        // The template is off so that it is never itself seen as a playing effect.
        effectTemplate->SetActive(false);
        ObjectPool::CreatePool(effectTemplate, 2, false);
        // Set again for every test, because the function captures the current fixture.
        RoadFxComponent::roadFxSource = [this](engine::Transform& at, int callID, float offset) {
            asked.push_back({callID, offset, &at});
            // Spawns under the transform it was given, so the effect moves with the tile's render.
            return ObjectPool::Spawn(effectTemplate, &at);
        };
    }

    // A tile with a render child and a pooled-effect entry per state.
    RoadFxComponent* MakeTile(std::vector<ObjectState> states, bool useCallID = true) {
        engine::GameObject* object = engine::GameObject::Create("Tile");
        RoadTile* tile = object->AddComponent<RoadTile>();
        tile->data = &data;
        // The render child must exist before a state is set, as the effect is placed on it.
        tile->render = engine::GameObject::Create(RoadTile::RenderName, &object->transform());
        auto* fx = object->AddComponent<RoadFxComponent>();
        fx->useCallID = useCallID;
        fx->applyType = MoveType::Run;
        // Entries start without an effect object, so anything found there later was put there by
        // the component.
        for (const ObjectState state : states) fx->fxObjects.push_back({0, state, nullptr, 0});
        return fx;
    }

    static RoadTile& TileOf(RoadFxComponent& fx) { return *fx.objectBase.Get(); }
};

TEST_F(RoadFxTest, CallIdFollowsShapeSizeAndPerfectHit) {
    struct Case {
        TileShape shape;
        int size;
        ObjectState state;
        int expected;
    };
    // The id is 100 for a circle, plus ten times the size, plus 1 for a perfect hit. A perfect hit
    // on a circle of size 2 gives 100 + 20 + 1 = 121, and a normal one on a square of size 1 gives
    // 10.
    const std::vector<Case> cases{
        {TileShape::Circle, 2, ObjectState::DoActionPerfectLeft, 121},
        {TileShape::Square, 1, ObjectState::DoActionPerfectLeft, 11},
        {TileShape::Square, 1, ObjectState::DoActionNormalLeft, 10},
        {TileShape::Circle, 3, ObjectState::DoActionNormalLeft, 130},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the single request checked below belongs to this tile.
        asked.clear();
        data.shape = c.shape;
        data.size = c.size;
        RoadFxComponent* fx = MakeTile({c.state});
        TileOf(*fx).SetState(c.state);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].callID, c.expected);
        EXPECT_EQ(fx->fxObjects[0].callID, c.expected);
        EXPECT_EQ(asked[0].at, &TileOf(*fx).renderTransform()) << "the effect sits on the render";
        EXPECT_FLOAT_EQ(asked[0].offset, fx->offset);
        EXPECT_EQ(fx->fxObjects[0].plays, 1);
    }
}

TEST_F(RoadFxTest, OnlyEntriesOfTheReachedStateOnTilesOfTheAppliedMoveTypePlay) {
    RoadFxComponent* fx = MakeTile({ObjectState::DoActionPerfectLeft, ObjectState::Die});
    TileOf(*fx).SetState(ObjectState::Die);
    EXPECT_EQ(fx->fxObjects[0].plays, 0);
    EXPECT_EQ(fx->fxObjects[1].plays, 1);
    // Reaches the existing tile through the shared data. The entry for a perfect hit now has the
    // right state but the wrong move type, so the request made for Die stays the only one.
    data.moveType = MoveType::Jump;
    TileOf(*fx).SetState(ObjectState::DoActionPerfectLeft);
    EXPECT_EQ(fx->fxObjects[0].plays, 0) << "a jump tile is not the applied type";
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(RoadFxTest, PooledEffectsGoBackWhenTheTileIsSwitchedOff) {
    RoadFxComponent* fx = MakeTile({ObjectState::DoActionPerfectLeft});
    TileOf(*fx).SetState(ObjectState::DoActionPerfectLeft);
    engine::GameObject* effect = fx->fxObjects[0].particleFx.Get();
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(ObjectPool::IsSpawned(effect));
    fx->gameObject().SetActive(false);
    EXPECT_FALSE(ObjectPool::IsSpawned(effect));
    // The entry also lets go of the effect. A kept pointer could reach an object the pool has
    // since handed to another tile.
    EXPECT_EQ(fx->fxObjects[0].particleFx.Get(), nullptr);
}

TEST_F(RoadFxTest, ACopiedTileWatchesItselfAndPlaysItsOwnFixedEffect) {
    engine::GameObject* holder = engine::GameObject::Create("Templates");
    holder->SetActive(false);
    // With useCallID off the entry plays the object it already holds and the source is not asked.
    RoadFxComponent* original = MakeTile({ObjectState::DoAction}, false);
    original->transform().SetParent(&holder->transform(), false);
    engine::GameObject* spark = engine::GameObject::Create("Spark", &original->transform());
    spark->SetActive(false);
    // Both links point into the original on purpose: the copy has to turn them into links to its
    // own tile and its own spark, or it would light the template's.
    original->fxObjects[0].particleFx = spark;
    original->objectBase = original->gameObject().GetComponent<RoadTile>();

    engine::GameObject* copy = engine::GameObject::Instantiate(original->gameObject());
    auto* copied = copy->GetComponent<RoadFxComponent>();
    RoadTile* copiedTile = copy->GetComponent<RoadTile>();
    copiedTile->data = &data;
    copiedTile->SetState(ObjectState::DoAction);
    ASSERT_EQ(copied->objectBase.Get(), copiedTile);
    engine::Transform* ownSpark = copy->transform().Find("Spark");
    ASSERT_NE(ownSpark, nullptr);
    EXPECT_EQ(copied->fxObjects[0].particleFx.Get(), &ownSpark->gameObject());
    EXPECT_TRUE(ownSpark->gameObject().activeSelf());
    EXPECT_FALSE(spark->activeSelf()) << "the template's effect stays off";
    EXPECT_TRUE(asked.empty());
}

}  // namespace
