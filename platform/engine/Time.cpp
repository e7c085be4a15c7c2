/*
 * Holds the setters and the less frequently read getters over the shared clocks, which BeginFrame
 * advances. Setters limit or ignore bad values, so the frame arithmetic can rely on them.
 */
#include "platform/engine/Time.h"

#include <chrono>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kMaxTimeScale = 100.0f;

}  // namespace

void Time::SetTimeScale(float scale) {
    // NaN falls to 0 too.
    clocks_.scale = scale >= 0.0f ? std::min(scale, kMaxTimeScale) : 0.0f;
}


void Time::SetFixedDeltaTime(float seconds) {
    // Also turns away NaN, keeping the former step; BeginFrame divides by it.
    if (seconds > 0.0001f) {
        clocks_.fixedDelta = seconds;
        // Makes the next BeginFrame work out the cap again: with maxDelta 1/3, a step of 0.02
        // allows 16 steps a frame, 0.05 allows 6.
        clocks_.stepCap = 0;
    }
}

double Time::fixedTime() { return clocks_.fixedTime; }
double Time::realtimeSinceStartup() { return clocks_.realtime; }

namespace {
bool virtualClock = false;
}  // namespace

double Time::stopwatchSeconds() {
    // This moves only in BeginFrame, so readings within one frame are equal.
    if (virtualClock) return clocks_.realtime;
    // Zero is the first call that gets here, and Reset does not move it.
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Time::SetVirtualClock(bool on) { virtualClock = on; }
bool Time::onVirtualClock() { return virtualClock; }
float Time::maximumDeltaTime() { return static_cast<float>(clocks_.maxDelta); }

void Time::SetMaximumDeltaTime(float seconds) {
    if (seconds > 0.0001f) {
        clocks_.maxDelta = seconds;
        clocks_.stepCap = 0;
    }
}

int Time::targetFrameRate() { return clocks_.targetFps; }
void Time::SetTargetFrameRate(int fps) { clocks_.targetFps = fps; }
int Time::vSyncCount() { return clocks_.vSync; }
void Time::SetVSyncCount(int count) { clocks_.vSync = std::max(0, count); }

void Time::SetCaptureFramerate(int fps) { clocks_.captureFramerate = std::max(fps, 0); }

int Time::captureFramerate() { return clocks_.captureFramerate; }

void Time::Reset() {
    clocks_ = Clocks{};
    // Kept outside Clocks, so it needs its own reset.
    virtualClock = false;
}

}  // namespace engine
