#include "platform/engine/Time.h"

#include <chrono>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kMaxTimeScale = 100.0f;
// Sums of frame deltas land a hair short of whole fixed steps.
constexpr double kStepSlack = 1e-6;

}  // namespace

void Time::SetTimeScale(float scale) {
    // NaN falls to 0 too.
    clocks_.scale = scale >= 0.0f ? std::min(scale, kMaxTimeScale) : 0.0f;
}


void Time::SetFixedDeltaTime(float seconds) {
    if (seconds > 0.0001f) {
        clocks_.fixedDelta = seconds;
        clocks_.stepCap = 0;
    }
}

double Time::fixedTime() { return clocks_.fixedTime; }
double Time::realtimeSinceStartup() { return clocks_.realtime; }

namespace {
bool virtualClock = false;
}  // namespace

double Time::stopwatchSeconds() {
    if (virtualClock) return clocks_.realtime;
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

int Time::BeginFrame(double rawDelta) {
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

void Time::Reset() {
    clocks_ = Clocks{};
    virtualClock = false;
}

}  // namespace engine
