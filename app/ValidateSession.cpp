/*
 * Starts one validation of the tracks when the data is loaded and the state is Idle, then turns
 * its outcome into an exit code, a result line and a quit request.
 */
#include "app/ValidateSession.h"

#include "core/DataManager.h"
#include "core/GameStateManager.h"
#include "devtools/ContentValidation.h"
#include "platform/engine/Application.h"
#include "platform/engine/Handle.h"

#include <fmt/format.h>

namespace {
// Same value as main's ExitCannotStart, which covers a broken track.
constexpr int ExitFailed = 1;
}  // namespace

void ValidateSession::OnFrame() {
    if (started || !DataManager::IsLoaded() || GameStateManager::CurrentState() != GameState::Idle) return;
    started = true;
    // If the component is gone when the outcome arrives, the handle gives null and the callback
    // does nothing.
    const engine::Handle<ValidateSession> self(this);
    ContentValidation::ValidateAll([self](const ContentValidation::Outcome& outcome) {
        ValidateSession* me = self.Get();
        if (me == nullptr) return;
        me->done = true;
        me->exit = outcome.passed ? 0 : ExitFailed;
        me->line = outcome.passed ? fmt::format("validated {} tracks", outcome.checked)
                                  : "validation failed: " + outcome.failure;
        engine::Application::Instance().RequestQuit();
    });
}
