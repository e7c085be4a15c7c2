#include "platform/engine/Time.h"

#include <chrono>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Above this a frame is a hitch (debugger, suspend), not game time.
constexpr double kDefaultMaxDelta = 1.0 / 3.0;
constexpr double kDefaultFixedDelta = 0.02;
constexpr float kMaxTimeScale = 100.0f;
// Sums of frame deltas land a hair short of whole fixed steps.
constexpr double kStepSlack = 1e-6;

struct TimeState {
    int captureFramerate = 0;
    double delta = 0;
    double unscaledDelta = 0;
    double time = 0;
    double unscaledTime = 0;
    double fixedTime = 0;
    double realtime = 0;
    double accumulator = 0;
    double fixedDelta = kDefaultFixedDelta;
    double maxDelta = kDefaultMaxDelta;
    float scale = 1.0f;
    // Fixed steps one frame may run, from maxDelta and fixedDelta; 0 until
    // worked out again after either changes.
    int stepCap = 0;
    long frame = 0;
    int targetFps = 60;
    int vSync = 0;
    bool inFixed = false;
};

TimeState& State() {
    static TimeState state;
    return state;
}

}  // namespace

float Time::deltaTime() {
    const TimeState& s = State();
    return static_cast<float>(s.inFixed ? s.fixedDelta : s.delta);
}
float Time::unscaledDeltaTime() { return static_cast<float>(State().unscaledDelta); }
double Time::time() { return State().inFixed ? State().fixedTime : State().time; }
double Time::unscaledTime() { return State().unscaledTime; }
float Time::timeScale() { return State().scale; }

void Time::SetTimeScale(float scale) {
    // NaN falls to 0 too.
    State().scale = scale >= 0.0f ? std::min(scale, kMaxTimeScale) : 0.0f;
}

float Time::fixedDeltaTime() { return static_cast<float>(State().fixedDelta); }

void Time::SetFixedDeltaTime(float seconds) {
    if (seconds > 0.0001f) {
        State().fixedDelta = seconds;
        State().stepCap = 0;
    }
}

double Time::fixedTime() { return State().fixedTime; }
long Time::frameCount() { return State().frame; }
double Time::realtimeSinceStartup() { return State().realtime; }

namespace {
bool virtualClock = false;
}  // namespace

double Time::stopwatchSeconds() {
    if (virtualClock) return State().realtime;
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Time::SetVirtualClock(bool on) { virtualClock = on; }
bool Time::onVirtualClock() { return virtualClock; }
float Time::maximumDeltaTime() { return static_cast<float>(State().maxDelta); }

void Time::SetMaximumDeltaTime(float seconds) {
    if (seconds > 0.0001f) {
        State().maxDelta = seconds;
        State().stepCap = 0;
    }
}

int Time::targetFrameRate() { return State().targetFps; }
void Time::SetTargetFrameRate(int fps) { State().targetFps = fps; }
int Time::vSyncCount() { return State().vSync; }
void Time::SetVSyncCount(int count) { State().vSync = std::max(0, count); }
bool Time::inFixedStep() { return State().inFixed; }

void Time::SetCaptureFramerate(int fps) { State().captureFramerate = std::max(fps, 0); }

int Time::captureFramerate() { return State().captureFramerate; }

int Time::BeginFrame(double rawDelta) {
    TimeState& s = State();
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

void Time::BeginFixedStep() {
    TimeState& s = State();
    s.fixedTime += s.fixedDelta;
    s.inFixed = true;
}

void Time::EndFixedStep() { State().inFixed = false; }

void Time::Reset() {
    State() = TimeState{};
    virtualClock = false;
}

}  // namespace engine
