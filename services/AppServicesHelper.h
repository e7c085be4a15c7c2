#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/StaticInstance.h"
#include "platform/sdk/AppServicesSdk.h"
#include "platform/sdk/PushInbox.h"
#include "services/AnalyticsValue.h"
#include "services/ServiceStatus.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <memory>
#include <vector>

class UserData;

// The game's layer over the app services: analytics events and user
// properties, remote configuration and push messages. The services are the
// local stand-ins of platform/sdk: analytics records into the data folder,
// remote configuration is fetched from the address in the settings (the
// --remote-config option, else the "remote_config_url" preference), push
// messages arrive through a folder.
class AppServicesHelper : public engine::Component, public engine::StaticInstance<AppServicesHelper> {
public:
    using StatusCallback = std::function<void(ServiceStatus)>;

    // Remote-configuration defaults, filled by the start-up before DoCheckStatus.
    static std::map<std::string, AnalyticsValue> defaultRemoteConfig;
    static ServiceStatus AnalyticStatus;
    static ServiceStatus RemoteStatus;
    static ServiceStatus MessageStatus;
    static std::string PushToken;
    static std::optional<sdk::PushMessage> lastMessage;
    static std::optional<sdk::PushNotification> notification;
    // The ids as sent: keyed hashes, never the ids themselves.
    static std::string userId;
    static std::string attributionId;
    static std::string advertisingId;
    static std::string mediationId;

    // Read only by the developer report.
    engine::Handle<engine::GameObject> attributionObject;

    // Faulted without an instance; the setter needs one.
    static ServiceStatus Status();
    static void SetStatus(ServiceStatus value);
    static bool isDebugMode();
    static bool IsConnected();

    // Starts analytics, the remote defaults (with initRemote) and messaging,
    // each step waiting at most timeOut; the callback hears each step's
    // status (Faulted alone without an instance).
    static engine::Routine DoCheckStatus(StatusCallback callback, bool initRemote, float timeOut);
    // Fetches and activates the remote values; the callback is called once.
    static engine::Routine DoFetchRemoteData(StatusCallback callback, int cacheExpirationHours, float timeOut);
    // One fetch; the callback hears its outcome once, on the main thread.
    static void FetchAsync(StatusCallback callback, int cacheExpirationHours);

    // "" for an unknown key.
    static std::string RemoteGetValueString(const std::string& key);
    // -9999 for an unknown key or a text that is not a 32-bit whole number.
    static int RemoteGetValueInt(const std::string& key);
    // -9999 for an unknown key or a text that is not a plain decimal.
    static float RemoteGetValueFloat(const std::string& key);
    static std::optional<std::vector<std::uint8_t>> RemoteGetValueArray(const std::string& key);

    // Sent only while analytics is initialised and developer mode is off:
    // the name cut to 32 characters and lower-cased, keys lower-cased,
    // values with their own types (texts as they are).
    static void LogEvent(const std::string& eventName, const AnalyticsParams& parameters = {});
    static void SetUser(const std::string& name, const AnalyticsValue& value);
    // "Stage" and "Ball": the player's most played of each.
    static void SetUserData(const UserData* user);
    static void SetUserId();
    static void LogLevelUp(int level);
    static void LogEarnVirtualCurrency(int value, const std::string& name);
    static void LogSpendVirtualCurrency(int value, const std::string& name);
    static void LogATT() {}

    static void OnTokenReceived(const std::string& token);
    static void OnMessageReceived(const sdk::PushMessage& message);

    // The developer report, through the share sheet.
    void GetRemoteData() const;
    std::string RemoteDataReport() const;

    // What reached the stand-in services, oldest first.
    static const std::vector<AnalyticsEvent>& SentEvents() { return sentEvents; }
    static const std::map<std::string, std::string>& UserProperties() { return userProperties; }

    static void ResetStatics();

    static constexpr int MissingNumber = -9999;
    static constexpr std::size_t MaxRecordedEvents = 1000;
    static constexpr const char* RemoteConfigUrlPreference = "remote_config_url";

protected:
    void OnCreated() override;
    void OnAppPause(bool paused) override;

private:
    // The Canceled / Faulted / Completed / Initialing rule of a task's end.
    static ServiceStatus TaskStatus(std::string_view name, const sdk::TaskResult& result);
    static engine::Routine CheckRemote(float timeOut);
    static engine::Routine CheckMessaging(float timeOut);
    static void OnFetchEnded(const std::shared_ptr<StatusCallback>& callback, std::uint64_t number);
    static void OnActivated(const std::shared_ptr<StatusCallback>& callback);
    // Keeps the newest MaxRecordedEvents.
    static void Record(AnalyticsEvent event);
    static bool Send(const AnalyticsEvent& event);
    static AnalyticsValue Typed(const AnalyticsValue& value);
    // Warns and answers false when analytics cannot take anything now.
    static bool AnalyticsReady(std::string_view what);
    static void SendIdProperty(const std::string& name, const std::string& hashed);

    ServiceStatus status = ServiceStatus::Initialing;

    static std::vector<AnalyticsEvent> sentEvents;
    static std::map<std::string, std::string> userProperties;
    // Each fetch has its own number: a late answer of an older one is dropped.
    static std::uint64_t fetchNumber;
};
