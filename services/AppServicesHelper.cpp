#include "services/AppServicesHelper.h"

#include "devtools/DebugMode.h"
#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/Time.h"
#include "platform/net/Reachability.h"
#include "platform/store/FileSystem.h"
#include "services/CorPassport.h"
#include "services/EventNaming.h"
#include "services/RemoteConfigParser.h"

#include <charconv>
#include <type_traits>

std::map<std::string, AnalyticsValue> AppServicesHelper::defaultRemoteConfig;
ServiceStatus AppServicesHelper::AnalyticStatus = ServiceStatus::Initialing;
ServiceStatus AppServicesHelper::RemoteStatus = ServiceStatus::Initialing;
ServiceStatus AppServicesHelper::MessageStatus = ServiceStatus::Initialing;
std::string AppServicesHelper::PushToken;
std::string AppServicesHelper::remoteConfigFile;
std::map<std::string, std::string> AppServicesHelper::remoteValues;
std::vector<AnalyticsEvent> AppServicesHelper::sentEvents;
std::map<std::string, std::string> AppServicesHelper::userProperties;

namespace {
constexpr std::string_view Tag = "AppServicesHelper";

const engine::StaticReset::Entry resetStatics{&AppServicesHelper::ResetStatics};

// Waits frame by frame while busy answers true, at most timeOut seconds of game time.
engine::Routine WaitWhile(std::function<bool()> busy, float timeOut) {
    float elapsed = 0.0f;
    while (busy() && elapsed < timeOut) {
        co_await engine::NextFrame();
        elapsed += engine::Time::deltaTime();
    }
}

void Report(const AppServicesHelper::StatusCallback& callback, ServiceStatus status) {
    if (callback) callback(status);
}

// Digits with at most one decimal point and nothing else: no sign, no blanks.
bool PlainDecimal(std::string_view text) {
    int digits = 0;
    int points = 0;
    for (const char c : text) {
        if (c == '.') ++points;
        else if (c >= '0' && c <= '9') ++digits;
        else return false;
    }
    return digits > 0 && points <= 1;
}
}  // namespace

void AppServicesHelper::ResetStatics() {
    defaultRemoteConfig.clear();
    AnalyticStatus = ServiceStatus::Initialing;
    RemoteStatus = ServiceStatus::Initialing;
    MessageStatus = ServiceStatus::Initialing;
    PushToken.clear();
    remoteConfigFile.clear();
    remoteValues.clear();
    sentEvents.clear();
    userProperties.clear();
}

void AppServicesHelper::OnCreated() {
    // A second helper stays inert.
    if (!instance()) SetInstance(this);
    // The network is known before the first event asks, not in a frame of play.
    (void)IsConnected();
}

ServiceStatus AppServicesHelper::Status() {
    const AppServicesHelper* self = instance();
    return self ? self->status : ServiceStatus::Faulted;
}

void AppServicesHelper::SetStatus(ServiceStatus value) {
    if (AppServicesHelper* self = instance()) self->status = value;
}

bool AppServicesHelper::IsConnected() { return engine::Reachability::IsReachable(); }

engine::Routine AppServicesHelper::DoCheckStatus(StatusCallback callback, bool initRemote, float timeOut) {
    if (instance() == nullptr) {
        engine::Log::Error(Tag, "DoCheckStatus: no instance");
        Report(callback, ServiceStatus::Faulted);
        co_return;
    }
    // The stand-in services have no dependencies to resolve.
    SetStatus(ServiceStatus::Checking);
    SetStatus(ServiceStatus::Available);
    co_await WaitWhile([] { return Status() == ServiceStatus::Checking; }, timeOut);
    Report(callback, Status());
    if (Status() != ServiceStatus::Available) co_return;

    AnalyticStatus = ServiceStatus::Initialized;
    Report(callback, AnalyticStatus);

    if (initRemote) {
        if (defaultRemoteConfig.empty()) {
            RemoteStatus = ServiceStatus::Faulted;
            engine::Log::Error(Tag, "RemoteConfig defaultRemoteConfig NULL or EMPTY! Please set defaultRemoteConfig "
                                    "befor call Init");
        } else {
            ApplyDefaults();
            RemoteStatus = ServiceStatus::Completed;
            engine::Log::Info(Tag, "SetDefaultsAsync Completed");
        }
        co_await WaitWhile([] { return RemoteStatus == ServiceStatus::Initialing; }, timeOut);
        Report(callback, RemoteStatus);
    }

    // Local messaging needs no permission.
    MessageStatus = ServiceStatus::Completed;
    co_await WaitWhile([] { return MessageStatus == ServiceStatus::Initialing; }, timeOut);
    Report(callback, MessageStatus);
}

engine::Routine AppServicesHelper::DoFetchRemoteData(StatusCallback callback, int cacheExpirationHours,
                                                     float timeOut) {
    if (instance() == nullptr) {
        engine::Log::Error(Tag, "DoFetchRemoteData: no instance");
        Report(callback, ServiceStatus::Faulted);
        co_return;
    }
    // The defaults may still be on their way.
    co_await WaitWhile([] { return RemoteStatus != ServiceStatus::Completed; }, timeOut);
    // The usual case on this machine, not a fault: the defaults stay.
    if (remoteConfigFile.empty()) {
        RemoteStatus = ServiceStatus::NoInternet;
        engine::Log::Debug(Tag, "DoFetchRemoteData: no remote configuration on this machine");
        Report(callback, RemoteStatus);
        co_return;
    }
    if (!IsConnected()) {
        RemoteStatus = ServiceStatus::NoInternet;
        engine::Log::Error(Tag, "DoFetchRemoteData: no internet");
        Report(callback, RemoteStatus);
        co_return;
    }
    // A local file has no cache to age.
    (void)cacheExpirationHours;
    RemoteStatus = ServiceStatus::Fetching;
    RemoteStatus = FetchLocal();
    Report(callback, RemoteStatus);
}

void AppServicesHelper::ApplyDefaults() {
    remoteValues.clear();
    for (const auto& [key, value] : defaultRemoteConfig) remoteValues[key] = ToText(value);
}

ServiceStatus AppServicesHelper::FetchLocal() {
    std::string error;
    const auto bytes = engine::FileSystem::ReadAll(remoteConfigFile, RemoteConfigParser::MaxBytes, &error);
    const auto values = bytes ? RemoteConfigParser::Parse(*bytes, &error) : std::nullopt;
    if (!values) {
        engine::Log::ErrorF(Tag, "DoFetchRemoteData: cannot read {}: {}", remoteConfigFile, error);
        return ServiceStatus::UnAvailable;
    }
    // Activation: fetched values win over the defaults.
    ApplyDefaults();
    for (const auto& [key, value] : *values) remoteValues[key] = value;
    engine::Log::InfoF(Tag, "DoFetchRemoteData: {} values activated from {}", values->size(), remoteConfigFile);
    return ServiceStatus::Success;
}

std::string AppServicesHelper::RemoteGetValueString(const std::string& key) {
    const auto found = remoteValues.find(key);
    return found == remoteValues.end() ? std::string() : found->second;
}

int AppServicesHelper::RemoteGetValueInt(const std::string& key) {
    const auto found = remoteValues.find(key);
    if (found == remoteValues.end()) return MissingNumber;
    const std::string& text = found->second;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return MissingNumber;
    return static_cast<int>(value);
}

float AppServicesHelper::RemoteGetValueFloat(const std::string& key) {
    const auto found = remoteValues.find(key);
    if (found == remoteValues.end() || !PlainDecimal(found->second)) return MissingNumber;
    const std::string& text = found->second;
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return MissingNumber;
    return value;
}

bool AppServicesHelper::AnalyticsReady(std::string_view what) {
    if (instance() == nullptr) {
        engine::Log::Debug(Tag, "NULL");
        return false;
    }
    if (AnalyticStatus != ServiceStatus::Initialized) {
        // Before the start-up has started analytics, which is normal.
        engine::Log::DebugF(Tag, "Analytics is {}: {} not sent", ToString(AnalyticStatus), what);
        return false;
    }
    return true;
}

AnalyticsValue AppServicesHelper::Typed(const AnalyticsValue& value) {
    return std::visit(
        [](const auto& held) -> AnalyticsValue {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, float>) return held;
            else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, std::int64_t>)
                return static_cast<std::int64_t>(held);
            else if constexpr (std::is_same_v<T, std::string>)
                return held.find('_') != std::string::npos ? held : EventNaming::SnakeCase(held);
            // The service has no parameter type for the rest.
            else return std::string();
        },
        value);
}

void AppServicesHelper::LogEvent(const std::string& eventName, const AnalyticsParams& parameters) {
    if (!AnalyticsReady(eventName)) return;
    if (eventName.empty()) {
        engine::Log::Warning(Tag, "eventName IsNullOrEmpty");
        return;
    }
    if (DebugMode::isDebugMode) return;
    AnalyticsEvent event{EventNaming::Lower(EventNaming::Cut(eventName, EventNaming::MaxNameLength)), {}};
    for (const auto& [key, value] : parameters) event.parameters.emplace_back(EventNaming::Lower(key), Typed(value));
    Record(std::move(event));
}

void AppServicesHelper::Record(AnalyticsEvent event) {
    engine::Log::Info(Tag, "LogEvent: " + event.name);
    if (sentEvents.size() >= MaxRecordedEvents) sentEvents.erase(sentEvents.begin());
    sentEvents.push_back(std::move(event));
}

void AppServicesHelper::SetUser(const std::string& name, const AnalyticsValue& value) {
    if (!AnalyticsReady("user property " + name)) return;
    userProperties[name] = ToText(value);
    engine::Log::InfoF(Tag, "SetUser: {} = {}", name, userProperties[name]);
}

void AppServicesHelper::SetUserId() {
    // No device or attribution identifiers on this machine: the ids stay empty.
    const std::string userId;
    LogEvent("user_id", {{"id", userId}});
    DebugMode::Log("user_id: " + userId);
    SetUser("advertising_id", CorPassport::advertisingId);
    LogEvent("set_user_property", {{"user_id", userId}, {"advertising_id", CorPassport::advertisingId}});
}

void AppServicesHelper::LogLevelUp(int level) {
    if (!AnalyticsReady("level_up")) return;
    Record({"level_up", {{"level", static_cast<std::int64_t>(level)}}});
}
