#pragma once
// The install-attribution service as the game sees it. No such service is
// on this machine: the stand-in keeps its own ids and records what it would
// send in "attribution.jsonl" in the data folder. Nothing is delivered, and
// the records say so.
#include <map>
#include <string>

namespace sdk {

class AttributionSdk {
public:
    static constexpr const char* LogName = "attribution.jsonl";
    static constexpr const char* InstallIdName = "attribution_install_id";

    // The service's id of this install; empty until it has started.
    static const std::string& UserId();
    static const std::string& AppId();
    static bool IsStarted();

    // Takes the app id and the install id kept in the data folder, making a
    // new one when there is none or the kept one is unreadable. A second
    // start changes nothing. False (with a log line) without an app id.
    static bool Start(const std::string& appId);
    // Records one event with its text values; false when the service has
    // not started or the record could not be written.
    static bool TrackEvent(const std::string& name, const std::map<std::string, std::string>& values);
    // Where the records go: the data folder's attribution.jsonl.
    static std::string LogPath();

    static void Reset();
};

}  // namespace sdk
