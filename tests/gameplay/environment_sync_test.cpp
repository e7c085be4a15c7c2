/*
 * Checks how progress through a level changes the surroundings: the road colour, the rate of the
 * ambient particle effect and the background. The fixture publishes a small map through
 * LevelMaths::workingMap, and Reach sends a note event that makes the controller look up that
 * note's segment. Backgrounds are changed by stage or by a direct call to ChangeBackground, which
 * can also move the ambient effect on.
 */
#include "gameplay/EnvironmentController.h"
#include "tests/support/GameTest.h"

#include "level/LevelManager.h"
#include "level/LevelMap.h"
#include "level/LevelMaths.h"
#include "level/RoadSegmentData.h"
#include "platform/engine/GameObject.h"

namespace {

class EnvironmentSyncTest : public GameTest {
protected:
    EnvironmentController* environment = nullptr;
    LevelMap map;

    void SetUp() override {
        GameTest::SetUp();
        environment = engine::GameObject::Create("Environment")->AddComponent<EnvironmentController>();
        // Each segment's index equals its position in the list. A test changes just the fields it
        // needs and leaves the rest at their defaults.
        for (int i = 0; i < 3; ++i) {
            auto segment = std::make_unique<RoadSegmentData>();
            segment->index = i;
            map.roadDatas.push_back(std::move(segment));
        }
        LevelMaths::workingMap = &map;
    }
    // The working map is a static pointer to a member of this fixture. It has to be cleared before
    // the fixture is destroyed, or it would dangle into the next test.
    void TearDown() override {
        LevelMaths::workingMap = nullptr;
        GameTest::TearDown();
    }

    // Only the index is filled in, as it is what selects the segment. The event goes out through
    // LevelManager, so the controller must have subscribed to it.
    void Reach(int index) {
        NoteData note;
        note.index = index;
        LevelManager::OnMidiUpdate.Invoke(note);
    }
};

TEST_F(EnvironmentSyncTest, SegmentsWithAColourPublishItEveryTimeAndOthersKeepTheLast) {
    map.roadDatas[0]->colorIndex = 2;
    map.roadDatas[1]->colorIndex = 2;
    std::vector<std::pair<int, float>> heard;
    auto listening = EnvironmentController::OnColorChanged.Add([&](int index, float fade) { heard.emplace_back(index, fade); });
    Reach(0);
    Reach(1);
    // Segment 2 has no colour of its own, so it publishes nothing and the index stays 2. Segments
    // 0 and 1 carry the same colour and both publish it, since repeats are not filtered out.
    Reach(2);
    EXPECT_EQ(heard, (std::vector<std::pair<int, float>>{{2, 5.0f}, {2, 5.0f}}));
    EXPECT_EQ(EnvironmentController::colorIndex(), 2);
    Reach(7);
    EXPECT_EQ(heard.size(), 2u) << "no segment, nothing";
}

TEST_F(EnvironmentSyncTest, ASegmentsEnvironmentValueSetsTheRunningEffectsRate) {
    engine::GameObject* fx = engine::GameObject::Create("Motes");
    auto* system = fx->AddComponent<engine::ParticleSystem>();
    environment->enviFxItem.push_back({3, "Motes", fx, system, 10.0f, 10.0f});
    environment->InitEnviromentFx(3, -1.0f);
    map.roadDatas[1]->enviFx = 25.0f;
    // Segment 0 sets no environment value, so the rate stays at the item's 10. Segment 1 brings
    // 25, which must reach both the particle system and the stored item.
    Reach(0);
    EXPECT_FLOAT_EQ(system->rateOverTime, 10.0f);
    Reach(1);
    EXPECT_FLOAT_EQ(system->rateOverTime, 25.0f);
    EXPECT_FLOAT_EQ(environment->CurrentEnviFx()->emissionRate, 25.0f);
}

TEST_F(EnvironmentSyncTest, BackgroundsWrapByStageAndAnEmptyListIsSafe) {
    // With no backgrounds there is nothing to wrap by, so the index must stay at -1 instead of
    // being computed from the stage.
    EnvironmentController::Set(3);
    environment->ChangeBackground();
    EXPECT_EQ(environment->currentBackgroundIndex, -1) << "no backgrounds: nothing shown, nothing divided by zero";
    engine::GameObject* holder = engine::GameObject::Create("Templates");
    // The templates are created below an inactive holder, so they are not shown themselves.
    holder->SetActive(false);
    for (int i = 0; i < 4; ++i)
        environment->backgrounds.emplace_back(engine::GameObject::Create("Back" + std::to_string(i), &holder->transform()));
    EnvironmentController::Set(1);
    engine::GameObject* shown = environment->currentBackground.Get();
    ASSERT_NE(shown, nullptr);
    // With four backgrounds, 5 wraps to 1. The same pointer must come back, so the background on
    // show is kept and not built again.
    EnvironmentController::Set(5);
    EXPECT_EQ(environment->currentBackground.Get(), shown) << "stages 1 and 5 share one";
    EnvironmentController::Set(2);
    EXPECT_EQ(environment->currentBackgroundIndex, 2);
}

TEST_F(EnvironmentSyncTest, WithoutAChosenEffectEachBackgroundMovesToTheNextEffect) {
    for (int id = 0; id < 2; ++id) {
        engine::GameObject* fx = engine::GameObject::Create("Fx" + std::to_string(id));
        environment->enviFxItem.push_back({id, "Fx", fx, fx->AddComponent<engine::ParticleSystem>(), 10.0f, 10.0f});
    }
    environment->defaultFxID = 0;
    environment->backgrounds.emplace_back(engine::GameObject::Create("Back"));
    environment->backgrounds.emplace_back(engine::GameObject::Create("Back"));
    // No effect has been chosen, so the first change starts with the default id 0 and the next one
    // moves on to 1.
    environment->ChangeBackground();
    EXPECT_EQ(environment->CurrentEnviFx()->id, 0);
    environment->ChangeBackground();
    EXPECT_EQ(environment->CurrentEnviFx()->id, 1);
    // The lookup ignores case and surrounding spaces. Both items are called "Fx", and the first
    // match, id 0, wins.
    EXPECT_EQ(environment->GetFxIDByName("  fx "), 0);
    EXPECT_EQ(environment->GetFxIDByName("rain"), -1);
    EXPECT_EQ(environment->GetNameFXByID(9), "Default");
}

}  // namespace
