/*
 * Returns the engine's statics to their start state in a fixed order, then runs the registered
 * callbacks in the order they were added.
 */
#include "platform/engine/StaticReset.h"

#include "platform/engine/Application.h"
#include "platform/engine/MainThreadDispatcher.h"
#include "platform/engine/Random.h"
#include "platform/engine/RoutineRunner.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/engine/WallClock.h"
#include "platform/input/Input.h"
#include "platform/input/Screen.h"

#include <vector>

namespace engine {
namespace {

std::vector<std::function<void()>>& Resets() {
    // Built on first use, so an Entry at namespace scope in another source file can register
    // during static initialization, whichever file is initialized first.
    static std::vector<std::function<void()>> resets;
    return resets;
}

}  // namespace

void StaticReset::Register(std::function<void()> reset) {
    // An empty function is dropped here, since calling it in ResetAll would throw.
    if (reset) Resets().push_back(std::move(reset));
}

void StaticReset::ResetAll() {
    // The scene first: its OnDestroyed callbacks may still use the rest.
    Scene::Current().Clear();
    RoutineRunner::Reset();
    Application::Instance().Reset();
    MainThreadDispatcher::Clear();
    Time::Reset();
    WallClock::UseSystem();
    Input::Reset();
    Screen::Reset();
    Random::Seed(1);
    // By index: a reset may register another.
    for (std::size_t i = 0; i < Resets().size(); ++i) {
        // Copied because a callback that registers another may reallocate the vector and destroy
        // the function while it runs.
        const std::function<void()> reset = Resets()[i];
        reset();
    }
}

}  // namespace engine
