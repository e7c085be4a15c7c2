#include "platform/engine/Application.h"

#include "platform/engine/BackgroundWork.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThreadDispatcher.h"
#include "platform/engine/RoutineRunner.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

namespace engine {
namespace {

constexpr double kDefaultFrameDelta = 1.0 / 60.0;

}  // namespace

void Application::SetBackend(std::unique_ptr<Backend> backend) {
    Shutdown();
    backend_ = std::move(backend);
    virtualClock_ = backend_ == nullptr || backend_->IsHeadless();
    ShowFrames(backend_ == nullptr || backend_->ShowsFrames());
}

void Application::ShowFrames(bool shown) {
    const bool woken = shown && !framesShown_;
    framesShown_ = shown;
    if (woken) Scene::Current().WakeResting();
}

bool Application::EnsureInit() {
    if (backend_ == nullptr || backendReady_) return true;
    if (!backend_->Init()) {
        Log::Error("Application", "The backend failed to start");
        return false;
    }
    backendReady_ = true;
    return true;
}

// Inlined into the frame, which runs it four times a frame.
[[gnu::always_inline]] inline void Application::RunSystems(FrameStage stage) {
    ++runningSystems_;
    // Systems added meanwhile wait for the next time the stage runs.
    std::vector<System>& systems = systems_[static_cast<std::size_t>(stage)];
    const std::size_t count = systems.size();
    // A reset inside a system empties the list under the walk.
    for (std::size_t i = 0; i < count && i < systems.size(); ++i) {
        if (!systems[i].fn) continue;
        // The callable stays put, removed or not, until the systems end.
        const std::function<void()>& fn = *systems[i].fn;
        try {
            fn();
        } catch (const std::exception& e) {
            Log::ErrorF("Application", "A frame system threw: {}", e.what());
        } catch (...) {
            Log::Error("Application", "A frame system threw an unknown exception");
        }
    }
    --runningSystems_;
    // Most stages remove nothing.
    if (runningSystems_ == 0 && dropDue_) DropRemovedSystems();
}

bool Application::RunFrame() {
    if (quitRequested_) return false;
    if (!EnsureInit()) {
        quitRequested_ = true;
        return false;
    }
    Scene& scene = Scene::Current();
    const int fixedSteps = Time::BeginFrame(backend_ ? backend_->NextFrameDelta() : kDefaultFrameDelta);

    // A fresh frame each time, in the room the one before last left.
    input_.touches.clear();
    input_.keysDown.clear();
    input_.keysUp.clear();
    input_.steer = 0.0f;
    if (backend_) backend_->PollInput(input_);
    Input::TakeFrame(input_);
    RunSystems(FrameStage::Input);

    for (int step = 0; step < fixedSteps; ++step) {
        Time::BeginFixedStep();
        scene.RunFixedStep();
        RunSystems(FrameStage::FixedStep);
        Time::EndFixedStep();
    }

    scene.RunFirstFrames();
    scene.RunFrame();
    RoutineRunner::ResumeFrame();
    RunSystems(FrameStage::Tweens);
    MainThreadDispatcher::Drain();
    scene.RunLateFrame();

    RunSystems(FrameStage::Render);
    if (backend_) backend_->Render();
    RoutineRunner::ResumeEndOfFrame();
    scene.FlushDestroyed();
    if (backend_) backend_->EndFrame();
    PaceVirtualFrame();
    return !quitRequested_;
}

void Application::Run(long maxFrames) {
    for (long frame = 0; maxFrames < 0 || frame < maxFrames; ++frame) {
        if (!RunFrame()) break;
    }
    // Leaving the loop is quitting, whatever ended it: components get their
    // quit call (the save is written there).
    RequestQuit();
    Shutdown();
}

void Application::Shutdown() {
    if (backend_ && backendReady_) backend_->Shutdown();
    backendReady_ = false;
}

void Application::PaceVirtualFrame() {
    // Only virtual clocks (no backend, or headless) run ahead of real time.
    if (!virtualClock_) return;
    // Game time may not run ahead of real time while a worker runs, but the
    // frame ends the moment the work is done.
    if (BackgroundWork::Pending() > 0) {
        const auto frame = std::chrono::duration<double>(Time::unscaledDeltaTime());
        const auto due = lastFrameEnd_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(frame);
        lastWorkEnd_ = std::chrono::steady_clock::now();
        if (due > lastWorkEnd_) BackgroundWork::WaitUntilIdle(due);
        lastFrameEnd_ = std::chrono::steady_clock::now();
        return;
    }
    lastFrameEnd_ = lastWorkEnd_ = std::chrono::steady_clock::now();
}

void Application::RequestQuit() {
    if (quitSent_) return;
    quitSent_ = true;
    quitRequested_ = true;
    Scene::Current().BroadcastQuit();
}

void Application::NotifyPause(bool paused) {
    paused_ = paused;
    Scene::Current().BroadcastPause(paused);
}

std::uint64_t Application::AddSystem(FrameStage stage, std::function<void()> fn) {
    const std::uint64_t id = nextSystemId_++;
    // An empty callable counts as removed, as it always has.
    systems_[static_cast<std::size_t>(stage)].push_back(
        System{id, stage, fn ? std::make_shared<const std::function<void()>>(std::move(fn)) : nullptr});
    return id;
}

void Application::RemoveSystem(std::uint64_t id) {
    // Emptied, not erased: RunSystems may be walking the list right now.
    for (std::vector<System>& stage : systems_) {
        for (System& system : stage) {
            if (system.id != id || !system.fn) continue;
            if (runningSystems_ > 0) retired_.push_back(std::move(system.fn));
            system.fn = nullptr;
            systemsRemoved_ = true;
            dropDue_ = true;
        }
    }
    if (runningSystems_ == 0) DropRemovedSystems();
}

void Application::DropRemovedSystems() {
    retired_.clear();
    dropDue_ = false;
    if (!systemsRemoved_) return;
    for (std::vector<System>& stage : systems_) std::erase_if(stage, [](const System& s) { return !s.fn; });
    systemsRemoved_ = false;
}

bool Application::HasSystem(std::uint64_t id) const {
    return std::any_of(std::begin(systems_), std::end(systems_), [id](const std::vector<System>& stage) {
        return std::any_of(stage.begin(), stage.end(), [id](const System& s) { return s.id == id && s.fn != nullptr; });
    });
}

void Application::Reset() {
    Shutdown();
    backend_.reset();
    virtualClock_ = true;
    ShowFrames(true);
    // A reset from inside a system leaves the running one alive until it ends.
    if (runningSystems_ > 0)
        for (std::vector<System>& stage : systems_)
            for (System& system : stage)
                if (system.fn) retired_.push_back(std::move(system.fn));
    for (std::vector<System>& stage : systems_) stage.clear();
    systemsRemoved_ = false;
    dropDue_ = !retired_.empty();
    quitRequested_ = false;
    quitSent_ = false;
    paused_ = false;
}

}  // namespace engine
