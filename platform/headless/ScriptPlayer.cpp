#include "platform/headless/ScriptPlayer.h"

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/ui/UiDump.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace engine {
namespace {

constexpr std::string_view Tag = "InputScript";
// Sums of frame deltas land a hair short of a whole time.
constexpr double timeSlack = 1e-6;

std::optional<glm::vec4> FindShown(std::string_view name) {
    const std::optional<UiElement> element = UiDump::FindInteractable(name);
    if (!element) return std::nullopt;
    return element->rect;
}

// Taps take the highest free finger, out of the way of the low ones that
// scripts and a mouse use.
std::optional<int> FreeFinger(const TouchTracker& touches) {
    for (int id = InputScript::maxFingers - 1; id >= 0; --id)
        if (touches.IsFree(id)) return id;
    return std::nullopt;
}

}  // namespace

ScriptPlayer::ScriptPlayer() : locate(FindShown) {}

void ScriptPlayer::SetScript(InputScript script) {
    input = std::move(script);
    next = 0;
    lastRan = 0;
    lastRanSeconds = 0.0;
    refused = false;
    waitingSince = -1;
    tapFinger = -1;
    waitSeen.reset();
    error.clear();
}

void ScriptPlayer::Play(long frame, double seconds, glm::vec2 screen, TouchTracker& touches, InputFrame& keys) {
    const glm::vec2 scale = screen / glm::vec2(InputScript::screenWidth, InputScript::screenHeight);
    if (!taps.empty())
        for (const glm::vec2 position : std::exchange(taps, {})) Tap(position * scale, touches);
    // Past the frame table's last frame, as most frames of a run are, there
    // is nothing to look up.
    if (frame <= input.lastFrame()) {
        for (const ScriptAction& action : input.EventsAt(frame)) {
            if (const auto* touch = std::get_if<ScriptTouch>(&action)) Apply(*touch, scale, touches);
            else if (const auto* key = std::get_if<ScriptKey>(&action))
                (key->down ? keys.keysDown : keys.keysUp).push_back(key->key);
        }
    }
    // A tap is done once its lift has reached the game: what follows sees
    // the screen after the tap, not the one it was made on.
    if (tapFinger >= 0) {
        if (!touches.IsFree(tapFinger)) return;
        tapFinger = -1;
        lastRan = frame;
        lastRanSeconds = seconds;
    }
    const std::vector<ScriptStep>& steps = input.steps();
    while (error.empty() && next < steps.size() && tapFinger < 0) {
        const ScriptStep& step = steps[next];
        const long dueFrame = step.relative ? lastRan + step.frame : std::max(step.frame, lastRan);
        const double dueSeconds = DueSeconds(step);
        if (step.timed ? seconds + timeSlack < dueSeconds : frame < dueFrame) return;
        if (!Run(step, frame, scale, touches, keys)) {
            if (std::holds_alternative<ScriptWait>(step.action) && waitingSince < 0) waitingSince = frame;
            refused = true;
            return;
        }
        // Waits and taps end when the game lets them, not on the clock.
        const bool onTime = step.timed && !refused && !std::holds_alternative<ScriptWait>(step.action) &&
                            !std::holds_alternative<ScriptTap>(step.action);
        lastRan = frame;
        lastRanSeconds = onTime ? dueSeconds : seconds;
        refused = false;
        waitingSince = -1;
        ++next;
    }
}

double ScriptPlayer::DueSeconds(const ScriptStep& step) const {
    return step.relative ? lastRanSeconds + step.seconds : std::max(step.seconds, lastRanSeconds);
}

bool ScriptPlayer::Run(const ScriptStep& step, long frame, glm::vec2 scale, TouchTracker& touches, InputFrame& keys) {
    if (const auto* touch = std::get_if<ScriptTouch>(&step.action)) return RunTouch(*touch, scale, touches);
    if (const auto* key = std::get_if<ScriptKey>(&step.action)) {
        (key->down ? keys.keysDown : keys.keysUp).push_back(key->key);
        return true;
    }
    if (const auto* wait = std::get_if<ScriptWait>(&step.action)) {
        if (!RunWait(*wait)) return false;
        Log::InfoF(Tag, "line {}: {} is shown (frame {})", step.line, wait->name, frame);
        return true;
    }
    if (const auto* app = std::get_if<ScriptApp>(&step.action)) {
        RunApp(*app);
        return true;
    }
    return RunTap(step, std::get<ScriptTap>(step.action), frame, scale, touches);
}

void ScriptPlayer::RunApp(const ScriptApp& app) {
    Application& application = Application::Instance();
    switch (app.command) {
        case ScriptApp::Command::Background: application.NotifyPause(true); break;
        case ScriptApp::Command::Return: application.NotifyPause(false); break;
        case ScriptApp::Command::Quit: application.RequestQuit(); break;
    }
}

void ScriptPlayer::Apply(const ScriptTouch& touch, glm::vec2 scale, TouchTracker& touches) {
    const glm::vec2 position = touch.position * scale;
    if (touch.phase == TouchPhase::Began) touches.Begin(touch.fingerId, position);
    else if (touch.phase == TouchPhase::Moved) touches.Move(touch.fingerId, position);
    else if (touch.phase == TouchPhase::Ended) touches.End(touch.fingerId, position);
}

bool ScriptPlayer::RunTouch(const ScriptTouch& touch, glm::vec2 scale, TouchTracker& touches) {
    // Lifted this very frame (a wait ended in the frame of the lift): down
    // on the next one, or the lift would never be seen.
    const bool lifting = !touches.IsFree(touch.fingerId) && !touches.IsDown(touch.fingerId);
    if (touch.phase == TouchPhase::Began && lifting) return false;
    Apply(touch, scale, touches);
    return true;
}

// Shown, and in the same place and light as on the frame before: a screen
// still sliding or fading in may not take the tap yet.
bool ScriptPlayer::RunWait(const ScriptWait& wait) {
    const std::optional<glm::vec4> seen = locate ? locate(wait.name) : std::nullopt;
    const bool settled = seen && waitSeen && *seen == *waitSeen;
    waitSeen = settled ? std::nullopt : seen;
    return settled;
}

bool ScriptPlayer::RunTap(const ScriptStep& step, const ScriptTap& tap, long frame, glm::vec2 scale,
                          TouchTracker& touches) {
    const bool swipe = tap.swipe != glm::vec2(0.0f);
    const std::optional<glm::vec4> rect = locate ? locate(tap.name) : std::nullopt;
    if (!rect) {
        Stop(fmt::format("line {}: {} {}: no active, interactable element named '{}' is shown", step.line,
                         swipe ? "swipe" : "tap", tap.name, tap.name));
        return false;
    }
    const glm::vec2 centre{rect->x + rect->z * 0.5f, rect->y + rect->w * 0.5f};
    if (!swipe) {
        tapFinger = Tap(centre, touches);
        return true;
    }
    const std::optional<int> finger = FreeFinger(touches);
    if (!finger) {
        Log::Warning(Tag, "No free finger for a swipe: every finger is down");
        return true;
    }
    // Through the frame table, which takes the script's screen, from the next frame on.
    constexpr long swipeFrames = 8;
    const glm::vec2 to = centre + tap.swipe * glm::vec2(rect->z, rect->w);
    input.Drag(frame + 1, *finger, centre / scale, to / scale, swipeFrames);
    tapFinger = *finger;
    return true;
}

int ScriptPlayer::Tap(glm::vec2 position, TouchTracker& touches) {
    const std::optional<int> finger = FreeFinger(touches);
    if (!finger) {
        Log::Warning(Tag, "No free finger for a tap: every finger is down");
        return -1;
    }
    // Down and up in one frame: the tracker shows Began now and Ended next.
    touches.Begin(*finger, position);
    touches.End(*finger, position);
    return *finger;
}

void ScriptPlayer::Stop(std::string message) {
    Log::Error(Tag, message);
    error = std::move(message);
}

std::string ScriptPlayer::waitingFor() const {
    if (!error.empty() || done() || waitingSince < 0) return {};
    const ScriptStep& step = input.steps()[next];
    const auto* wait = std::get_if<ScriptWait>(&step.action);
    return wait ? fmt::format("line {}: wait {}", step.line, wait->name) : std::string();
}

}  // namespace engine
