// The menus walked by keys alone, as a keyboard or a gamepad's d-pad walks
// them: the arrows take the focus to a song's play button, Enter presses
// it, and Space starts the run the play screen then waits for.
#include "core/GameScene.h"
#include "core/GameStateManager.h"
#include "core/GameUIManager.h"
#include "menus/daily/PopupDailyLogin.h"
#include "platform/engine/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiSystem.h"
#include "tests/support/HeadlessGameTest.h"

#include <cmath>
#include <string>

namespace {

using engine::Key;

class KeyWalkTest : public HeadlessGameTest {
protected:
    void SetUp() override {
        HeadlessGameTest::SetUp();
        GameUIManager::playFirstStageOnFirstStart = false;
        PopupDailyLogin::showOnStart = false;
        GameScene::Build();
        ASSERT_TRUE(RunUntil([] {
            return GameStateManager::CurrentState() == GameState::Idle && engine::GameObject::Find(target) != nullptr;
        }));
        RunFrames(60);
    }
    void Tap(Key key) {
        Backend().inputScript().AddKey(Backend().framesStarted(), key, true);
        Backend().inputScript().AddKey(Backend().framesStarted() + 1, key, false);
        RunFrames(3);
    }
    static glm::vec2 Centre(const engine::GameObject& object) {
        const engine::RectTransform* rt = engine::RectTransform::Of(&object);
        glm::vec2 lo(1e9f), hi(-1e9f);
        for (const glm::vec3& c : rt->GetWorldCorners()) {
            lo = glm::min(lo, glm::vec2(c));
            hi = glm::max(hi, glm::vec2(c));
        }
        return (lo + hi) * 0.5f;
    }
    static std::string Focused() {
        const engine::Selectable* focused = engine::UiSystem::focused();
        return focused != nullptr ? focused->gameObject().name() : "";
    }

    static constexpr const char* target = "Play_sunrise_run";
};

TEST_F(KeyWalkTest, TheArrowsReachASongsPlayButtonEnterPlaysItAndSpaceStartsTheRun) {
    const glm::vec2 goal = Centre(*engine::GameObject::Find(target));
    Tap(Key::Down);
    // Toward the play button, the farther way first, as a player heads for it.
    for (int step = 0; step < 20 && Focused() != target; ++step) {
        ASSERT_NE(Focused(), "") << "the arrows focus a control on the song list";
        const glm::vec2 off = goal - Centre(engine::UiSystem::focused()->gameObject());
        if (std::abs(off.y) > std::abs(off.x)) Tap(off.y < 0.0f ? Key::Down : Key::Up);
        else Tap(off.x < 0.0f ? Key::Left : Key::Right);
    }
    ASSERT_EQ(Focused(), target);
    Tap(Key::Enter);
    ASSERT_TRUE(RunUntil([] { return GameStateManager::CurrentState() == GameState::Ready; }, 3600))
        << "Enter pressed the play button";
    for (int tries = 0; tries < 20 && GameStateManager::CurrentState() == GameState::Ready; ++tries) {
        Tap(Key::Space);
        RunFrames(20);
    }
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play) << "Space started the run";
}

}  // namespace
