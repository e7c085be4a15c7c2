/*
 * Checks how effect ids select templates, how road effects are taken from pools and given back,
 * and how element effects are emitted at a point. The fixture creates the ObjectPool and an
 * EffectManager with four square and four circle templates, then activates them so that the pools
 * are filled before a test begins. Tests take effects through EffectManager and return them with
 * ObjectPool::Recycle, and the count of live objects shows whether anything new was created.
 */
#include "gameplay/EffectManager.h"
#include "tests/support/GameTest.h"

#include "gameplay/ObjectPool.h"
#include "platform/engine/GameObject.h"

namespace {

class EffectPoolTest : public GameTest {
protected:
    EffectManager* effects = nullptr;
    std::vector<engine::GameObject*> squares, circles;

    // The pool is created before the manager that uses it. The root stays inactive while the lists
    // are filled, and the holder is switched off before the root is switched on, so the templates
    // themselves never start playing.
    void SetUp() override {
        GameTest::SetUp();
        engine::GameObject::Create("ObjectPool")->AddComponent<ObjectPool>();
        engine::GameObject* root = engine::GameObject::Create("Effects");
        root->SetActive(false);
        effects = root->AddComponent<EffectManager>();
        engine::GameObject* holder = engine::GameObject::Create("Templates", &root->transform());
        for (int i = 0; i < 4; ++i) {
            for (auto* list : {&squares, &circles}) {
                engine::GameObject* fx = engine::GameObject::Create("Fx", &holder->transform());
                auto* system = fx->AddComponent<engine::ParticleSystem>();
                system->bursts = {{0.0f, 5}};
                system->loop = false;
                list->push_back(fx);
            }
            effects->tileFx.emplace_back(squares.back());
            effects->circleFx.emplace_back(circles.back());
        }
        holder->SetActive(false);
        root->SetActive(true);
        RunFrames(1);
    }
};

TEST_F(EffectPoolTest, CallIdsAddressTwoEffectsPerSizeAndOthersNothing) {
    struct Case {
        int id;
        engine::GameObject* expected;
    };
    // The tens digit is the size and the last digit the variant, so the list index is (size - 1) *
    // 2 + variant: 21 gives 3. Circles add 100, so 121 is circle 3. Sizes outside 1 and 2, as in
    // 31 or 1, have no template.
    const Case cases[] = {{21, squares[3]}, {10, squares[0]}, {11, squares[1]}, {110, circles[0]},
                          {121, circles[3]}, {250, nullptr}, {-11, nullptr}, {31, nullptr}, {1, nullptr}};
    for (const Case& c : cases) EXPECT_EQ(effects->RoadFxTemplate(c.id), c.expected) << "id " << c.id;
    EXPECT_EQ(EffectManager::GetRoadFxCallID("Circle", 2, 1), 121);
    EXPECT_EQ(EffectManager::GetRoadFxCallID("Tile", 1, 0), 10);
}

TEST_F(EffectPoolTest, WarmPoolsCreateNothingDuringPlay) {
    engine::GameObject* tile = engine::GameObject::Create("Tile");
    EXPECT_EQ(ObjectPool::CountPooled(squares[0]), EffectManager::FirstTileFxPool);
    EXPECT_EQ(ObjectPool::CountPooled(squares[1]), effects->poolCount);
    // Counted after the tile is created and the pools are filled, so that any later growth comes
    // from taking effects.
    const std::size_t live = engine::Object::LiveCount();
    for (int round = 0; round < 3; ++round) {
        std::vector<engine::GameObject*> shown;
        // Each round takes four of the same effect and one circle and returns them all. Three
        // rounds would raise the live count if the pool made new objects instead of reusing these.
        for (int i = 0; i < 4; ++i) shown.push_back(EffectManager::GetRoadFx(&tile->transform(), 10, 0.1f));
        shown.push_back(EffectManager::GetRoadFx(&tile->transform(), 111, 0.1f));
        RunFrames(2);
        for (engine::GameObject* fx : shown) {
            ASSERT_NE(fx, nullptr);
            EXPECT_GT(fx->GetComponent<engine::ParticleSystem>()->particleCount(), 0) << "it plays";
            ObjectPool::Recycle(fx);
        }
        RunFrames(1);
    }
    EXPECT_EQ(engine::Object::LiveCount(), live);
    EXPECT_EQ(EffectManager::GetRoadFx(&tile->transform(), 250, 0.0f), nullptr);
}

TEST_F(EffectPoolTest, ElementEffectsEmitAtAPointAndIgnoreIndicesBeyondTheList) {
    engine::GameObject* source = engine::GameObject::Create("Spark");
    source->SetActive(false);
    // Keeps the system quiet when it is activated below, so the particles counted come from
    // EmitElementFx alone.
    source->AddComponent<engine::ParticleSystem>()->playOnAwake = false;
    effects->elementFx.emplace_back(source->GetComponent<engine::ParticleSystem>());
    engine::ParticleSystem* spark = effects->elementFx[0].Get();
    ASSERT_NE(spark, nullptr);
    spark->gameObject().SetActive(true);
    // The list has one entry, so 5 and -1 lie beyond its two ends and must emit nothing. The count
    // of exactly 4 afterwards depends on that.
    EffectManager::EmitElementFx({1, 2, 3}, 5, 4);
    EffectManager::EmitElementFx({1, 2, 3}, -1, 4);
    EXPECT_EQ(spark->particleCount(), 0);
    EffectManager::EmitElementFx({1, 2, 3}, 0, 4);
    EXPECT_EQ(spark->particleCount(), 4);
    EXPECT_EQ(spark->transform().position(), glm::vec3(1, 2, 3));
}

}  // namespace
