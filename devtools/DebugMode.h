#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"

#include <deque>
#include <string>
#include <string_view>

// The developer-mode flag and the on-screen developer log. The flag is read
// directly (`isDebugMode`) wherever a reader needs it; the log keeps the
// newest lines first and exists only while a DebugMode component does.
class DebugMode : public engine::Component {
public:
    using DebugModeChangedDelegate = engine::Event<bool>;

    static bool isDebugMode;
    static DebugModeChangedDelegate OnDebugModeChanged;
    // Auto play; never stored, off at every start.
    static bool IsAuto;

    // Cap on the number of log lines.
    int eventsDebugShow = 200;
    // What the log label shows (the joined lines).
    std::string textLog;

    static bool IsOn() { return isDebugMode; }
    // Every call announces and stores, also when the value is unchanged.
    static void SetOn(bool on);

    // Console always; the on-screen log only when the component exists.
    // Never throws.
    static void Log(std::string_view text, bool isError = false);
    static void LogError(std::string_view text) { Log(text, true); }

    // Flips auto play and hands it to the core manager.
    static void SwitchAutoPlay();

    static DebugMode* instance() { return instanceHandle.Get(); }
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

private:
    static void AddLine(std::string_view text, bool isError);
    // "hh:mm:ss tt" of the wall clock's local time.
    static std::string TimeText();

    static std::deque<std::string> lines;
    static engine::Handle<DebugMode> instanceHandle;
};
