/*
 * Checks the holder of the current game state and the event that announces its changes. Setters
 * and getters are static but work on a live component: without one, setters change nothing and the
 * state reads as None. Listeners receive the new state and then the previous one, within the
 * setter call itself, so no frames are run here. The remaining tests cover nested changes, the
 * busy flag set by the application's pause notice, and which manager is read when several exist or
 * one is destroyed.
 */
#include "core/GameStateManager.h"

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/StaticReset.h"
#include "tests/support/GameTest.h"

#include <utility>
#include <vector>

namespace {

using Pair = std::pair<GameState, GameState>;

class GameStateManagerTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::GameObject::Create("State")->AddComponent<GameStateManager>();
    }
};

TEST(GameStateManagerNoInstance, SettersDoNothingWithoutTheComponent) {
    // This test has no fixture, so it clears the static state itself. The reset at the end keeps
    // the permanent listener, which refers to a local counter, from reaching later tests.
    engine::StaticReset::ResetAll();
    int calls = 0;
    GameStateManager::OnStateChanged.AddForever([&](GameState, GameState) { ++calls; });
    GameStateManager::Play();
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::None);
    EXPECT_EQ(calls, 0);
    engine::StaticReset::ResetAll();
}

TEST_F(GameStateManagerTest, AnnouncesEachChangeOnceAndLogsIt) {
    std::vector<Pair> heard;
    auto sub = GameStateManager::OnStateChanged.Add([&](GameState c, GameState l) { heard.emplace_back(c, l); });
    GameStateManager::Ready();
    GameStateManager::Play();
    GameStateManager::Play();  // equal value: ignored
    // Three calls give two entries. The repeated Play is not announced and does not move LastState
    // either, which stays Ready.
    EXPECT_EQ(heard, (std::vector<Pair>{{GameState::Ready, GameState::None}, {GameState::Play, GameState::Ready}}));
    EXPECT_TRUE(HasLog("StateChanged: Ready -> Play"));
    EXPECT_EQ(GameStateManager::LastState(), GameState::Ready);
}

TEST_F(GameStateManagerTest, IdleForcedPassesThroughNone) {
    GameStateManager::Idle();
    std::vector<Pair> heard;
    auto sub = GameStateManager::OnStateChanged.Add([&](GameState c, GameState l) { heard.emplace_back(c, l); });
    GameStateManager::Idle();
    EXPECT_TRUE(heard.empty());
    // A plain Idle while already idle is ignored. Forcing it goes Idle to None to Idle, so
    // listeners hear two ordinary changes and react again.
    GameStateManager::Idle(true);
    EXPECT_EQ(heard, (std::vector<Pair>{{GameState::None, GameState::Idle}, {GameState::Idle, GameState::None}}));
}

TEST_F(GameStateManagerTest, NestedChangeIsAnnouncedAtOnceThenOuterGoesOn) {
    std::vector<std::string> order;
    auto first = GameStateManager::OnStateChanged.Add([&](GameState c, GameState l) {
        order.push_back(fmt::format("A {} {}", ToString(c), ToString(l)));
        // Changes the state while the announcement of RebornContinue is still under way. The
        // condition ends the nesting, as Init does not trigger another change.
        if (c == GameState::RebornContinue) GameStateManager::Init();
    });
    auto second = GameStateManager::OnStateChanged.Add([&](GameState c, GameState l) {
        order.push_back(fmt::format("B {} {} now {}", ToString(c), ToString(l), ToString(GameStateManager::CurrentState())));
    });
    GameStateManager::RebornContinue();
    // A hears the continue and sets Init, which is announced to A and B in full before the outer
    // round reaches B. B therefore hears the older change last, with its original arguments, while
    // CurrentState already says Init. A listener must not assume that its argument is still the
    // current state.
    EXPECT_EQ(order, (std::vector<std::string>{
                         "A RebornContinue None",
                         "A Init RebornContinue",
                         "B Init RebornContinue now Init",
                         "B RebornContinue None now Init",
                     }));
}

TEST_F(GameStateManagerTest, BackgroundSetsBusyAndReturnClearsIt) {
    engine::Application::Instance().NotifyPause(true);
    EXPECT_TRUE(GameStateManager::isBusy);
    engine::Application::Instance().NotifyPause(false);
    EXPECT_FALSE(GameStateManager::isBusy);
}

TEST_F(GameStateManagerTest, DestroyedManagerReadsAsGone) {
    GameStateManager::Play();
    // Destroyed at once and not after a frame, so the very next read has to cope with the missing
    // component.
    engine::Object::DestroyImmediate(engine::GameObject::Find("State"));
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::None);
    GameStateManager::Pause();  // must not touch freed memory
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::None);
}

TEST_F(GameStateManagerTest, TheNewestManagerIsReadAndOutlivesAnOlderOne) {
    GameStateManager::Play();
    engine::GameObject* older = engine::GameObject::Find("State");
    engine::GameObject::Create("Newer")->AddComponent<GameStateManager>();
    // The new manager starts at None and is the one being read, although the older one still holds
    // Play.
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::None);
    GameStateManager::Ready();
    // The older manager must not clear the registration on its way out, because that now belongs
    // to the newer one. Reading Ready afterwards proves it.
    engine::Object::DestroyImmediate(older);
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Ready);
    engine::StaticReset::ResetAll();
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::None);
}

TEST(GameStateNames, NamesAreWrittenAsInTheCode) {
    EXPECT_EQ(ToString(GameState::RebornCheckPoint), "RebornCheckPoint");
    EXPECT_EQ(ToString(GameState::Shop), "Shop");
    EXPECT_EQ(ToString(GameState::None), "None");
}

}  // namespace
