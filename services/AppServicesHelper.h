#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/StaticInstance.h"
#include "services/AnalyticsValue.h"
#include "services/ServiceStatus.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The game's layer over the app services: analytics events and user
// properties, remote configuration and push messages. No app-services SDK
// exists on this machine, so the services are local stand-ins: analytics
// starts at once and records what it sends, and the remote configuration
// is a local JSON file (`remoteConfigFile`) when one is set.
class AppServicesHelper : public engine::Component, public engine::StaticInstance<AppServicesHelper> {
public:
    using StatusCallback = std::function<void(ServiceStatus)>;

    // Remote-configuration defaults, filled by the start-up before DoCheckStatus.
    static std::map<std::string, AnalyticsValue> defaultRemoteConfig;
    static ServiceStatus AnalyticStatus;
    static ServiceStatus RemoteStatus;
    static ServiceStatus MessageStatus;
    static std::string PushToken;
    // Path of the local remote configuration; empty: there is none to fetch.
    static std::string remoteConfigFile;

    // Faulted without an instance; the setter needs one.
    static ServiceStatus Status();
    static void SetStatus(ServiceStatus value);
    static bool IsConnected();

    // Starts analytics, the remote defaults (with initRemote) and messaging;
    // the callback hears each step's status. The caller starts the routine.
    static engine::Routine DoCheckStatus(StatusCallback callback, bool initRemote, float timeOut);
    // Fetches and activates the remote values; the callback is called once.
    static engine::Routine DoFetchRemoteData(StatusCallback callback, int cacheExpirationHours, float timeOut);

    // "" for an unknown key.
    static std::string RemoteGetValueString(const std::string& key);
    // -9999 for an unknown key or a text that does not parse.
    static int RemoteGetValueInt(const std::string& key);
    static float RemoteGetValueFloat(const std::string& key);

    // Sent only while analytics is initialised and developer mode is off:
    // the name cut to 32 characters and lower-cased, keys lower-cased,
    // values typed as the service takes them.
    static void LogEvent(const std::string& eventName, const AnalyticsParams& parameters = {});
    static void SetUser(const std::string& name, const AnalyticsValue& value);
    static void SetUserId();
    static void LogLevelUp(int level);
    static void LogATT() {}

    // What the stand-in services received, oldest first.
    static const std::vector<AnalyticsEvent>& SentEvents() { return sentEvents; }
    static const std::map<std::string, std::string>& UserProperties() { return userProperties; }

    static void ResetStatics();

    static constexpr int MissingNumber = -9999;
    static constexpr std::size_t MaxRecordedEvents = 1000;

protected:
    void OnCreated() override;

private:
    static void ApplyDefaults();
    static ServiceStatus FetchLocal();
    // Keeps the newest MaxRecordedEvents.
    static void Record(AnalyticsEvent event);
    static AnalyticsValue Typed(const AnalyticsValue& value);
    // Warns and answers false when analytics cannot take anything now.
    static bool AnalyticsReady(std::string_view what);

    ServiceStatus status = ServiceStatus::Initialing;

    // The activated remote values as text.
    static std::map<std::string, std::string> remoteValues;
    static std::vector<AnalyticsEvent> sentEvents;
    static std::map<std::string, std::string> userProperties;
};
