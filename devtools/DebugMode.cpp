/*
 * Keeps the developer-mode flag, the auto-play flag and the log as static state, while one
 * registered component supplies the controls that show them. The taps, the toggle and the stored
 * preference all end in SetOn, which filters the request, announces it, updates the controls and
 * saves it. Log entries go to the console and, while a component is registered, into a capped
 * deque whose joined text fills the label. OnCreated must run before SetOn or Log can reach the
 * component.
 */
#include "devtools/DebugMode.h"

#include "core/GameCoreManager.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/WallClock.h"
#include "platform/store/Preferences.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "ui/UIManager.h"
#include "ui/UIToast.h"
#include "ui/UIToggle.h"

#include <algorithm>
#include <ctime>
#include <exception>

bool DebugMode::isDebugMode = false;
bool DebugMode::IsAuto = false;
DebugMode::DebugModeChangedDelegate DebugMode::OnDebugModeChanged;
std::deque<std::string> DebugMode::lines;

namespace {
const engine::StaticReset::Entry resetStatics{&DebugMode::ResetStatics};
}  // namespace

// Clears only what is in memory: the stored preference stays, so a later first frame can turn the
// flag on again.
void DebugMode::ResetStatics() {
    isDebugMode = false;
    IsAuto = false;
    OnDebugModeChanged.Clear();
    lines.clear();
}

void DebugMode::OnCreated() { SetInstance(this); }

void DebugMode::Visit(engine::FieldVisitor& v) {
    v("debugModeToggle", debugModeToggle), v("debugGroup", debugGroup), v("buttonDebugModeButton", buttonDebugModeButton);
    v("sendDebugButton", sendDebugButton), v("textLog", textLog);
}

void DebugMode::OnFirstFrame() {
    if (engine::Button* send = sendDebugButton.Get()) send->onClick.Add(*this, [this] { SendDebugMode(); });
    else engine::Log::Warning("", "[UILog] sendDebugButton is NULL");
    if (engine::Button* taps = buttonDebugModeButton.Get()) taps->onClick.Add(*this, [this] { ShowDebugMode(); });
    else engine::Log::Warning("", "[UILog] buttonDebugModeButton is NULL");
    UIToggle* toggle = debugModeToggle.Get();
    if (toggle == nullptr) return;
    // The key is the object's name, the same one SetOn writes, so renaming the object loses the
    // stored flag. With no toggle the method has already returned and the stored flag is not
    // applied.
    SetOn(engine::Preferences::GetInt(gameObject().name(), 0) == 1);
    const engine::Handle<DebugMode> self(this);
    // The handle is looked up on each change. A null result is ignored, and so is a change that
    // ShowOnToggle makes itself.
    toggle->OnChangedAction([self](bool on) {
        if (DebugMode* me = self.Get(); me != nullptr && !me->settingToggle) SetOn(on);
    });
}

void DebugMode::SetOn(bool on) {
    // Everything below uses the filtered value: in a release build a request for true is announced
    // and saved as false, replacing a stored 1.
    on = Unlock::Allowed(on);
    isDebugMode = on;
    if (!OnDebugModeChanged.empty()) OnDebugModeChanged.Invoke(on);
    DebugMode* self = instance();
    // Without a component the flag and the static event have already changed, but nothing is
    // saved, because the key comes from the component's object.
    if (self == nullptr) return;
    if (on) self->debugModeIsOnEvent.Invoke();
    else self->debugModeIsOffEvent.Invoke();
    self->ShowOnToggle(on);
    self->DebugChanged(on);
    engine::Preferences::SetInt(self->gameObject().name(), on ? 1 : 0);
    engine::Preferences::Save();
}

void DebugMode::ShowOnToggle(bool on) {
    UIToggle* toggle = debugModeToggle.Get();
    if (toggle == nullptr) return;
    // The toggle's own change must not set the flag a second time.
    settingToggle = true;
    toggle->SetIsOn(on);
    settingToggle = false;
    toggle->gameObject().SetActive(on);
}

void DebugMode::DebugChanged(bool isOn) {
    for (const engine::Handle<engine::GameObject>& panel : debugGroup) {
        if (engine::GameObject* object = panel.Get()) object->SetActive(isOn);
    }
}

void DebugMode::ShowDebugMode() {
    ++showDebugModeCount;
    if (!Unlock::TapsOpen(showDebugModeCount)) return;
    UIToast::ShowLoading("Debug mode is show!", 1.0f);
    SetOn(true);
}

void DebugMode::SendDebugMode() { UIManager::Share("LogData", "LogData", logData(), "", "", ""); }

void DebugMode::Log(std::string_view text, bool isError) {
    // Formatting and allocation can throw. If AddLine fails, the text itself does not reach the
    // console; the failure is reported in its place.
    try {
        if (instance() != nullptr) AddLine(text, isError);
        if (isError) engine::Log::Error("", text);
        else engine::Log::Info("", text);
    } catch (const std::exception& e) {
        engine::Log::Error("UILog", std::string(": ") + e.what());
    } catch (...) {
        engine::Log::Error("UILog", ": unknown failure");
    }
}

void DebugMode::AddLine(std::string_view text, bool isError) {
    // Dereferenced unchecked, so callers must test instance() first, as Log does. A negative
    // eventsDebugShow counts as 0 below and empties the log; cast directly, it would become a huge
    // cap.
    DebugMode& self = *instance();
    const std::string time = TimeText();
    if (isError) {
        // Each push goes to the front, so the entry reads separator, message, separator and uses
        // three lines of the cap.
        lines.emplace_front(separator);
        lines.emplace_front(fmt::format("<color={}>{} - [ERROR] - {}</color>\n", errorColor, time, text));
        lines.emplace_front(separator);
    } else {
        lines.emplace_front(fmt::format("{} - {}\n", time, text));
    }
    // Trimmed after the entry: an error entry's three lines never leave the
    // log above its cap.
    const auto cap = static_cast<std::size_t>(std::max(self.eventsDebugShow, 0));
    while (lines.size() > cap) lines.pop_back();
    self.SetLog(false);
}

std::string DebugMode::TimeText() {
    const std::time_t now = std::chrono::system_clock::to_time_t(engine::WallClock::Now());
    std::tm local{};
    localtime_r(&now, &local);
    // Hours 0 and 12 both show as 12: 00:05:09 gives "12:05:09 AM" and 13:05:09 gives "01:05:09
    // PM".
    const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    return fmt::format("{:02}:{:02}:{:02} {}", hour12, local.tm_min, local.tm_sec, local.tm_hour < 12 ? "AM" : "PM");
}

std::string DebugMode::logData() {
    std::string joined;
    for (const std::string& line : lines) joined += line;
    return joined;
}

void DebugMode::SetLog(bool clear) {
    if (clear) lines.clear();
    if (engine::Text* label = textLog.Get()) label->text = clear ? std::string() : logData();
}

void DebugMode::SwitchAutoPlay() {
    // Flipped first, so the core manager and the toast both get the new value.
    IsAuto = !IsAuto;
    GameCoreManager::SetIsAuto(IsAuto);
    UIToast::ShowNotice(std::string("Auto play is turned ") + (IsAuto ? "ON" : "OFF") + "!");
}
