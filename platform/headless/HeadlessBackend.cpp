/*
 * Steps a run frame by frame: NextFrameDelta notes when the frame begins, counts it and runs the
 * hooks, then PollInput plays the script against that beginning, and EndFrame checks the frame
 * cap. Time is worked out from frame counts, not read from a clock.
 */
#include "platform/headless/HeadlessBackend.h"

#include "platform/engine/Time.h"

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/headless/QuitSignals.h"
#include "platform/input/Screen.h"

#include <cmath>

namespace engine {
namespace {

bool ValidDelta(double delta) { return std::isfinite(delta) && delta >= 0.0; }

}  // namespace

HeadlessBackend::HeadlessBackend(HeadlessOptions options) : options(options) {
    // A negative, infinite or NaN delta gives way to the default; zero passes and holds time
    // still.
    if (!ValidDelta(this->options.frameDelta)) this->options.frameDelta = HeadlessOptions{}.frameDelta;
}

bool HeadlessBackend::Init() {
    Time::SetVirtualClock(true);
    Screen::SetSize(options.screenWidth, options.screenHeight);
    touches.Clear();
    started = ended = framesAtDelta = 0;
    elapsedBefore = frameBegan = 0.0;
    return true;
}

void HeadlessBackend::SetFrameDelta(double delta) {
    if (!ValidDelta(delta)) {
        Log::WarningF("Headless", "Ignored frame delta {}", delta);
        return;
    }
    // Banks the time so far at the old delta: 10 frames of 0.5 make 5.0, and 10 more of 0.1 then
    // give 6.0, not 2.0.
    elapsedBefore = elapsed();
    framesAtDelta = 0;
    options.frameDelta = delta;
}

double HeadlessBackend::NextFrameDelta() {
    frameBegan = elapsed();
    ++framesAtDelta;
    // A hook may add or remove hooks: those on when the walk begins run, in
    // order, even if removed meanwhile; those added wait for the next walk.
    // Nothing is copied, as this runs every frame.
    struct Walk {
        HeadlessBackend& backend;
        // Runs even if a hook throws. Only the outermost walk erases, since erasing would shift
        // the indexes of the walks around it.
        ~Walk() {
            if (--backend.hookWalks == 0 && backend.hookRemovals != 0) {
                std::erase_if(backend.hooks, [](const HeldHook& held) { return held.removedAt != 0; });
                backend.hookRemovals = 0;
            }
        }
    };
    ++hookWalks;
    const Walk walk{*this};
    const std::uint64_t began = hookRemovals;
    const std::size_t count = hooks.size();
    for (std::size_t i = 0; i < count; ++i) {
        // With began at 2, a hook marked 1 or 2 was removed before this walk and is skipped; one
        // marked 3 went during it and still runs.
        if (hooks[i].removedAt != 0 && hooks[i].removedAt <= began) continue;
        // Refers to the function on the heap, as the hook may grow the list and move its entries.
        FrameHook& hook = *hooks[i].hook;
        hook(options.frameDelta);
    }
    return options.frameDelta;
}

void HeadlessBackend::PollInput(InputFrame& frame) {
    if (const int signal = QuitSignals::Take(); signal != 0) {
        Log::InfoF("Headless", "{}: quitting", QuitSignals::Name(signal));
        QuitOnce();
    }
    if (!player.Idle(started)) {
        const bool failedBefore = !player.failure().empty();
        player.Play(started, frameBegan, glm::vec2(options.screenWidth, options.screenHeight), touches, frame);
        // Only a failure new in this frame asks to quit.
        if (!failedBefore && !player.failure().empty()) QuitOnce();
    }
    // No finger down: nothing to step, and the frame stays empty.
    if (touches.count() > 0) frame.touches = touches.Step();
    ++started;
}

void HeadlessBackend::QuitOnce() {
    if (!Application::Instance().quitRequested()) Application::Instance().RequestQuit();
}

void HeadlessBackend::EndFrame() {
    ++ended;
    // A cap of 0 still lets one frame end.
    if (options.maxFrames >= 0 && ended >= options.maxFrames) QuitOnce();
}

std::uint64_t HeadlessBackend::OnFrame(FrameHook hook) {
    const std::uint64_t id = nextHookId++;
    hooks.push_back(HeldHook{id, std::make_shared<FrameHook>(std::move(hook))});
    return id;
}

void HeadlessBackend::RemoveOnFrame(std::uint64_t id) {
    if (hookWalks == 0) {
        std::erase_if(hooks, [id](const HeldHook& held) { return held.id == id; });
        return;
    }
    // A second removal of the same id keeps the first number.
    for (HeldHook& held : hooks)
        if (held.id == id && held.removedAt == 0) held.removedAt = ++hookRemovals;
}

}  // namespace engine
