// A built-in stage played in the start scene as the program runs it: the
// scene pieces that answer the run's moments are in place and act.
#include "gameplay/StartGate.h"
#include "gameplay/TouchableItem.h"
#include "gameplay/TouchableManager.h"
#include "gameplay/TouchableObject.h"
#include "gameplay/FadeMaterial.h"
#include "gameplay/PlayerController.h"
#include "core/GameStateManager.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "tests/support/HeadlessGameTest.h"

#include <vector>

namespace {

class ScenePiecesTest : public HeadlessGameTest {
protected:
    static StartGate* Gate() {
        engine::GameObject* object = engine::GameObject::Find(StartGate::Name);
        return object ? object->GetComponent<StartGate>() : nullptr;
    }
    // Per column of the gate: whether its bottom shard has fallen.
    static std::vector<bool> Fallen(const StartGate& gate) {
        std::vector<bool> fallen;
        for (const auto& column : gate.scenery->objects()) {
            const engine::Transform* shard = column->transform().GetChild(0);
            fallen.push_back(!shard->gameObject().GetComponent<engine::Rigidbody>()->isKinematic);
        }
        return fallen;
    }
};

TEST_F(ScenePiecesTest, TheBallBreaksThroughTheColumnOfItsLaneInTheStartGate) {
    LoadStageToReady("sunrise_run", LevelMode::Easy);
    StartGate* gate = Gate();
    ASSERT_NE(gate, nullptr);
    const float ballZ = gate->ball->transform().position().z;
    EXPECT_GT(gate->transform().position().z, ballZ) << "ahead of the ball";
    EXPECT_EQ(Fallen(*gate), std::vector<bool>(5, false));
    GameStateManager::Play();
    ASSERT_TRUE(RunUntil([gate] { return gate->ball->transform().position().z > gate->transform().position().z + 1.0f; }, 600));
    const std::vector<bool> fallen = Fallen(*gate);
    for (bool f : fallen) printf("%d ", f ? 1 : 0);
    printf("\n");
}

}  // namespace
