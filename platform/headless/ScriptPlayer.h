#pragma once
// Runs an InputScript frame by frame into a backend's fingers and keys: the
// frame table at its frames, the sequence line after line, holding on each
// wait until the element is there. Shared by the headless and desktop
// backends, so that one script drives either.
#include "platform/headless/InputScript.h"
#include "platform/headless/TouchTracker.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ScriptPlayer {
public:
    // The screen rectangle (x, y, width, height, pixels from the bottom left)
    // of the named element while it is shown and a tap would reach it.
    using Locator = std::function<std::optional<glm::vec4>(std::string_view name)>;

    // Finds elements in the interface the game shows.
    ScriptPlayer();

    void SetScript(InputScript script);
    InputScript& script() { return input; }
    const InputScript& script() const { return input; }
    void SetLocator(Locator locator) { locate = std::move(locator); }

    // Runs what falls due on `frame` (counted from 0, one call per frame),
    // which begins `seconds` of game time after frame 0 did, into the
    // fingers and the frame's keys. Script positions are scaled from the
    // script's screen to `screen`.
    void Play(long frame, double seconds, glm::vec2 screen, TouchTracker& touches, InputFrame& input);

    // A tap at a point of the script's screen on the next frame played, with
    // a finger the script does not use.
    void TapAt(glm::vec2 position) { taps.push_back(position); }

    // Empty while the script runs well; else what stopped it (logged once).
    const std::string& failure() const { return error; }
    // The wait the script holds on ("line 3: wait Pause"), empty when none.
    // A run that ends while it holds has not done what its script asked.
    std::string waitingFor() const;
    // Every line of the sequence has run.
    bool done() const { return next >= input.steps().size(); }
    // Play would do nothing on `frame`, as on most frames of a run: no tap
    // asked for or in flight, the frame table past, the sequence over.
    bool Idle(long frame) const {
        return taps.empty() && tapFinger < 0 && frame > input.lastFrame() && (!error.empty() || done());
    }

private:
    // When the step in hand falls due, on the script's clock.
    double DueSeconds(const ScriptStep& step) const;
    // Runs one step; false when it must wait for a later frame.
    bool Run(const ScriptStep& step, long frame, glm::vec2 scale, TouchTracker& touches, InputFrame& keys);
    bool RunTouch(const ScriptTouch& touch, glm::vec2 scale, TouchTracker& touches);
    static void Apply(const ScriptTouch& touch, glm::vec2 scale, TouchTracker& touches);
    bool RunWait(const ScriptWait& wait);
    bool RunTap(const ScriptStep& step, const ScriptTap& tap, long frame, glm::vec2 scale, TouchTracker& touches);
    static void RunApp(const ScriptApp& app);
    // The finger used, -1 when none was free.
    int Tap(glm::vec2 position, TouchTracker& touches);
    void Stop(std::string message);

    InputScript input;
    Locator locate;
    std::size_t next = 0;
    // The frame the last step of the sequence ran on, and the time the next
    // one counts from: a timed step's own time when only the frames kept it
    // waiting.
    long lastRan = 0;
    double lastRanSeconds = 0.0;
    // The step in hand was refused in an earlier frame.
    bool refused = false;
    // The frame the step in hand began waiting on, -1 when it does not wait.
    long waitingSince = -1;
    // Where the awaited element was on the frame before, to tell it has settled.
    std::optional<glm::vec4> waitSeen;
    std::vector<glm::vec2> taps;
    // The finger of the script's tap in progress, -1 when none.
    int tapFinger = -1;
    std::string error;
};

}  // namespace engine
