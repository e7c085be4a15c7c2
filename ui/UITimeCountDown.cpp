/*
 * Counts down to a wall-clock moment kept in preferences under the object's name, so it carries on
 * across restarts. SetPointTime stores the moment and starts Run, which refreshes the label about
 * once a second until it is reached. Click then clears it and raises EventIsTime, or raises
 * EventIsNotTime when it is too early or no moment is set. The running flag tells UpdateStatus
 * whether Run is at work, so it must be reset wherever the routine is stopped from outside.
 */
#include "ui/UITimeCountDown.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/WallClock.h"
#include "platform/store/Preferences.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

#include <chrono>

namespace {
// One text shared by all count-downs, unlike the moment, which has a key per object name.
constexpr const char* OnTimeKey = "countDownStatusOnTime";
}

std::string UITimeCountDown::PreferenceKey() const { return gameObject().name(); }

void UITimeCountDown::OnCreated() {
    OnTime.AddForever([](TimePoint) { engine::Log::Info("", "NOW is the time! Do something!"); });
    const engine::Handle<UITimeCountDown> self(this);
    if (engine::Button* b = button.Get()) {
        b->onClick.Clear();
        b->onClick.AddForever([self] {
            if (UITimeCountDown* c = self.Get()) c->Click();
        });
    }
    const std::string stored = engine::Preferences::GetString(PreferenceKey(), "");
    if (!stored.empty()) {
        pointTime = DateTimeConverter::ToDateTime(stored);
        // The fallback date of an unreadable text is no moment to wait for.
        if (pointTime == DateTimeConverter::Fallback()) pointTime = TimePoint{};
        else engine::Log::Info("", "PointTime: " + stored);
    }
    UpdateStatus();
}

void UITimeCountDown::OnEnabled() { StartRoutine(Run()); }

void UITimeCountDown::OnDisabled() {
    // Stopping cuts Run off before its own last line, so running is reset by hand.
    StopAllRoutines();
    running = false;
}

engine::Routine UITimeCountDown::Run() {
    // An earlier refresh may have hidden the label for want of a moment; it is shown first and
    // UpdateStatus then decides anew.
    if (engine::Text* label = countDownStatus.Get()) label->gameObject().SetActive(true);
    running = true;
    UpdateStatus();
    // The clock is read on each pass, so late wake-ups do not add up to drift.
    while (pointTime > engine::WallClock::Now()) {
        UpdateStatus();
        co_await engine::RealSeconds(1.0f);
    }
    UpdateStatus();
    running = false;
}

std::string UITimeCountDown::CountDownStatusOnTime() {
    const std::string stored = engine::Preferences::GetString(OnTimeKey, "NOW Action!");
    if (!stored.empty() && stored != countDownStatusOnTime) countDownStatusOnTime = stored;
    return countDownStatusOnTime;
}

void UITimeCountDown::SetCountDownStatusOnTime(const std::string& value) {
    countDownStatusOnTime = value;
    engine::Preferences::SetString(OnTimeKey, value);
    engine::Preferences::Save();
}

void UITimeCountDown::UpdateStatus() {
    status = DateTimeConverter::ToCountDown(pointTime);
    engine::Text* label = countDownStatus.Get();
    if (!status.empty()) {
        if (label) label->text = "-" + status;
        return;
    }
    // The count-down routine ends by itself once the moment has passed.
    if (!running) StopAllRoutines();
    // OnTime is raised by each refresh that gets here with a moment set, for example at creation
    // and again from Run, so listeners must bear repeats.
    if (HasPointTime()) {
        if (label) label->text = countDownStatusOnTime;
        OnTime.Invoke(pointTime);
    } else if (label) {
        label->text = "--";
        if (hideStatusIfNotTime) label->gameObject().SetActive(false);
    }
}

void UITimeCountDown::SetPointTime(TimePoint value) {
    // A moment already set wins over a new one; Clear or ResetTime has to come first.
    if (HasPointTime() || value == pointTime) return;
    pointTime = value;
    StopAllRoutines();
    running = false;
    // While disabled the moment is only stored, and OnEnabled starts the routine later.
    if (isActiveAndEnabled()) StartRoutine(Run());
    engine::Preferences::SetString(PreferenceKey(), DateTimeConverter::ToText(value));
    engine::Preferences::Save();
}

void UITimeCountDown::SetTimeInSeconds(double seconds) {
    SetPointTime(engine::WallClock::Now() +
                 std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(seconds)));
}

bool UITimeCountDown::IsTime() {
    isTime = HasPointTime() && pointTime <= engine::WallClock::Now();
    return isTime;
}

// Leaves the label as it is; ResetTime and Click follow with UpdateStatus.
void UITimeCountDown::Clear() {
    StopAllRoutines();
    running = false;
    pointTime = TimePoint{};
    // The stored moment goes too: a claim must not come back at the next start.
    engine::Preferences::DeleteKey(PreferenceKey());
    engine::Preferences::Save();
}

void UITimeCountDown::ResetTime() {
    Clear();
    UpdateStatus();
}

void UITimeCountDown::Click() {
    if (IsTime()) {
        // Cleared before the event, so a handler can set the next moment, which SetPointTime would
        // otherwise ignore.
        Clear();
        UpdateStatus();
        EventIsTime.Invoke();
    } else {
        EventIsNotTime.Invoke();
    }
}
