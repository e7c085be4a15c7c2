/*
 * Starts the app services step by step and then carries events, user properties, identifiers,
 * remote settings and push messages between them and the game. DoCheckStatus has to run first: it
 * checks the dependencies, switches analytics on, hands over the remote defaults if asked and
 * registers for messages, each step leaving its outcome in a status. AnalyticsReady reads one of
 * these before a send, and DoFetchRemoteData waits on another. A fetch runs through FetchAsync,
 * OnFetchEnded and OnActivated, with a shared relay that answers once and a number that marks late
 * answers. Service callbacks change the statuses while the routines poll them frame by frame.
 */
#include "services/AppServicesHelper.h"

#include "core/DataManager.h"
#include "core/GameConfig.h"
#include "devtools/DebugMode.h"
#include "platform/engine/Log.h"
#include "platform/engine/LogText.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/Time.h"
#include "platform/net/Reachability.h"
#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/AppServicesAnalytics.h"
#include "platform/sdk/AppServicesIdHash.h"
#include "platform/sdk/AttributionSdk.h"
#include "platform/sdk/DeviceIds.h"
#include "platform/sdk/RemoteConfigService.h"
#include "platform/store/Preferences.h"
#include "services/EventNaming.h"
#include "services/RemoteConfigParser.h"
#include "ui/UIManager.h"
#include "ui/UIToast.h"

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <exception>
#include <type_traits>

std::map<std::string, AnalyticsValue> AppServicesHelper::defaultRemoteConfig;
ServiceStatus AppServicesHelper::AnalyticStatus = ServiceStatus::Initialing;
ServiceStatus AppServicesHelper::RemoteStatus = ServiceStatus::Initialing;
ServiceStatus AppServicesHelper::MessageStatus = ServiceStatus::Initialing;
std::string AppServicesHelper::PushToken;
std::optional<sdk::PushMessage> AppServicesHelper::lastMessage;
std::optional<sdk::PushNotification> AppServicesHelper::notification;
std::string AppServicesHelper::userId;
std::string AppServicesHelper::attributionId;
std::string AppServicesHelper::advertisingId;
std::string AppServicesHelper::mediationId;
std::vector<AnalyticsEvent> AppServicesHelper::sentEvents;
std::map<std::string, std::string> AppServicesHelper::userProperties;
// Grows by one with each fetch DoFetchRemoteData starts. Callbacks carry the number they were
// started with, so an answer to an older fetch can be told from the current one.
std::uint64_t AppServicesHelper::fetchNumber = 0;

namespace {
constexpr std::string_view Tag = "AppServicesHelper";
// Values are logged this far after a fetch; the rest is in the cache file.
constexpr std::size_t LoggedValueBytes = 200;

const engine::StaticReset::Entry resetStatics{&AppServicesHelper::ResetStatics};

using Relay = std::shared_ptr<AppServicesHelper::StatusCallback>;

// Waits frame by frame while busy answers true, at most timeOut seconds of game time.
engine::Routine WaitWhile(std::function<bool()> busy, float timeOut) {
    // busy is asked before the first frame is given up, so a condition already settled costs no
    // frame, and a timeOut of zero or less ends the wait at once. Time is added after each frame,
    // so the wait can overrun: with frames of 0.4 s and a limit of 1 s it ends at 1.2 s.
    float elapsed = 0.0f;
    while (busy() && elapsed < timeOut) {
        co_await engine::NextFrame();
        elapsed += engine::Time::deltaTime();
    }
}

void Report(const AppServicesHelper::StatusCallback& callback, ServiceStatus status) {
    if (callback) callback(status);
}

// The callback is let go after its first answer.
void AnswerOnce(const Relay& relay, ServiceStatus status) {
    if (!relay || !*relay) return;
    // Moved out and cleared before the call, because the callback may throw or lead back here:
    // either way the next AnswerOnce finds an empty relay and does nothing. The explicit nullptr
    // is needed since a moved-from std::function is left in an unspecified state.
    const AppServicesHelper::StatusCallback callback = std::move(*relay);
    *relay = nullptr;
    callback(status);
}

sdk::AppServicesAnalytics::Parameter ToParameter(const AnalyticsValue& value) {
    return std::visit(
        [](const auto& held) -> sdk::AppServicesAnalytics::Parameter {
            using T = std::decay_t<decltype(held)>;
            // An int is widened, so 7 leaves as a 64-bit 7; the other types go through unchanged.
            if constexpr (std::is_same_v<T, int>) return static_cast<std::int64_t>(held);
            else return held;
        },
        value);
}

nlohmann::json ToJson(const AnalyticsValue& value) {
    // Each value keeps its JSON kind: true stays a boolean and a text becomes a quoted string.
    return std::visit([](const auto& held) { return nlohmann::json(held); }, value);
}

// The failure reasons of a last fetch, as the caller hears them.
ServiceStatus FailureStatus(const sdk::FetchInfo& info) {
    // A throttled fetch is answered with TimeOut, the same status a caller gets when its own wait
    // runs out; the log tells the two apart and names the time the throttling ends.
    switch (info.failureReason) {
        case sdk::FetchFailureReason::Throttled:
            engine::Log::WarningF(Tag, "DoFetchRemoteData throttled until {:%Y-%m-%d %H:%M:%S}",
                                  std::chrono::time_point_cast<std::chrono::seconds>(info.throttledEndTime));
            return ServiceStatus::TimeOut;
        case sdk::FetchFailureReason::Error:
            engine::Log::ErrorF(Tag, "DoFetchRemoteData fetch failed: {}", info.error);
            return ServiceStatus::UnkownError;
        default:
            engine::Log::ErrorF(Tag, "DoFetchRemoteData fetch failed: {} {}", sdk::FailureReasonName(info.failureReason),
                                info.error);
            return ServiceStatus::UnAvailable;
    }
}
}  // namespace

void AppServicesHelper::ResetStatics() {
    // Puts the statics back to the values they are defined with above. The status field belongs to
    // the instance and is not touched.
    defaultRemoteConfig.clear();
    AnalyticStatus = ServiceStatus::Initialing;
    RemoteStatus = ServiceStatus::Initialing;
    MessageStatus = ServiceStatus::Initialing;
    PushToken.clear();
    lastMessage.reset();
    notification.reset();
    userId.clear();
    attributionId.clear();
    advertisingId.clear();
    mediationId.clear();
    sentEvents.clear();
    userProperties.clear();
    fetchNumber = 0;
}

void AppServicesHelper::OnCreated() {
    // A second helper stays inert.
    if (instance()) return;
    // From here on the static methods find this helper; without one Status answers Faulted and
    // AnalyticsReady refuses.
    SetInstance(this);
    // The network is known before the first event asks, not in a frame of play.
    (void)IsConnected();
    // The command line's address, set before the scene, wins over the preference.
    if (!sdk::RemoteConfigService::HasSource())
        sdk::RemoteConfigService::SetSource(engine::Preferences::GetString(RemoteConfigUrlPreference));
}

// Messages that came while the game was away.
void AppServicesHelper::OnAppPause(bool paused) {
    // Only coming back counts, only for the helper in charge, and only once the message handlers
    // are registered.
    if (!paused && instance() == this && sdk::PushInbox::registered()) sdk::PushInbox::Deliver();
}

ServiceStatus AppServicesHelper::Status() {
    // Without a helper the answer is Faulted, so if the instance is cleared while DoCheckStatus
    // waits, the wait stops and the routine ends.
    const AppServicesHelper* self = instance();
    return self ? self->status : ServiceStatus::Faulted;
}

void AppServicesHelper::SetStatus(ServiceStatus value) {
    // A late answer that finds no helper is dropped.
    if (AppServicesHelper* self = instance()) self->status = value;
}

bool AppServicesHelper::isDebugMode() { return DebugMode::isDebugMode; }

bool AppServicesHelper::IsConnected() { return engine::Reachability::IsReachable(); }

ServiceStatus AppServicesHelper::TaskStatus(std::string_view name, const sdk::TaskResult& result) {
    // Shared by the defaults and permission callbacks: it logs the outcome under the given name
    // and returns the status they store.
    switch (result.state) {
        case sdk::TaskState::Canceled:
            engine::Log::InfoF(Tag, "{} Canceled", name);
            return ServiceStatus::Canceled;
        case sdk::TaskState::Faulted:
            engine::Log::ErrorF(Tag, "{} Encounted an error", name);
            for (const sdk::TaskError& error : result.errors) {
                // Errors marked NotOwnCode are logged by their message alone; the others get their
                // code in front.
                if (error.code == sdk::TaskError::NotOwnCode) engine::Log::Error(Tag, error.message);
                else engine::Log::ErrorF(Tag, "Error.{0}: {1}", error.code, error.message);
            }
            return ServiceStatus::Faulted;
        case sdk::TaskState::Completed:
            engine::Log::InfoF(Tag, "{} Completed", name);
            return ServiceStatus::Completed;
    }
    // A state outside the three cases leaves the caller at Initialing, so its wait runs on to the
    // time limit.
    return ServiceStatus::Initialing;
}

// The callback can hear several answers in one run: the dependency status, then analytics, remote
// configuration if asked for, and messaging, in that order. timeOut applies to each wait
// separately, so with initRemote and a limit of 5 s the whole can take about 15 s. The arguments
// are taken by value because the routine goes on after its caller has returned.
engine::Routine AppServicesHelper::DoCheckStatus(StatusCallback callback, bool initRemote, float timeOut) {
    if (instance() == nullptr) {
        engine::Log::Error(Tag, "DoCheckStatus: no instance");
        Report(callback, ServiceStatus::Faulted);
        co_return;
    }
    // Set before the check is requested: the wait below looks for Checking, and an answer given
    // during the call must not be overwritten.
    SetStatus(ServiceStatus::Checking);
    sdk::AppServicesSdk::CheckAndFixDependencies([](sdk::DependencyStatus answer) {
        if (answer == sdk::DependencyStatus::Available) {
            SetStatus(ServiceStatus::Available);
            return;
        }
        const std::string message = fmt::format("Could not resolve all {} dependencies: {}", sdk::AppServicesSdk::Name,
                                                sdk::AppServicesSdk::DependencyName(answer));
        engine::Log::Error(Tag, message);
        UIToast::ShowError(message);
    });
    co_await WaitWhile([] { return Status() == ServiceStatus::Checking; }, timeOut);
    // The caller hears the state as it stands, and anything but Available ends the routine before
    // the other services are touched.
    Report(callback, Status());
    if (Status() == ServiceStatus::Checking) engine::Log::Error(Tag, "DoCheckStatus: the dependency check did not answer");
    if (Status() != ServiceStatus::Available) co_return;

    AnalyticStatus = ServiceStatus::Initialing;
    try {
        sdk::AppServicesAnalytics::SetCollectionEnabled(true);
        // This value opens AnalyticsReady, so nothing is sent before collection is on. A failure
        // here closes analytics only: remote configuration and messaging still get their turn.
        AnalyticStatus = ServiceStatus::Initialized;
    } catch (const std::exception& e) {
        AnalyticStatus = ServiceStatus::UnkownError;
        engine::Log::ErrorF(Tag, "analytics did not start: {}", e.what());
    }
    Report(callback, AnalyticStatus);

    if (initRemote) {
        co_await CheckRemote(timeOut);
        Report(callback, RemoteStatus);
    }
    co_await CheckMessaging(timeOut);
    Report(callback, MessageStatus);
}

engine::Routine AppServicesHelper::CheckRemote(float timeOut) {
    RemoteStatus = ServiceStatus::Initialing;
    // The defaults have to be filled in before the start-up runs; without them this step ends as
    // Faulted at once, and messaging still follows.
    if (defaultRemoteConfig.empty()) {
        RemoteStatus = ServiceStatus::Faulted;
        engine::Log::Error(Tag, "RemoteConfig defaultRemoteConfig NULL or EMPTY! Please set defaultRemoteConfig befor "
                                "call Init");
        co_return;
    }
    try {
        sdk::RemoteConfigService::Values defaults;
        // The defaults are handed over as texts, so true goes in as "true" and 0.5 as "0.5"; the
        // number getters parse them back.
        for (const auto& [key, value] : defaultRemoteConfig) defaults.emplace(key, ToText(value));
        // An answer after the wait gave up must not move a later fetch's status back.
        sdk::RemoteConfigService::SetDefaultsAsync(std::move(defaults), [](const sdk::TaskResult& result) {
            if (RemoteStatus == ServiceStatus::Initialing) RemoteStatus = TaskStatus("SetDefaultsAsync", result);
        });
    } catch (const std::exception& e) {
        RemoteStatus = ServiceStatus::Faulted;
        engine::Log::ErrorF(Tag, "SetDefaultsAsync: {}", e.what());
    }
    // An exception above has already moved the status on, in which case this returns without using
    // a frame.
    co_await WaitWhile([] { return RemoteStatus == ServiceStatus::Initialing; }, timeOut);
}

engine::Routine AppServicesHelper::CheckMessaging(float timeOut) {
    MessageStatus = ServiceStatus::Initialing;
    try {
        // Registered before permission is requested and before the delivery below, so that tokens
        // and messages find their handlers.
        sdk::PushInbox::Register(&OnTokenReceived, &OnMessageReceived);
        sdk::PushInbox::RequestPermission([](const sdk::TaskResult& result) {
            // Takes the answer only while the step is still open, so a Faulted status is not
            // written over.
            if (MessageStatus == ServiceStatus::Initialing) MessageStatus = TaskStatus("RequestPermissionAsync", result);
        });
    } catch (const std::exception& e) {
        MessageStatus = ServiceStatus::Faulted;
        engine::Log::ErrorF(Tag, "messaging did not start: {}", e.what());
    }
    // Limits how long an unanswered permission request can hold up the start; whatever the
    // outcome, the delivery below runs.
    co_await WaitWhile([] { return MessageStatus == ServiceStatus::Initialing; }, timeOut);
    // Messages that arrived while the game was closed.
    sdk::PushInbox::Deliver();
}

engine::Routine AppServicesHelper::DoFetchRemoteData(StatusCallback callback, int cacheExpirationHours,
                                                     float timeOut) {
    // timeOut counts twice, once for the defaults and once for the fetch, so a limit of 5 s can
    // mean about 10 s. Running out in the first wait does not end the routine; it goes on to the
    // checks and the fetch.
    if (instance() == nullptr) {
        engine::Log::Error(Tag, "DoFetchRemoteData: no instance");
        Report(callback, ServiceStatus::Faulted);
        co_return;
    }
    // The defaults may still be on their way.
    co_await WaitWhile([] { return RemoteStatus != ServiceStatus::Completed; }, timeOut);
    // No address in the settings: answered as offline, at once; the defaults stay.
    if (!sdk::RemoteConfigService::HasSource()) {
        RemoteStatus = ServiceStatus::NoInternet;
        engine::Log::Info(Tag, "DoFetchRemoteData: no remote configuration address is set, the defaults stay");
        Report(callback, RemoteStatus);
        co_return;
    }
    if (!IsConnected()) {
        RemoteStatus = ServiceStatus::NoInternet;
        engine::Log::Error(Tag, "DoFetchRemoteData: no internet");
        Report(callback, RemoteStatus);
        co_return;
    }
    RemoteStatus = ServiceStatus::Fetching;
    // Raised before FetchAsync is called, because FetchAsync reads fetchNumber to mark its own
    // callbacks and must see the number captured here.
    const std::uint64_t number = ++fetchNumber;
    FetchAsync(
        [callback, number](ServiceStatus outcome) {
            // Drops an answer that came too late. If fetch 1 timed out and fetch 2 is running, the
            // answer to fetch 1 finds 1 != 2 and leaves; if no newer fetch was started, the status
            // is TimeOut instead of Fetching and it leaves too.
            if (number != fetchNumber || RemoteStatus != ServiceStatus::Fetching) return;
            RemoteStatus = outcome;
            Report(callback, outcome);
        },
        cacheExpirationHours);
    float elapsed = 0.0f;
    // Counted here and not in WaitWhile because the warning below reports the elapsed time.
    while (elapsed < timeOut && RemoteStatus == ServiceStatus::Fetching) {
        co_await engine::NextFrame();
        elapsed += engine::Time::deltaTime();
    }
    // When the answer came in time, the callback above has already reported it, so no second
    // report may follow.
    if (RemoteStatus != ServiceStatus::Fetching) co_return;
    engine::Log::WarningF(Tag, "DoFetchRemoteData time out after {:.1f} s", elapsed);
    // Set before the fetches are cancelled: a Canceled answer that comes back during the
    // cancelling then no longer finds Fetching, and the caller hears TimeOut only.
    RemoteStatus = ServiceStatus::TimeOut;
    // Nobody waits for it any more: a slow server must not hold a worker (and
    // with it the virtual clock's pacing) to the network's own limit.
    sdk::RemoteConfigService::CancelFetches();
    Report(callback, ServiceStatus::TimeOut);
}

void AppServicesHelper::FetchAsync(StatusCallback callback, int cacheExpirationHours) {
    // One relay is shared by the fetch callback, the activation and both catch blocks, so
    // whichever path finishes first gives the answer and the rest stay silent.
    const Relay relay = std::make_shared<StatusCallback>(std::move(callback));
    // Negative hours count as zero, and debug mode passes zero whatever was asked for: 12 stays 12
    // normally and becomes 0 in debug mode.
    const int hours = isDebugMode() ? 0 : std::max(0, cacheExpirationHours);
    // The number DoFetchRemoteData has just raised; OnFetchEnded compares it before activating.
    const std::uint64_t number = fetchNumber;
    try {
        sdk::RemoteConfigService::FetchAsync(std::chrono::hours(hours), [relay, number](const sdk::TaskResult& result) {
            try {
                // A cancelled fetch left the last fetch's record as it was: it says nothing of this one.
                if (result.state == sdk::TaskState::Canceled) {
                    engine::Log::Info(Tag, "DoFetchRemoteData fetch Canceled");
                    AnswerOnce(relay, ServiceStatus::Canceled);
                    return;
                }
                const sdk::FetchInfo& info = sdk::RemoteConfigService::Info();
                // A fetch that did not complete never reads as the success of an earlier one.
                if (result.state != sdk::TaskState::Completed && info.lastFetchStatus != sdk::FetchStatus::Failure) {
                    engine::Log::ErrorF(Tag, "DoFetchRemoteData fetch {}", sdk::AppServicesSdk::TaskName(result.state));
                    AnswerOnce(relay, result.state == sdk::TaskState::Canceled ? ServiceStatus::Canceled
                                                                                : ServiceStatus::Faulted);
                    return;
                }
                if (result.state == sdk::TaskState::Completed)
                    engine::Log::Info(Tag, "DoFetchRemoteData Fetch completed successfully!");
                // Reached by a completed task, or by a failed one whose record says Failure; the
                // record then decides which status is answered.
                OnFetchEnded(relay, number);
            } catch (const std::exception& e) {
                engine::Log::ErrorF(Tag, "DoFetchRemoteData: {}", e.what());
                // If it was the caller's own callback that threw, the relay is already empty and
                // this does nothing.
                AnswerOnce(relay, ServiceStatus::UnkownError);
            }
        });
    } catch (const std::exception& e) {
        engine::Log::ErrorF(Tag, "DoFetchRemoteData: {}", e.what());
        // The fetch could not be started; without this answer the routine would wait until its
        // time limit.
        AnswerOnce(relay, ServiceStatus::UnkownError);
    }
}

void AppServicesHelper::OnFetchEnded(const Relay& relay, std::uint64_t number) {
    const sdk::FetchInfo& info = sdk::RemoteConfigService::Info();
    switch (info.lastFetchStatus) {
        // Success is not answered here but in OnActivated, so a caller that hears it is already
        // past the activation. A fetch that timed out gets no answer at all, since
        // DoFetchRemoteData has reported the time-out itself.
        case sdk::FetchStatus::Success:
            // A fetch given up on (timed out, or followed by a newer one) activates nothing.
            if (RemoteStatus == ServiceStatus::Fetching && number == fetchNumber)
                sdk::RemoteConfigService::ActivateAsync([relay](const sdk::TaskResult&) { OnActivated(relay); });
            return;
        case sdk::FetchStatus::Failure: AnswerOnce(relay, FailureStatus(info)); return;
        case sdk::FetchStatus::Pending:
            engine::Log::Info(Tag, "DoFetchRemoteData Latest Fetch call still pending.");
            AnswerOnce(relay, ServiceStatus::Pending);
            return;
        default:
            engine::Log::WarningF(Tag, "DoFetchRemoteData last fetch: {}", sdk::FetchStatusName(info.lastFetchStatus));
            AnswerOnce(relay, ServiceStatus::UnAvailable);
            return;
    }
}

void AppServicesHelper::OnActivated(const Relay& relay) {
    engine::Log::InfoF(Tag, "DoFetchRemoteData activated the values fetched at {:%Y-%m-%d %H:%M:%S}",
                       std::chrono::time_point_cast<std::chrono::seconds>(sdk::RemoteConfigService::Info().fetchTime));
    for (const std::string& key : sdk::RemoteConfigService::Keys())
        engine::Log::DebugF(Tag, "{}: {}", key, RemoteGetValueString(key).substr(0, LoggedValueBytes));
    // Answered last, so the values are in the log before the caller acts on them.
    AnswerOnce(relay, ServiceStatus::Success);
}

std::string AppServicesHelper::RemoteGetValueString(const std::string& key) {
    // A missing key reads as an empty text, the same as a key whose value is empty;
    // RemoteGetValueArray tells the two apart.
    return sdk::RemoteConfigService::Value(key).value_or(std::string());
}

int AppServicesHelper::RemoteGetValueInt(const std::string& key) {
    const auto text = sdk::RemoteConfigService::Value(key);
    // A missing key and a text that does not parse both end as MissingNumber, so a setting that
    // really holds that value looks the same as one not set.
    const auto value = text ? RemoteConfigParser::ParseWhole(*text) : std::nullopt;
    return value.value_or(MissingNumber);
}

float AppServicesHelper::RemoteGetValueFloat(const std::string& key) {
    const auto text = sdk::RemoteConfigService::Value(key);
    const auto value = text ? RemoteConfigParser::ParseFraction(*text) : std::nullopt;
    // The same rule as for whole numbers, with MissingNumber turned into a float.
    return value.value_or(static_cast<float>(MissingNumber));
}

std::optional<std::vector<std::uint8_t>> AppServicesHelper::RemoteGetValueArray(const std::string& key) {
    const auto text = sdk::RemoteConfigService::Value(key);
    // No value gives nullopt, while an empty value gives an empty vector. The bytes are those of
    // the text, one for one, without a closing zero.
    if (!text) return std::nullopt;
    return std::vector<std::uint8_t>(text->begin(), text->end());
}

// Asked before each send. It needs both a helper and analytics that DoCheckStatus has started;
// what serves only the log line.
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

// Whole numbers go as integers; every other value keeps its own type, and
// texts are sent as they are.
AnalyticsValue AppServicesHelper::Typed(const AnalyticsValue& value) {
    // Widened here as in ToParameter, so the event kept in sentEvents holds the same type that was
    // sent.
    if (const int* whole = std::get_if<int>(&value)) return static_cast<std::int64_t>(*whole);
    return value;
}

// Parameters keep the order in which they were added. The result says whether the service took the
// event, and the callers record it only then.
bool AppServicesHelper::Send(const AnalyticsEvent& event) {
    sdk::AppServicesAnalytics::Parameters parameters;
    for (const auto& [key, value] : event.parameters) parameters.emplace_back(key, ToParameter(value));
    if (sdk::AppServicesAnalytics::LogEvent(event.name, parameters)) return true;
    engine::Log::ErrorF(Tag, "LogEvent: {} was not recorded", event.name);
    return false;
}

void AppServicesHelper::LogEvent(const std::string& eventName, const AnalyticsParams& parameters) {
    if (!AnalyticsReady(eventName)) return;
    if (eventName.empty()) {
        engine::Log::Warning(Tag, "eventName IsNullOrEmpty");
        return;
    }
    // In debug mode the event is neither sent nor recorded here.
    if (DebugMode::isDebugMode) return;
    // A standard exception from the naming, the service or the recording ends in the log and does
    // not reach the game code that reported the event.
    try {
        // The name is cut to MaxNameLength before it is lower-cased; the keys below are
        // lower-cased but not cut.
        AnalyticsEvent event{EventNaming::Lower(EventNaming::Cut(eventName, EventNaming::MaxNameLength)), {}};
        for (const auto& [key, value] : parameters) event.parameters.emplace_back(EventNaming::Lower(key), Typed(value));
        if (Send(event)) Record(std::move(event));
    } catch (const std::exception& e) {
        engine::Log::ErrorF(Tag, "LogEvent {}: {}", eventName, e.what());
    }
}

void AppServicesHelper::Record(AnalyticsEvent event) {
    engine::Log::Info(Tag, "LogEvent: " + event.name);
    // The oldest event makes room before the new one is added, so the list stays within
    // MaxRecordedEvents with the newest at the back. With a limit of 3, adding d to a, b, c leaves
    // b, c, d.
    if (sentEvents.size() >= MaxRecordedEvents) sentEvents.erase(sentEvents.begin());
    sentEvents.push_back(std::move(event));
}

void AppServicesHelper::SetUser(const std::string& name, const AnalyticsValue& value) {
    if (!AnalyticsReady("user property " + name)) return;
    try {
        // Properties go out as text whatever their type, and the name is used as given, without
        // the cutting and lower-casing of LogEvent.
        const std::string text = ToText(value);
        if (!sdk::AppServicesAnalytics::SetUserProperty(name, text)) {
            engine::Log::ErrorF(Tag, "SetUser: {} was not recorded", name);
            return;
        }
        // Changed only after the service took the value, so the map shows what was accepted; a
        // later value replaces the earlier one.
        userProperties[name] = text;
        engine::Log::InfoF(Tag, "SetUser: {} = {}", name, text);
    } catch (const std::exception& e) {
        engine::Log::ErrorF(Tag, "SetUser {}: {}", name, e.what());
    }
}

void AppServicesHelper::SetUserData(const UserData* user) {
    // The user serves only as a condition; the values sent come from the DataManager lists. An
    // empty list is passed over, so favoriteId is asked only where there is an entry to choose
    // from.
    if (user == nullptr) return;
    if (const auto& stages = DataManager::StageDatas(); stages && !stages->list.empty())
        SetUser("Stage", stages->favoriteId());
    if (const auto& balls = DataManager::BallDatas(); balls && !balls->list.empty())
        SetUser("Ball", balls->favoriteId());
}

// The property, an event of the same name and a developer line, all with the hash.
void AppServicesHelper::SendIdProperty(const std::string& name, const std::string& hashed) {
    // The text is passed on unchanged to the service, the event and the developer line, so callers
    // must hash the identifier first.
    SetUser(name, hashed);
    LogEvent(name, {{"id", hashed}});
    DebugMode::Log(name + ": " + hashed);
}

void AppServicesHelper::SetUserId() {
    // Each identifier is hashed before it is stored, so the static fields hold hashes and not the
    // raw values. The hash is kept even while analytics is not ready; only the sending depends on
    // that.
    userId = sdk::AppServicesIdHash::Of(sdk::DeviceIds::DeviceUniqueIdentifier());
    if (AnalyticsReady("user id") && !sdk::AppServicesAnalytics::SetUserId(userId))
        engine::Log::Error(Tag, "SetUserId: the analytics user id was not recorded");
    LogEvent("user_id", {{"id", userId}});
    DebugMode::Log("user_id: " + userId);

    attributionId = sdk::AppServicesIdHash::Of(sdk::AttributionSdk::UserId());
    SendIdProperty("attribution_id", attributionId);

    // The answer comes through a callback and the code below does not wait for it, which is why
    // the callback sends the property and its event itself.
    sdk::DeviceIds::RequestAdvertisingId([](const std::string& id, bool tracking, const std::string& error) {
        engine::Log::InfoF(Tag, "advertising id answered: tracking {}, error: {}", tracking,
                           error.empty() ? "none" : error);
        advertisingId = sdk::AppServicesIdHash::Of(id);
        SendIdProperty("advertising_id", advertisingId);
    });

    mediationId = sdk::AppServicesIdHash::Of(sdk::AdNetwork::AdvertiserId());
    // Set as a property and repeated in the summary event below, without an event of its own.
    SetUser("mediation_id", mediationId);
    LogEvent("set_user_property", {{"user_id", userId},
                                   {"attribution_id", attributionId},
                                   {"advertising_id", advertisingId},
                                   {"mediation_id", mediationId}});
    engine::Log::InfoF(Tag, "SetUserId (keyed hashes): user_id {}, attribution_id {}, advertising_id {}, mediation_id {}",
                       userId, attributionId, advertisingId, mediationId);
}

void AppServicesHelper::LogLevelUp(int level) {
    if (!AnalyticsReady("level_up")) return;
    // Built in its final form and given straight to Send, so the widening that Typed does in
    // LogEvent is written out here.
    AnalyticsEvent event{"level_up", {{"level", static_cast<std::int64_t>(level)}}};
    if (Send(event)) Record(std::move(event));
}

void AppServicesHelper::LogEarnVirtualCurrency(int value, const std::string& name) {
    if (!AnalyticsReady("earn_virtual_currency")) return;
    // The value goes out as given; which amounts are worth reporting is left to the caller.
    AnalyticsEvent event{"earn_virtual_currency",
                         {{"value", static_cast<std::int64_t>(value)}, {"virtual_currency_name", name}}};
    if (Send(event)) Record(std::move(event));
}

void AppServicesHelper::LogSpendVirtualCurrency(int value, const std::string& name) {
    if (!AnalyticsReady("spend_virtual_currency")) return;
    // The same shape as the earn event under another name, so a change to the parameters of one
    // usually belongs in both.
    AnalyticsEvent event{"spend_virtual_currency",
                         {{"value", static_cast<std::int64_t>(value)}, {"virtual_currency_name", name}}};
    if (Send(event)) Record(std::move(event));
}

void AppServicesHelper::OnTokenReceived(const std::string& token) {
    // The newest token replaces the one before. The log line notes only that one came, not the
    // token itself.
    PushToken = token;
    engine::Log::Info(Tag, "Received a registration token");
}

void AppServicesHelper::OnMessageReceived(const sdk::PushMessage& message) {
    engine::Log::Info(Tag, "On Message Received");
    engine::Log::Info(Tag, "Received a new message");
    // Both are copies, so they can be read after this call has ended. A message without a
    // notification part also clears the notification kept from the message before.
    lastMessage = message;
    notification = message.notification;
    // The sender's texts are escaped, one line each: none can forge a line of the log.
    const auto logged = [](std::string_view what, const std::string& text) {
        engine::Log::Info(Tag, std::string(what) + engine::LogText::Escaped(text));
    };
    if (notification) {
        logged("Title: ", notification->title);
        logged("Body: ", notification->body);
        logged("ChannelId: ", notification->channelId);
    }
    if (!message.from.empty()) logged("From: ", message.from);
    if (!message.link.empty()) logged("Link: ", message.link);
    // The key comes from the sender as well and becomes part of the label, which logged writes as
    // it is, so it is escaped here.
    for (const auto& [key, value] : message.data) logged("Data: " + engine::LogText::Escaped(key) + ": ", value);
}

std::string AppServicesHelper::RemoteDataReport() const {
    std::string text;
    // The states and identifiers are included only when attributionObject is set; the
    // configuration part below is added either way.
    if (attributionObject) {
        text += fmt::format("{}\n{}\n------------------\n{}", sdk::AttributionSdk::AppId(),
                            sdk::AttributionSdk::IsStarted(), ToString(status));
        text += fmt::format("\nAnalytic Status: {}\nRemote Status: {}\nMessage Status: {}\n------------------",
                            ToString(AnalyticStatus), ToString(RemoteStatus), ToString(MessageStatus));
        text += fmt::format("\nuser_id: {}\nadvertising_id: {}\nattribution_id: {}\nmediation_id: {}", userId,
                            advertisingId, attributionId, mediationId);
    }
    // Lists the defaults the game configuration declares, not the fetched values. Without a
    // configuration the object stays empty, and without the part above too the report is a line
    // break followed by {}.
    nlohmann::json config = nlohmann::json::object();
    if (::GameConfig* gameConfig = DataManager::GameConfig())
        for (const auto& [key, value] : gameConfig->RemoteDefaults()) config[key] = ToJson(value);
    // Written on one line with non-ASCII characters kept. The replace handler puts a substitute
    // character in place of invalid UTF-8, where the library's default would throw.
    return text + "\n" + config.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The report is built at the moment of the call, so it shows the states as they are then.
void AppServicesHelper::GetRemoteData() const { UIManager::Share("LogData", "LogData", RemoteDataReport()); }
