#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/StaticInstance.h"
#include "services/AttributionEvent.h"

#include <map>
#include <optional>
#include <string>

class UserData;

// Reports to the install-attribution service: snapshots of the profile and
// counted ad events, whose numbered forms thin out as the counts grow. The
// counts live in the player preferences under the events' names, so they
// survive restarts; the table of them is read when the component starts.
class AttributionHelper : public engine::Component, public engine::StaticInstance<AttributionHelper> {
public:
    using Values = std::map<std::string, std::string>;

    // The game has a single scene, so there is nothing to outlive; kept as the setting it is.
    bool dontDestroyOnLoad = true;
    // The id the attribution service knows this app by.
    std::string appId = "velora.game";

    // "[<object name>] ", set when the component is created.
    static const std::string& tag() { return consoleTag; }

    // A snapshot of the profile under the lower-cased name; nothing without
    // a user or an instance.
    static void LogUser(const std::string& eventName, UserData* user);
    // Counts one occurrence and sends the plain event and, unless thinned
    // out, the numbered one. Nothing before the table is loaded.
    static void Log(AttributionEvent id);
    // Reads every count from the preferences (0 when absent).
    static void LoadEvent();
    // The new count; with autoSave it is written to the preferences at once.
    // 0 while the table is not loaded.
    static int SetEvent(AttributionEvent id, bool autoSave);
    // Writes every count to the preferences.
    static void SaveEvent();
    static bool HasTable() { return eventDic.has_value(); }

    // The snapshot's text values.
    static Values UserValues(UserData& user);
    // The numbered form that goes out at this count, or empty when thinned out.
    static std::string NumberedName(AttributionEvent id, int count);

    static void ResetStatics();

protected:
    void OnCreated() override;
    void OnFirstFrame() override;
    // The counts are in the preferences when the game closes.
    void OnAppQuit() override;

private:
    static void Send(const std::string& name, const Values& values);

    static std::string consoleTag;
    static std::optional<std::map<AttributionEvent, int>> eventDic;
};
