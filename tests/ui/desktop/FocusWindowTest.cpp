// A window that loses the player's eyes (focus taken away, or minimised)
// pauses the run through the backend's own event handling, and getting
// them back does not play on: only the player resumes. Skipped where no
// window opens.
#include "WindowTest.h"

#include "core/GameStateManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

class FocusWindowTest : public WindowTest {
protected:
    // On the offscreen driver: on a display that other tests' windows share,
    // their windows take the focus from this one in the middle of a check.
    FocusWindowTest() {
        followsFocus = true;
        if (const char* driver = std::getenv("SDL_VIDEODRIVER")) videoDriver = driver;
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    ~FocusWindowTest() override {
        if (videoDriver) {
            setenv("SDL_VIDEODRIVER", videoDriver->c_str(), 1);
        } else {
            unsetenv("SDL_VIDEODRIVER");
        }
    }
    std::optional<std::string> videoDriver;

    static void WindowEvent(SDL_WindowEventID what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = static_cast<Uint8>(what);
        SDL_PushEvent(&event);
    }
};

TEST_F(FocusWindowTest, AWindowLeftOrMinimisedPausesTheRunAndItsReturnLeavesItPaused) {
    engine::GameObject::Create("GameState")->AddComponent<GameStateManager>();
    for (const SDL_WindowEventID away : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED}) {
        SCOPED_TRACE(static_cast<int>(away));
        GameStateManager::Play();
        RunFrames(1);
        WindowEvent(away);
        RunFrames(1);
        EXPECT_EQ(GameStateManager::CurrentState(), GameState::Pause);
        EXPECT_TRUE(engine::Application::Instance().paused());
        WindowEvent(SDL_WINDOWEVENT_RESTORED);
        WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
        RunFrames(2);
        EXPECT_FALSE(engine::Application::Instance().paused());
        EXPECT_EQ(GameStateManager::CurrentState(), GameState::Pause);
    }
}

}  // namespace
