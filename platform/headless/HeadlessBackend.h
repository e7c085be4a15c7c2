#pragma once
// The headless backend: no window, no sound card. A virtual clock advances by
// exactly frameDelta each frame and never sleeps, drawing goes nowhere, and
// input comes from an InputScript, so a run gives the same result every time.
// A quit signal (QuitSignals) quits as the frame cap does, with the quit save.
#include "platform/engine/Backend.h"
#include "platform/headless/InputScript.h"
#include "platform/headless/ScriptPlayer.h"
#include "platform/headless/TouchTracker.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

struct HeadlessOptions {
    double frameDelta = 1.0 / 60.0;
    // Asks the application to quit once this many frames have ended; -1: never.
    long maxFrames = -1;
    // A portrait phone.
    int screenWidth = 1080;
    int screenHeight = 1920;
    // No picture is taken of this run (the program's own headless runs):
    // the camera and what only faces it are left still.
    bool showsFrames = true;
};

class HeadlessBackend : public Backend {
public:
    using FrameHook = std::function<void(double delta)>;

    explicit HeadlessBackend(HeadlessOptions options = {});

    bool Init() override;
    // Exactly frameDelta; runs the frame hooks with it first.
    double NextFrameDelta() override;
    // Adds to frame, which the loop hands over emptied.
    void PollInput(InputFrame& frame) override;
    void Render() override {}
    void EndFrame() override;
    void Shutdown() override {}
    bool IsHeadless() const override { return true; }
    bool ShowsFrames() const override { return options.showsFrames; }

    void SetFrameDelta(double delta);
    double frameDelta() const { return options.frameDelta; }
    void SetScript(InputScript script) { player.SetScript(std::move(script)); }
    const InputScript& inputScript() const { return player.script(); }
    // For drivers that decide on touches while the game runs.
    InputScript& inputScript() { return player.script(); }
    // Runs the script; a script that cannot go on asks the game to quit.
    ScriptPlayer& scriptPlayer() { return player; }
    const ScriptPlayer& scriptPlayer() const { return player; }

    // Called with each frame's delta when the clock advances, so that a device
    // without a real clock (the null audio device) follows game time.
    std::uint64_t OnFrame(FrameHook hook);
    void RemoveOnFrame(std::uint64_t id);

    // Frames whose input was polled; the script's frame numbers count these.
    long framesStarted() const { return started; }
    long framesEnded() const { return ended; }
    // Virtual seconds since Init, without the drift of summing deltas.
    double elapsed() const { return elapsedBefore + static_cast<double>(framesAtDelta) * options.frameDelta; }

private:
    void QuitOnce();

    HeadlessOptions options;
    ScriptPlayer player;
    TouchTracker touches;
    // Each hook is held once, on the heap so that it stays put while the
    // list grows under a walk: a hook keeps what it changes in itself from
    // one frame to the next.
    struct HeldHook {
        std::uint64_t id = 0;
        std::shared_ptr<FrameHook> hook;
        // Zero while it is on; else the removal's number, so that the walks
        // that began before it still run it once.
        std::uint64_t removedAt = 0;
    };
    std::vector<HeldHook> hooks;
    std::uint64_t nextHookId = 1;
    // Walks of the hooks under way (a hook may step frames itself): while
    // any runs, removed hooks keep their place, marked.
    int hookWalks = 0;
    std::uint64_t hookRemovals = 0;
    long started = 0;
    long ended = 0;
    double elapsedBefore = 0.0;
    long framesAtDelta = 0;
    // Virtual seconds before the frame in hand: the input script's clock.
    double frameBegan = 0.0;
};

}  // namespace engine
