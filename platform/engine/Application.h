#pragma once
// The main loop. One frame: time, input, fixed steps, first-frame calls,
// updates, routine resumes, tweens and delayed calls, dispatcher drain, late
// updates, render, end-of-frame routine resumes, deferred destruction, pacing.
#include "platform/engine/Backend.h"
#include "platform/input/Input.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

// Where other platform folders hook into the frame. FixedStep systems run
// once per fixed step after the components' OnFixedStep; Render systems run
// before Backend::Render.
enum class FrameStage { Input, FixedStep, Tweens, Render };

class Application {
public:
    // Inline: asked every frame, and by components.
    static Application& Instance() {
        static Application application;
        return application;
    }

    // Replaces (and shuts down) any previous backend; Init runs on the next frame.
    void SetBackend(std::unique_ptr<Backend> backend);
    Backend* backend() const { return backend_.get(); }
    // Whether any frame is ever seen (see Backend::ShowsFrames); without a
    // backend it is taken that one is. Asked by components every frame.
    static bool FramesShown() { return framesShown_; }

    // Runs one frame; false once quit was requested (or the backend failed).
    // Without a backend frames advance by 1/60 s.
    bool RunFrame();
    // Runs until quit or maxFrames frames (-1: no cap), then shuts the backend down.
    void Run(long maxFrames = -1);
    void Shutdown();

    // Calls OnAppQuit on every component once; the loop stops after this frame.
    void RequestQuit();
    void NotifyPause(bool paused);
    bool quitRequested() const { return quitRequested_; }
    // Under a virtual clock, when the last frame's work ended, before any
    // wait for workers: read once there, for whoever times frames.
    std::chrono::steady_clock::time_point lastWorkEnd() const { return lastWorkEnd_; }
    bool paused() const { return paused_; }

    // Systems are kept in registration order within a stage. A reset drops
    // them all, so installers must register again afterwards.
    std::uint64_t AddSystem(FrameStage stage, std::function<void()> fn);
    void RemoveSystem(std::uint64_t id);
    bool HasSystem(std::uint64_t id) const;

    // Drops backend, systems and quit state: for tests.
    void Reset();

private:
    // Whether frames are drawn; turning it on wakes whatever rested meanwhile.
    static void ShowFrames(bool shown);
    Application() = default;
    bool EnsureInit();
    void RunSystems(FrameStage stage);
    // Erases the systems removed while systems ran, and frees their callables.
    void DropRemovedSystems();
    // Under a virtual clock, keeps frames to real time while workers run.
    void PaceVirtualFrame();

    // Each callable lives on the heap, so that a system stays where it is
    // while others are added; one removed while systems run is kept in
    // retired_ until they end, as it may be the one running.
    struct System {
        std::uint64_t id;
        FrameStage stage;
        std::shared_ptr<const std::function<void()>> fn;
    };

    std::unique_ptr<Backend> backend_;
    // Polled into every frame, and traded with the input's last frame.
    InputFrame input_;
    static inline bool framesShown_ = true;
    std::chrono::steady_clock::time_point lastFrameEnd_{};
    std::chrono::steady_clock::time_point lastWorkEnd_{};
    // No backend, or a headless one: asked once, as a backend is what it is.
    bool virtualClock_ = true;
    bool backendReady_ = false;
    bool quitRequested_ = false;
    bool quitSent_ = false;
    bool paused_ = false;
    // One list per stage, indexed by FrameStage: a stage never walks past
    // the systems of the others.
    std::vector<System> systems_[4];
    std::vector<std::shared_ptr<const std::function<void()>>> retired_;
    bool systemsRemoved_ = false;
    // Something was removed or retired: the end of the walks has work. One
    // flag, as every stage asks it.
    bool dropDue_ = false;
    std::uint64_t nextSystemId_ = 1;
    int runningSystems_ = 0;
};

}  // namespace engine
