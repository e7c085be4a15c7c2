/*
 * Checks what RoadFactory::Create puts into an empty scene: the root objects, the templates held
 * by the pool manager, the layers they use and the pools made from them. Create runs once before
 * each test, and the singletons it leaves behind are the way in. Templates can be read at once,
 * but pool sizes and the hidden end flat are looked at after one frame.
 */
#include "gameplay/EndFlat.h"
#include "gameplay/EnvironmentController.h"
#include "gameplay/MoveActionSpot.h"
#include "gameplay/NoteComponent.h"
#include "gameplay/ObjectPool.h"
#include "gameplay/PoolManager.h"
#include "gameplay/RoadController.h"
#include "gameplay/RoadFactory.h"
#include "gameplay/RoadFxComponent.h"
#include "gameplay/RoadPiece.h"
#include "gameplay/RoadSegment.h"
#include "gameplay/RoadTemplates.h"
#include "gameplay/RoadTile.h"
#include "tests/support/GameTest.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/LayerMask.h"

#include <string>
#include <vector>

namespace {

class RoadFactoryTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        RoadFactory::Create();
    }
    // Dereferences the singleton unchecked, which works because SetUp has already created it.
    static PoolManager& Pools() { return *PoolManager::Instance(); }
};

TEST_F(RoadFactoryTest, BuildsTheRoadsObjectsInTheOrderTheSceneNeeds) {
    std::vector<std::string> roots;
    for (const engine::Transform* root : engine::Scene::Current().roots()) roots.push_back(root->gameObject().name());
    // Comparing whole lists fixes the order and also rules out any further root object.
    EXPECT_EQ(roots, (std::vector<std::string>{"ObjectPool", "PoolManager", "RoadController", "EndFlat",
                                               "EnvironmentController"}));
    EXPECT_EQ(ObjectPool::instance()->gameObject().name(), "ObjectPool");
    ASSERT_NE(RoadController::Instance(), nullptr);
    ASSERT_NE(EnvironmentController::Instance(), nullptr);
    ASSERT_NE(EndFlat::Current(), nullptr);
    EXPECT_EQ(RoadController::Instance()->endFlat.Get(), &EndFlat::Current()->gameObject());
    const int tileLayer = engine::LayerMask::NameToLayer(RoadTemplates::TileLayer);
    // Checked before the number is turned into a mask, as a name without a layer has no valid
    // number.
    ASSERT_GE(tileLayer, 0);
    // The controller holds the mask made from the layer, not the layer's number, so the two must
    // not be compared directly.
    EXPECT_EQ(RoadController::Instance()->tileLayer, engine::LayerMask::FromLayer(tileLayer).value);
}

TEST_F(RoadFactoryTest, EveryTileTypeHasATileTemplateWithItsBoxRenderAndEffects) {
    ASSERT_EQ(Pools().tileObjectDatas.data.size(), 32u);
    // Tile types count from 1, so the 32 entries are types 1 to 32 and 0 is not among them.
    for (int t = 1; t <= 32; ++t) {
        SCOPED_TRACE(t);
        const auto type = static_cast<TileType>(t);
        engine::GameObject* tile = Pools().tileObjectDatas.GetTemplateByFormType(type, 1);
        ASSERT_NE(tile, nullptr);
        EXPECT_NE(tile->GetComponent<RoadTile>(), nullptr);
        EXPECT_NE(tile->GetComponent<engine::BoxCollider>(), nullptr);
        EXPECT_NE(tile->transform().Find(RoadTile::RenderName), nullptr);
        EXPECT_NE(tile->GetComponent<RoadFxComponent>(), nullptr);
        EXPECT_EQ(tile->layer(), engine::LayerMask::NameToLayer(RoadTemplates::TileLayer));
        // Asks about the hierarchy rather than the object's own switch: a template may be on by
        // itself as long as something above it is off.
        EXPECT_FALSE(tile->activeInHierarchy()) << "templates never wake up";
    }
}

TEST_F(RoadFactoryTest, EveryNamedElementHasANoteTemplateOfItsType) {
    // A sample of the named types, not the full list; a new type is covered here only when it is
    // added.
    const std::vector<NoteObjectType> sample{NoteObjectType::X1S, NoteObjectType::END, NoteObjectType::X1L,
                                             NoteObjectType::X1D, NoteObjectType::X1Star, NoteObjectType::XN0,
                                             NoteObjectType::O2R, NoteObjectType::D16};
    for (const NoteObjectType type : sample) {
        SCOPED_TRACE(static_cast<int>(type));
        engine::GameObject* note = Pools().GetElementTemplate(type);
        ASSERT_NE(note, nullptr);
        ASSERT_NE(note->GetComponent<NoteComponent>(), nullptr);
        // A template of another type would pass the other checks, so the type it reports has to
        // match the one asked for.
        EXPECT_EQ(note->GetComponent<NoteComponent>()->Type(), type);
        EXPECT_NE(note->GetComponent<engine::BoxCollider>(), nullptr);
        EXPECT_NE(note->transform().Find(NoteComponent::RenderName), nullptr);
        EXPECT_EQ(note->layer(), engine::LayerMask::NameToLayer(RoadTemplates::NoteLayer));
    }
    // A value without a name must give null rather than some default note, so callers of
    // GetElementTemplate have to be ready for null.
    EXPECT_EQ(Pools().GetElementTemplate(static_cast<NoteObjectType>(50)), nullptr) << "an unnamed value";
}

TEST_F(RoadFactoryTest, FixedTemplatesAndTheirPoolsAreReadyAfterTheFirstFrame) {
    ASSERT_NE(Pools().roadSegmentTemplate.Get(), nullptr);
    EXPECT_NE(Pools().roadSegmentTemplate->GetComponent<RoadSegment>(), nullptr);
    EXPECT_NE(Pools().roadPieceTemplate->GetComponent<RoadPiece>(), nullptr);
    engine::GameObject* spot = Pools().jumpPointTemplate.Get();
    ASSERT_NE(spot, nullptr);
    ASSERT_NE(spot->GetComponent<engine::BoxCollider>(), nullptr);
    // The spot has to be a trigger, so bodies pass through it instead of being stopped.
    EXPECT_TRUE(spot->GetComponent<engine::BoxCollider>()->isTrigger());
    EXPECT_NE(spot->GetComponent<MoveActionSpot>(), nullptr);
    EXPECT_EQ(spot->layer(), engine::LayerMask::NameToLayer(RoadTemplates::SpotLayer));
    // Covers the four square and four circle renders, each of which needs its own template.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NE(Pools().squareRender[i].Get(), nullptr);
        EXPECT_NE(Pools().circleRender[i].Get(), nullptr);
    }
    EXPECT_NE(Pools().tileIcons[0].Get(), nullptr);
    EXPECT_NE(Pools().tileIcons[1].Get(), nullptr);
    // The pools are counted after this frame. Each is filled ahead of use: 10 segments, 20 pieces
    // and 15 jump points.
    RunFrames(1);
    EXPECT_EQ(ObjectPool::CountPooled(Pools().roadSegmentTemplate.Get()), 10);
    EXPECT_EQ(ObjectPool::CountPooled(Pools().roadPieceTemplate.Get()), 20);
    EXPECT_EQ(ObjectPool::CountPooled(Pools().jumpPointTemplate.Get()), 15);
    EXPECT_FALSE(EndFlat::Current()->gameObject().activeSelf()) << "the road hides its end flat";
}

TEST_F(RoadFactoryTest, LayersAlreadyNamedByTheBallAreShared) {
    // SetUp has already named the road's layers. Clearing them lets the test play a scene where
    // the ball came first and took layers 8 and 12.
    engine::LayerMask::ResetNames();
    engine::LayerMask::SetLayerName(8, "Ball");
    engine::LayerMask::SetLayerName(12, RoadTemplates::NoteLayer);
    // Must keep a name that already has a layer and find free ones for the rest. Moving the note
    // layer off 12 would part the road's notes from whatever already uses that number.
    RoadTemplates::EnsureLayers();
    EXPECT_EQ(engine::LayerMask::NameToLayer(RoadTemplates::NoteLayer), 12);
    EXPECT_EQ(engine::LayerMask::NameToLayer("Ball"), 8);
    const int tile = engine::LayerMask::NameToLayer(RoadTemplates::TileLayer);
    const int spot = engine::LayerMask::NameToLayer(RoadTemplates::SpotLayer);
    // The two new layers may take any free numbers from 9 up: 9 and 10 would pass, while 12 or a
    // shared number would not.
    EXPECT_GE(tile, 9);
    EXPECT_GE(spot, 9);
    EXPECT_NE(tile, 12);
    EXPECT_NE(spot, 12);
    EXPECT_NE(tile, spot);
}

}  // namespace
