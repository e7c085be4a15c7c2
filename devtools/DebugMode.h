#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"
#include "platform/engine/StaticInstance.h"

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#ifndef GAME_DEVELOPER_BUILD
#define GAME_DEVELOPER_BUILD 0
#endif

namespace engine {
class Button;
class GameObject;
class Text;
}
class UIToggle;

// Who may open developer mode. A release build never does: neither taps,
// nor the stored flag, nor any caller can turn it on there, so the tools
// behind it (unlock all, reset, cache deletion) cannot be reached.
template <bool DeveloperBuild>
struct DebugUnlock {
    static constexpr int tapsToUnlock = 10;
    static constexpr bool TapsOpen(int taps) { return DeveloperBuild && taps >= tapsToUnlock; }
    // The flag a request is allowed to set.
    static constexpr bool Allowed(bool wanted) { return DeveloperBuild && wanted; }
};

// The developer-mode flag and the on-screen developer log. The flag is read
// directly (`isDebugMode`) wherever a reader needs it; the log keeps the
// newest lines first and exists only while a DebugMode component does.
class DebugMode : public engine::Component, public engine::StaticInstance<DebugMode> {
public:
    using DebugModeChangedDelegate = engine::Event<bool>;
    static constexpr bool developerBuild = GAME_DEVELOPER_BUILD != 0;
    using Unlock = DebugUnlock<developerBuild>;

    static bool isDebugMode;
    static DebugModeChangedDelegate OnDebugModeChanged;
    // Auto play; never stored, off at every start.
    static bool IsAuto;

    // Shows and sets the flag; its object is active only while the flag is on.
    engine::Handle<UIToggle> debugModeToggle;
    // Developer panels, active exactly while the flag is on.
    std::vector<engine::Handle<engine::GameObject>> debugGroup;
    engine::Event<> debugModeIsOnEvent;
    engine::Event<> debugModeIsOffEvent;
    // Cap on the number of log lines.
    int eventsDebugShow = 200;
    // Taps on the developer-mode button so far; never reset.
    int showDebugModeCount = 0;
    // Ten taps on it turn developer mode on.
    engine::Handle<engine::Button> buttonDebugModeButton;
    // Shares the log.
    engine::Handle<engine::Button> sendDebugButton;
    // Shows the log, newest line first.
    engine::Handle<engine::Text> textLog;

    static bool IsOn() { return isDebugMode; }
    // Every call announces and stores, also when the value is unchanged.
    static void SetOn(bool on);

    // Console always; the on-screen log only when the component exists.
    // Never throws.
    static void Log(std::string_view text, bool isError = false);
    static void LogError(std::string_view text) { Log(text, true); }

    // Tap handler of the developer-mode button: the tenth tap and every
    // later one turn developer mode on (developer builds only).
    void ShowDebugMode();
    // Tap handler of the send button: the whole log as a text share.
    void SendDebugMode();
    // Flips auto play and hands it to the core manager.
    static void SwitchAutoPlay();
    void DebugChanged(bool isOn);

    void Visit(engine::FieldVisitor& v) override;

    // The log, newest line first; every line ends in a line break.
    static const std::deque<std::string>& events() { return lines; }
    // All lines joined, newest first.
    static std::string logData();
    // Refreshes the label, or empties the log and the label.
    void SetLog(bool clear);

    static void ResetStatics();

    static constexpr std::string_view datePatt = "hh:mm:ss tt";
    static constexpr std::string_view errorColor = "#CC0000";
    static constexpr std::string_view separator = "--------------------\n";

protected:
    void OnCreated() override;
    // The buttons and the toggle are assigned after creation: they are
    // bound and read on the first frame.
    void OnFirstFrame() override;

private:
    static void AddLine(std::string_view text, bool isError);
    // "hh:mm:ss tt" of the wall clock's local time.
    static std::string TimeText();
    void ShowOnToggle(bool on);

    bool settingToggle = false;

    static std::deque<std::string> lines;
};
