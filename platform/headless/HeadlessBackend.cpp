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
    elapsedBefore = elapsed();
    framesAtDelta = 0;
    options.frameDelta = delta;
}

double HeadlessBackend::NextFrameDelta() {
    frameBegan = elapsed();
    ++framesAtDelta;
    // A hook may add or remove hooks: run over a copy. A hook that steps
    // frames itself finds the room taken and makes its own copy.
    auto current = std::move(hookRoom);
    current = hooks;
    for (const auto& [id, hook] : current) (*hook)(options.frameDelta);
    current.clear();
    hookRoom = std::move(current);
    return options.frameDelta;
}

void HeadlessBackend::PollInput(InputFrame& frame) {
    frame.keysDown.clear();
    frame.keysUp.clear();
    if (const int signal = QuitSignals::Take(); signal != 0) {
        Log::InfoF("Headless", "{}: quitting", QuitSignals::Name(signal));
        QuitOnce();
    }
    const bool failedBefore = !player.failure().empty();
    player.Play(started, frameBegan, glm::vec2(options.screenWidth, options.screenHeight), touches, frame);
    if (!failedBefore && !player.failure().empty()) QuitOnce();
    frame.touches = touches.Step();
    ++started;
}

void HeadlessBackend::QuitOnce() {
    if (!Application::Instance().quitRequested()) Application::Instance().RequestQuit();
}

void HeadlessBackend::EndFrame() {
    ++ended;
    if (options.maxFrames >= 0 && ended >= options.maxFrames) QuitOnce();
}

std::uint64_t HeadlessBackend::OnFrame(FrameHook hook) {
    const std::uint64_t id = nextHookId++;
    hooks.emplace_back(id, std::make_shared<FrameHook>(std::move(hook)));
    return id;
}

void HeadlessBackend::RemoveOnFrame(std::uint64_t id) {
    std::erase_if(hooks, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace engine
