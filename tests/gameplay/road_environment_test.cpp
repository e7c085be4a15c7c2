/*
 * Checks how the environment controller switches between effects that share one list of items.
 * Choosing an id turns on the items with that id, sets their emission rate and puts the others
 * back to their base rate and off. Each test makes one or more choices on the fixture's three
 * items and reads the list directly, without running a frame.
 */
#include "gameplay/EnvironmentController.h"
#include "tests/support/GameTest.h"

#include "platform/engine/GameObject.h"

namespace {

class RoadEnvironmentTest : public GameTest {
protected:
    EnvironmentController* environment = nullptr;

    void SetUp() override {
        GameTest::SetUp();
        environment = engine::GameObject::Create("Environment")->AddComponent<EnvironmentController>();
        // Ids 0, 1 and a second item of id 1 (both run when 1 is chosen).
        for (const int id : {0, 1, 1}) {
            EnviFxItem item;
            item.id = id;
            item.item = engine::GameObject::Create("Fx" + std::to_string(id));
            // Base rates are 10 for id 0 and 11 for both items of id 1, so a restored rate shows
            // which item it came from.
            item.baseValue = 10.0f + static_cast<float>(id);
            item.emissionRate = item.baseValue;
            environment->enviFxItem.push_back(item);
        }
    }

    // Takes the position in the list, not the id: positions 1 and 2 both hold id 1.
    bool Shown(std::size_t i) const { return environment->enviFxItem[i].item->activeSelf(); }
};

TEST_F(RoadEnvironmentTest, ChoosingAnEffectRunsItsItemsAtTheLevelsRateAndSwitchesTheOthersOff) {
    EXPECT_EQ(EnvironmentController::Instance(), environment);
    environment->InitEnviromentFx(1, 4.0f);
    EXPECT_EQ(environment->enviFxID, 1);
    EXPECT_FALSE(Shown(0));
    EXPECT_TRUE(Shown(1));
    EXPECT_TRUE(Shown(2));
    EXPECT_FLOAT_EQ(environment->enviFxItem[1].emissionRate, 4.0f);
    ASSERT_NE(environment->CurrentEnviFx(), nullptr);
    EXPECT_EQ(environment->CurrentEnviFx()->id, 1);
}

TEST_F(RoadEnvironmentTest, ANegativeRateKeepsTheEffectsOwnAndAnotherChoiceRestoresTheLastOne) {
    environment->InitEnviromentFx(1, 4.0f);
    // The first choice set id 1 to 4. This one must bring it back to 11, while the negative rate
    // leaves id 0 at its own 10.
    environment->InitEnviromentFx(0, -1.0f);
    EXPECT_TRUE(Shown(0));
    EXPECT_FALSE(Shown(1));
    EXPECT_FLOAT_EQ(environment->enviFxItem[0].emissionRate, 10.0f);
    EXPECT_FLOAT_EQ(environment->enviFxItem[1].emissionRate, 11.0f) << "back to its base rate";
    EXPECT_EQ(environment->CurrentEnviFx()->id, 0);
}

TEST_F(RoadEnvironmentTest, NoChoiceClearsEverythingAndAnUnknownIdRunsNothing) {
    environment->InitEnviromentFx(1, 4.0f);
    environment->InitEnviromentFx(-1, 4.0f);
    EXPECT_EQ(environment->enviFxID, -1);
    EXPECT_EQ(environment->CurrentEnviFx(), nullptr);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(Shown(i)) << i;
    // An id without items still switches off what ran before, and gives no current effect.
    environment->InitEnviromentFx(7, 4.0f);
    EXPECT_EQ(environment->CurrentEnviFx(), nullptr);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(Shown(i)) << i;
}

TEST_F(RoadEnvironmentTest, ARestartOfTheSameEffectStartsAgainFromTheLevelsRate) {
    environment->InitEnviromentFx(0, 4.0f);
    // Stands for a rate changed during play; choosing the same id again must start from the
    // level's 4, not carry on from 30.
    environment->enviFxItem[0].emissionRate = 30.0f;
    environment->InitEnviromentFx(0, 4.0f);
    EXPECT_FLOAT_EQ(environment->enviFxItem[0].emissionRate, 4.0f);
    EXPECT_TRUE(Shown(0));
}

}  // namespace
