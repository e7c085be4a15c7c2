#pragma once
// Frame time. Game time (deltaTime, time) follows the time scale and freezes
// at 0; unscaled time always runs. Durations are float, clocks double.
namespace engine {

class Time {
public:
    // Inside OnFixedStep this answers fixedDeltaTime.
    static float deltaTime();
    static float unscaledDeltaTime();
    static double time();
    static double unscaledTime();
    static float timeScale();
    static void SetTimeScale(float scale);
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static double fixedTime();
    static long frameCount();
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
    static bool inFixedStep();
    // Above 0: every frame advances the clocks by 1 / fps seconds, whatever
    // time passed (a frame series); 0 follows the backend's clock again.
    static void SetCaptureFramerate(int fps);
    static int captureFramerate();

    // Loop-side: start a frame with the backend's measured delta and answer
    // how many fixed steps are due.
    static int BeginFrame(double rawDelta);
    static void BeginFixedStep();
    static void EndFixedStep();

    static void Reset();
};

}  // namespace engine
