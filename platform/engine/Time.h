#pragma once
// Frame time. Game time (deltaTime, time) follows the time scale and freezes
// at 0; unscaled time always runs. Durations are float, clocks double.
#include <algorithm>
#include <cmath>

namespace engine {

class Time {
    // The clocks' state. The readers below are inline: the game asks them
    // many times a frame.
    struct Clocks {
        int captureFramerate = 0;
        double delta = 0;
        double unscaledDelta = 0;
        double time = 0;
        double unscaledTime = 0;
        double fixedTime = 0;
        double realtime = 0;
        double accumulator = 0;
        double fixedDelta = 0.02;
        // Above this a frame is a hitch (debugger, suspend), not game time.
        double maxDelta = 1.0 / 3.0;
        float scale = 1.0f;
        // Fixed steps one frame may run, from maxDelta and fixedDelta; 0
        // until worked out again after either changes.
        int stepCap = 0;
        long frame = 0;
        int targetFps = 60;
        int vSync = 0;
        bool inFixed = false;
    };

public:
    // Inside OnFixedStep this answers fixedDeltaTime.
    static float deltaTime() { return static_cast<float>(clocks_.inFixed ? clocks_.fixedDelta : clocks_.delta); }
    static float unscaledDeltaTime() { return static_cast<float>(clocks_.unscaledDelta); }
    static double time() { return clocks_.inFixed ? clocks_.fixedTime : clocks_.time; }
    static double unscaledTime() { return clocks_.unscaledTime; }
    static float timeScale() { return clocks_.scale; }
    static void SetTimeScale(float scale);
    static float fixedDeltaTime() { return static_cast<float>(clocks_.fixedDelta); }
    static void SetFixedDeltaTime(float seconds);
    static double fixedTime();
    static long frameCount() { return clocks_.frame; }
    static double realtimeSinceStartup();
    // Seconds on a clock for measuring how long work took. It runs in real
    // time, except under a virtual clock (headless runs), where it is the
    // virtual time so that such runs stay deterministic.
    static double stopwatchSeconds();
    static void SetVirtualClock(bool on);
    static bool onVirtualClock();
    // Caps one frame's delta, and with it how far fixed steps catch up.
    static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    static int vSyncCount();
    static void SetVSyncCount(int count);
    static bool inFixedStep() { return clocks_.inFixed; }
    // Above 0: every frame advances the clocks by 1 / fps seconds, whatever
    // time passed (a frame series); 0 follows the backend's clock again.
    static void SetCaptureFramerate(int fps);
    static int captureFramerate();

    // Loop-side: start a frame with the backend's measured delta and answer
    // how many fixed steps are due. Inline: the loop's own, once a frame.
    static int BeginFrame(double rawDelta);
    // Inline: the loop takes them around every fixed step.
    static void BeginFixedStep() {
        clocks_.fixedTime += clocks_.fixedDelta;
        clocks_.inFixed = true;
    }
    static void EndFixedStep() { clocks_.inFixed = false; }

    static void Reset();

private:
    static Clocks clocks_;
};

// Defined once the class is whole, as its defaults need.
inline Time::Clocks Time::clocks_{};

inline int Time::BeginFrame(double rawDelta) {
    // Sums of frame deltas land a hair short of whole fixed steps.
    constexpr double kStepSlack = 1e-6;
    Clocks& s = clocks_;
    // A frame series advances by whole capture frames, however long each took to draw.
    if (s.captureFramerate > 0) rawDelta = 1.0 / s.captureFramerate;
    const double raw = std::isfinite(rawDelta) && rawDelta > 0 ? rawDelta : 0.0;
    const double capped = std::min(raw, s.maxDelta);
    ++s.frame;
    s.realtime += raw;
    s.unscaledDelta = capped;
    s.unscaledTime += capped;
    s.delta = capped * s.scale;
    s.time += s.delta;
    s.accumulator += s.delta;
    // Truncation is the floor here: the accumulator never goes below 0.
    const int due = static_cast<int>(s.accumulator / s.fixedDelta + kStepSlack);
    if (s.stepCap == 0) s.stepCap = std::max(1, static_cast<int>(std::floor(s.maxDelta / s.fixedDelta + kStepSlack)));
    const int cap = s.stepCap;
    if (due > cap) {
        s.accumulator = 0;  // too far behind: drop the backlog instead of spiralling
        return cap;
    }
    s.accumulator = std::max(0.0, s.accumulator - due * s.fixedDelta);
    return due;
}

}  // namespace engine
