/*
 * Turns game states, ad steps, stage results and app pauses into named events with parameters and
 * sends them to the app services. OnCreated subscribes to the state, data and ad sources; their
 * handlers and the Log methods build parameter lists from the user and the current stage and pass
 * them to LogEvent, which normalises the name, drops identifiers and records the event before
 * sending it. LastAction keeps a running trail in actionList and sends it with each new action.
 * Currency and level-up reports go straight to AppServicesHelper. Without a user or stage, methods
 * stay silent or send fewer parameters.
 */
#include "services/AnalyticsManager.h"

#include "core/DataManager.h"
#include "core/GameStateManager.h"
#include "core/GameStatisticsRun.h"
#include "devtools/DebugMode.h"
#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/Time.h"
#include "platform/engine/WallClock.h"
#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/AttributionSdk.h"
#include "platform/sdk/DeviceIds.h"
#include "platform/store/Preferences.h"
#include "services/AdsManager.h"
#include "services/AppServicesHelper.h"
#include "services/AttributionHelper.h"
#include "services/EventNaming.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <exception>
#include <utility>

using Velora::Data::StageData;

std::vector<AnalyticsEvent> AnalyticsManager::sentEvents;
std::string AnalyticsManager::actionList;
int AnalyticsManager::totalAdInterstitalInSession = 0;
int AnalyticsManager::totalAdVideoRewardInSession = 0;

namespace {
constexpr std::string_view Tag = "AnalyticsManager";

const engine::StaticReset::Entry resetStatics{&AnalyticsManager::ResetStatics};

// The device id, asked of the platform once per run.
std::string deviceId;
// Kept apart from deviceId because an empty id can also be the platform's answer, and that must
// not lead to a second call.
bool deviceIdAsked = false;

std::string Describe(const AnalyticsParams& parameters) {
    std::string text = "{";
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (i > 0) text += ",";
        text += "\"" + parameters[i].first + "\": [" + ToText(parameters[i].second) + "]";
    }
    return text + "}";
}

// The parameters with their types, for the log file.
std::string TypedText(const AnalyticsParams& parameters) {
    // The ordered kind keeps the parameters in the order they were added; the plain json object
    // would sort them by key.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& parameter : parameters)
        std::visit([&](const auto& v) { object[parameter.first] = v; }, parameter.second);
    // The replace handler swaps invalid UTF-8 for a substitute character. The default handler
    // throws, and LogEvent would then skip the send that follows this log line.
    return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string StateName(GameState state) { return std::string(ToString(state)); }

// Takes its first list by value and appends to that copy, so callers' lists stay as they were.
// Keys are not compared: a key present in both lists appears twice.
AnalyticsParams With(AnalyticsParams parameters, const AnalyticsParams& more) {
    parameters.insert(parameters.end(), more.begin(), more.end());
    return parameters;
}

// Keys that name an identifier, whatever they hold.
constexpr std::array<std::string_view, 7> identifierKeys = {"user_id",     "device_id",  "advertising_id",
                                                            "advertiser_id", "attribution_id", "mediation_id",
                                                            "install_id"};
// Shorter texts are too common to tell apart from an id by their content.
constexpr std::size_t MinIdentifierLength = 6;

// Gathers the ids afresh for each event, because the user and the SDK ids can arrive or change
// during a run; the device id alone is cached.
std::vector<std::string> KnownIdentifiers() {
    if (!std::exchange(deviceIdAsked, true)) deviceId = sdk::DeviceIds::DeviceUniqueIdentifier();
    std::vector<std::string> ids{deviceId, sdk::AttributionSdk::UserId(), sdk::AdNetwork::AdvertiserId()};
    if (const GameData* data = DataManager::gameData(); data && data->user) {
        const UserData& user = *data->user;
        for (const std::string* id :
             {&user.id, &user.email, &user.user_id, &user.advertising_id, &user.attribution_id, &user.mediation_id})
            ids.push_back(*id);
    }
    // This also removes empty ids, which matters: find("") matches at position 0 of any text, so
    // one unset id would make HoldsIdentifier reject every text parameter.
    std::erase_if(ids, [](const std::string& id) { return id.size() < MinIdentifierLength; });
    return ids;
}

// Tests the key first, then the content. A key such as "User_ID" is caught whatever its value,
// while another key is caught when its text contains a known id anywhere inside, as in
// "from=abc123" for the id "abc123". Numbers and flags are judged by their key alone.
bool HoldsIdentifier(const std::pair<std::string, AnalyticsValue>& parameter, const std::vector<std::string>& ids) {
    const std::string key = EventNaming::Lower(parameter.first);
    if (std::find(identifierKeys.begin(), identifierKeys.end(), key) != identifierKeys.end()) return true;
    const auto* text = std::get_if<std::string>(&parameter.second);
    if (!text) return false;
    return std::any_of(ids.begin(), ids.end(), [&](const std::string& id) { return text->find(id) != std::string::npos; });
}

// The parameters without any that would carry an identifier in the clear.
AnalyticsParams WithoutIdentifiers(const std::string& name, const AnalyticsParams& parameters) {
    const std::vector<std::string> ids = KnownIdentifiers();
    AnalyticsParams kept;
    for (const auto& parameter : parameters) {
        // Drops the whole parameter, not the event: the others go out in their old order. The
        // warning names the key and leaves out the value, so the id does not reach the log either.
        if (HoldsIdentifier(parameter, ids)) {
            engine::Log::WarningF(Tag, "{}: parameter {} holds an identifier and is not sent", name, parameter.first);
            continue;
        }
        kept.push_back(parameter);
    }
    return kept;
}

// "Unknow" stands for a missing placement or item.
std::string LowerOrUnknow(const std::string& text) { return text.empty() ? "Unknow" : EventNaming::Lower(text); }

// The band an occurrence count falls in, as its event suffix; empty below the lowest.
std::string CountBand(int count) {
    struct Band {
        int atLeast;
        const char* suffix;
    };
    // Sorted from high to low because the first match wins. A count of 60 passes over 100 and
    // gives "50", 7 gives "05", and 4 gives an empty text. In rising order 60 would stop at 5.
    static constexpr Band bands[] = {{100, "100"}, {50, "50"}, {25, "25"}, {10, "10"}, {5, "05"}};
    for (const Band& band : bands)
        if (count >= band.atLeast) return band.suffix;
    return {};
}

// Counts full periods of 24 hours, not calendar days: 47 hours give 1, and 23 hours give 0 even
// across midnight.
int WholeDaysSince(engine::WallClock::TimePoint then) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::hours>(engine::WallClock::Now() - then).count() / 24);
}

// Ad statuses that are also written on the action trail.
bool TrailsAction(AdEvent event) {
    // Steps such as Load and Close stay off the trail, which has a bounded length and would lose
    // older player actions to them. They are still logged by LogAdEvents.
    static constexpr std::array<AdEvent, 6> trailed = {AdEvent::Fail,   AdEvent::Show,        AdEvent::Success,
                                                       AdEvent::Cancel, AdEvent::NotInternet, AdEvent::NotAvailable};
    return std::find(trailed.begin(), trailed.end(), event) != trailed.end();
}

}  // namespace

void AnalyticsManager::ResetStatics() {
    sentEvents.clear();
    actionList.clear();
    totalAdInterstitalInSession = 0;
    totalAdVideoRewardInSession = 0;
    // Clearing the text alone is not enough; the flag must fall too, or KnownIdentifiers would go
    // on with an empty device id.
    deviceId.clear();
    deviceIdAsked = false;
}

// Connects the three sources that drive this class without direct calls: game states, loaded data
// and ad steps. The handler for ad steps relies on AdsManager::SetStatus, which is the place that
// raises them.
void AnalyticsManager::OnCreated() {
    SetInstance(this);
    GameStateManager::Listen(StatePhase::Services, *this, &AnalyticsManager::OnGameStateChanged);
    DataManager::OnLoaded.Add(*this, &AnalyticsManager::OnDataLoaded);
    AdsManager::OnStateChanged.Add(*this, [](AdType type, AdEvent event, std::string placement, std::string item) {
        OnAdStateChanged(type, event, placement, item);
    });
}

void AnalyticsManager::OnAppPause(bool paused) {
    if (paused) OnBackground();
    else OnReturn();
}

void AnalyticsManager::OnAppQuit() { OnQuit(); }

// Cuts first, then fixes the case. A name with an underscore counts as already split into words
// and is just lowercased, so "Quit_In_Home" becomes "quit_in_home"; one without, such as
// "GameStage", goes through SnakeCase.
std::string AnalyticsManager::NormaliseName(const std::string& eventName) {
    const std::string cut = EventNaming::Cut(eventName, EventNaming::MaxNameLength);
    if (cut.find('_') != std::string::npos) return EventNaming::Lower(cut);
    return EventNaming::SnakeCase(cut);
}

// The common way out for named events. Exceptions are caught and logged here, so a failure while
// building or sending an event does not reach the game code that reported it.
void AnalyticsManager::LogEvent(const std::string& eventName, const AnalyticsParams& parameters) {
    try {
        if (eventName.empty()) {
            engine::Log::Warning(Tag, "eventName IsNullOrEmpty");
            return;
        }
        const std::string name = NormaliseName(eventName);
        const AnalyticsParams sent = WithoutIdentifiers(name, parameters);
        // Debug mode stops here: the event is written to the log, but neither recorded in
        // sentEvents nor sent. The filter has already run, so the log shows what would have gone
        // out.
        if (DebugMode::isDebugMode) {
            engine::Log::Info(Tag, sent.empty() ? name : name + "\n" + Describe(sent));
            return;
        }
        // Keeps the latest MaxRecordedEvents entries. One event is added per call, so removing one
        // from the front is enough to hold the limit.
        if (sentEvents.size() >= AppServicesHelper::MaxRecordedEvents) sentEvents.erase(sentEvents.begin());
        sentEvents.push_back({name, sent});
        // The typed text is built only for a log that takes debug lines.
        if (engine::Log::Wants(engine::LogLevel::Debug)) engine::Log::DebugF(Tag, "sent {} {}", name, TypedText(sent));
        AppServicesHelper::LogEvent(name, sent);
    } catch (const std::exception& e) {
        engine::Log::ErrorF(Tag, "LogEvent {}: {}", eventName, e.what());
    }
}

bool AnalyticsManager::IsFirstTime() { return DataManager::IsFirstTime; }

// UserData() gives a reference, which has no null to test, so methods such as BaseParams ask this
// before they call it.
bool AnalyticsManager::HasUser() {
    const GameData* data = DataManager::gameData();
    return data && data->user;
}

// The full user profile that open, quit and action events carry. It needs the stage list as well
// as the user, for the favourite stage. When either is missing or a read throws, it returns an
// empty list, and the event still goes out with the parameters its caller adds.
AnalyticsParams AnalyticsManager::UserParams() {
    try {
        if (!HasUser() || !DataManager::StageDatas()) return {};
        UserData& user = DataManager::UserData();
        return {{"testing_ab", user.abTesting()},
                {"session", user.session()},
                {"day", WholeDaysSince(user.fistTimeOpen())},
                {"total_play", user.totalPlay()},
                {"total_time_play", user.totalTimePlay()},
                {"total_star", user.totalStar()},
                {"stage", DataManager::StageDatas()->favoriteId()},
                {"total_stage_unlocked", user.totalStageUnlocked()},
                {"total_coin_earn", user.totalCoinEarn},
                {"total_coin_spend", user.totalCoinSpend},
                {"total_ad_banner", user.totalAdBanner()},
                {"total_ad_interstitial", user.totalAdInterstitial()},
                {"total_ad_rewarded", user.totalAdRewarded()}};
    } catch (const std::exception& e) {
        engine::Log::ErrorF(Tag, "UserParams: {}", e.what());
        return {};
    }
}

AnalyticsParams AnalyticsManager::BaseParams() {
    if (!HasUser()) return {};
    UserData& user = DataManager::UserData();
    return {{"testing_ab", user.abTesting()}, {"session", user.session()}, {"total_play", user.totalPlay()}};
}

// Describes the current stage. Like UserParams it answers an empty list when there is nothing to
// describe, so With can still add to the result.
AnalyticsParams AnalyticsManager::logStage() {
    try {
        const std::shared_ptr<StageData> stage = DataManager::CurrentStage();
        if (!stage || !HasUser()) return {};
        return {{"testing_ab", DataManager::UserData().abTesting()},
                {"stage_id", stage->id},
                {"total_play", stage->totalPlay},
                {"total_time_play", stage->totalTimePlay},
                {"total_restart", stage->totalRestart},
                {"total_reborn", stage->totalReborn},
                {"total_pass", stage->totalPass},
                {"total_complete", stage->totalComplete}};
    } catch (const std::exception& e) {
        engine::Log::ErrorF(Tag, "logStage: {}", e.what());
        return {};
    }
}

// Adds one step to the trail and sends the whole trail. After "Home" and "Play" it reads
// "=>home=>play"; "last" carries the newest action in its original case.
void AnalyticsManager::LastAction(const std::string& action, const std::string& itemId) {
    if (action.empty()) return;
    actionList += "=>" + EventNaming::Lower(action);
    // Trims from the front, so the newest actions survive. The cut counts characters, not steps,
    // and the oldest one left may start in the middle of a word.
    if (actionList.size() > MaxActionListLength) actionList.erase(0, actionList.size() - MaxActionListLength);
    engine::Log::InfoF(Tag, "action_last: {}", actionList);
    AnalyticsParams parameters = With(UserParams(), {{"action", actionList},
                                                     {"ad_interstitial_in_session", totalAdInterstitalInSession},
                                                     {"ad_videoreward_in_session", totalAdVideoRewardInSession},
                                                     {"last", action}});
    // The item is added when there is one, rather than sent as an empty text.
    if (!itemId.empty()) parameters.emplace_back("item", itemId);
    LogEvent("action_last", parameters);
}

void AnalyticsManager::LogOpen(const std::string& from) {
    // The routine runs on the component, so without an instance there is nothing to start it on
    // and the opening is not logged.
    AnalyticsManager* self = instance();
    if (!self) return;
    self->StartRoutine(self->OpenRoutine(from));
}

// The text is taken by value on purpose: LogOpen returns while the routine is still waiting, and a
// reference to its argument could then point to a destroyed string.
engine::Routine AnalyticsManager::OpenRoutine(std::string from) {
    co_await engine::EndOfFrame();
    if (!HasUser()) co_return;
    // Gives the services up to OpenWaitSeconds to come up, then sends the opening whether they are
    // ready or not. Unscaled time keeps the wait moving when the game's time scale is zero.
    float waited = 0.0f;
    // Available alone is not enough: analytics switches on a step later, and
    // an opening sent before that would be dropped.
    while (waited < OpenWaitSeconds && (AppServicesHelper::Status() != ServiceStatus::Available ||
                                        AppServicesHelper::AnalyticStatus != ServiceStatus::Initialized)) {
        co_await engine::NextFrame();
        waited += engine::Time::unscaledDeltaTime();
    }
    // Built after the wait, so the values are those at the time of sending and not those at the
    // call to LogOpen.
    const AnalyticsParams parameters = With(UserParams(), {{"from", from}});
    LogEvent("Open", parameters);
    LogEvent("Open_" + from, parameters);
    LastAction("open_" + from);
    SetUserProperties();
    AttributionHelper::LogUser("Open_" + from, &DataManager::UserData());
}

void AnalyticsManager::SetUserProperties() {
    if (!HasUser()) return;
    const auto& stages = DataManager::StageDatas();
    // An empty list has no favourite to report, so the property is left as it was instead of being
    // set to a blank.
    if (stages && !stages->list.empty()) AppServicesHelper::SetUser("Stage", stages->favoriteId());
    const auto& balls = DataManager::BallDatas();
    if (balls && !balls->list.empty()) AppServicesHelper::SetUser("Ball", balls->favoriteId());
}

void AnalyticsManager::LogLoadTime(const std::string& eventName, float seconds) {
    // The cast drops the fraction: 3.9 seconds are reported as 3.
    LogEvent(eventName, {{"is_first_time", IsFirstTime()}, {"in_seconds", static_cast<int>(seconds)}});
}

void AnalyticsManager::LogItem(const Velora::Data::ItemData* item) {
    if (!item || !HasUser()) return;
    LogEvent("item_select", With(BaseParams(), {{"item_id", item->id}, {"item_is_unlocked", item->isUnlocked}}));
}

void AnalyticsManager::LogLoadGameContentFail(const std::string& id, const std::string& url, const std::string& error) {
    LogEvent("load_game_content_fail", {{"id", id}, {"url", url}, {"error", error.empty() ? "unknow" : error}});
}

void AnalyticsManager::LogGameStage(GameState state) {
    LogEvent("GameStage", With(BaseParams(), {{"state", StateName(state)}}));
}

// Needs all three: the first run of the game, a current stage and an index from 0 to 9. Otherwise
// the event is dropped without a log line.
void AnalyticsManager::LogFirstTime(const std::string& name, const AnalyticsParams& parameters) {
    const std::shared_ptr<StageData> stage = DataManager::CurrentStage();
    if (IsFirstTime() && stage && stage->index <= 9) LogEvent(name, parameters);
}

// "level_..." events of the first ten stages carry the stage set.
void AnalyticsManager::LogStageStart() {
    const std::shared_ptr<StageData> stage = DataManager::CurrentStage();
    if (!stage || !HasUser()) return;
    // Each start sends the general event with its index as a parameter. Stages up to index 9 also
    // get a name of their own, so index 3 sends "level_start" and "level_3_start"; the limit keeps
    // the number of event names small.
    LogEvent("level_start", {{"level_index", stage->index}, {"testing_ab", DataManager::UserData().abTesting()}});
    if (stage->index <= 9) LogEvent("level_" + std::to_string(stage->index) + "_start", logStage());
}

void AnalyticsManager::LogStagePopulated() {
    const std::shared_ptr<StageData> stage = DataManager::CurrentStage();
    // Counts plays of stages finished with three stars. With 60 plays it sends
    // "stage_populated_50", and it does so on each call while the count stays from 50 to 99, not
    // just when a band is entered.
    if (!stage || stage->star != 3) return;
    if (const std::string band = CountBand(stage->totalPlay); !band.empty())
        LogEvent("stage_populated_" + band, logStage());
}

void AnalyticsManager::LogStageHardest() {
    const std::shared_ptr<StageData> stage = DataManager::CurrentStage();
    // The counterpart for stages below three stars, by failures: star 2 with 12 failures sends
    // "stage_2_star_hardest_10". Below five failures CountBand is empty and nothing is sent.
    if (!stage || stage->star > 2) return;
    if (const std::string band = CountBand(stage->totalFail); !band.empty())
        LogEvent("stage_" + std::to_string(stage->star) + "_star_hardest_" + band, logStage());
}

void AnalyticsManager::LogStageFail() {
    const std::shared_ptr<StageData> stage = DataManager::CurrentStage();
    // Three stars mean the stage was completed, which LogStageComplete reports, so one stage
    // result cannot count as both.
    if (!stage || !HasUser() || stage->star > 2) return;
    LogEvent("level_fail", {{"level_index", stage->index}, {"testing_ab", DataManager::UserData().abTesting()}});
    if (stage->index > 9) return;
    // The star count is part of the name: index 3 lost with one star gives "level_3_fail_1". The
    // run's time, obstacle and last note are added to show where the player stopped.
    LogEvent("level_" + std::to_string(stage->index) + "_fail_" + std::to_string(stage->star),
             With(logStage(), {{"time_ingame", static_cast<std::int64_t>(GameStatisticsRun::TimePlayInGameEnd())},
                               {"obstacle_type", GameStatisticsRun::Obstacle()},
                               {"song_playtime_midi", GameStatisticsRun::LastNote.atTime},
                               {"song_last_note", GameStatisticsRun::LastNote.index}}));
}

void AnalyticsManager::LogStageComplete() {
    const std::shared_ptr<StageData> stage = DataManager::CurrentStage();
    if (!stage || !HasUser() || stage->star != 3) return;
    LogEvent("level_complete", {{"level_index", stage->index}, {"testing_ab", DataManager::UserData().abTesting()}});
    if (stage->index <= 9) LogEvent("level_" + std::to_string(stage->index) + "_complete", logStage());
}

// Returns what was added since the last call and moves the stored mark to the new total. With 120
// stored, a total of 150 gives 30 and a second call gives 0. A total of 40 then gives 0 but lowers
// the mark to 40, so a later 55 gives 15. Because of that write, calling it twice for one report
// loses the amount.
int AnalyticsManager::Unreported(const char* key, std::int32_t total) {
    const int reported = engine::Preferences::GetInt(key, 0);
    engine::Preferences::SetInt(key, total);
    // A total below what was reported belongs to a new profile: nothing of it is new.
    return total > reported ? total - reported : 0;
}

// Used for leaving, for returning and for the final quit; the scene text tells them apart. It
// sends "Quit" and a second event named after the scene, and then reports the coins earned and
// spent since the last time.
void AnalyticsManager::LogQuit(const std::string& scene, const std::string& placement) {
    const AnalyticsParams parameters = With(UserParams(), {{"scene", scene},
                                                           {"placement", placement},
                                                           {"game_state", StateName(GameStateManager::CurrentState())}});
    LogEvent("Quit", parameters);
    LogEvent("Quit_In_" + scene, parameters);
    if (!HasUser()) return;
    // Only what changed since the last report: the lifetime totals at every
    // background would count the same coins again and again.
    const UserData& user = DataManager::UserData();
    // Earned and spent coins have a mark each, so a change in one does not disturb the other.
    if (const int earned = Unreported(ReportedEarnKey, user.totalCoinEarn); earned > 0)
        LogEarnVirtualCurrency(earned, "coin");
    if (const int spent = Unreported(ReportedSpendKey, user.totalCoinSpend); spent > 0)
        LogSpendVirtualCurrency(spent, "coin");
    // A game in the background may be killed: what was reported is kept now.
    engine::Preferences::Save();
}

// The app services' standard currency events.
void AnalyticsManager::LogEarnVirtualCurrency(int value, const std::string& name) {
    if (value > MaxCurrencyReport) return;
    // Sent without LogEvent, so the standard name goes out exactly as written and the event is not
    // put in sentEvents.
    AppServicesHelper::LogEvent("earn_virtual_currency",
                                {{"virtual_currency_name", name}, {"value", static_cast<std::int64_t>(value)}});
}

void AnalyticsManager::LogSpendVirtualCurrency(int value, const std::string& name) {
    if (value > MaxCurrencyReport) return;
    AppServicesHelper::LogEvent("spend_virtual_currency",
                                {{"virtual_currency_name", name}, {"value", static_cast<std::int64_t>(value)}});
}

void AnalyticsManager::LogLevelUp() {
    if (HasUser()) AppServicesHelper::LogLevelUp(DataManager::UserData().level);
}

void AnalyticsManager::LogAction(const std::string& action) { LogEvent(action, With(UserParams(), {{"action", action}})); }

void AnalyticsManager::OnGameStateChanged(GameState current, GameState last) {
    // The state's own name is the event name. The same change is then added to the trail, with the
    // current stage's id as its item if there is one.
    LogEvent(StateName(current), {{"current", StateName(current)}, {"last", StateName(last)}});
    const std::shared_ptr<StageData> stage = DataManager::CurrentStage();
    LastAction(StateName(current), stage ? stage->id : std::string());
}

void AnalyticsManager::OnDataLoaded(GameData& /*data*/) {
    // Later runs send nothing from here. On the first run LogOpen sends its events after its wait,
    // while the attribution record below goes out at once.
    if (!IsFirstTime()) return;
    LogOpen("FirstTime");
    AttributionHelper::LogUser("FirstTime", &DataManager::UserData());
}

void AnalyticsManager::CountAdSuccess(AdType type) {
    // One row per ad type: how to read and write the user's lifetime total, which session counter
    // to raise and which attribution event to send.
    struct Count {
        std::int64_t (UserAnalysic::*read)() const;
        void (UserAnalysic::*write)(std::int64_t);
        int* inSession;
        AttributionEvent attribution;
    };
    // The type's numeric value picks the row, so the order must match AdType: interstitial,
    // rewarded, banner. Banners have no session counter, hence the nullptr.
    static const std::array<Count, 3> counts = {{
        {&UserAnalysic::totalAdInterstitial, &UserAnalysic::SetTotalAdInterstitial, &totalAdInterstitalInSession,
         AttributionEvent::ad_interstitial_show},
        {&UserAnalysic::totalAdRewarded, &UserAnalysic::SetTotalAdRewarded, &totalAdVideoRewardInSession,
         AttributionEvent::ad_videorewared_show},
        {&UserAnalysic::totalAdBanner, &UserAnalysic::SetTotalAdBanner, nullptr, AttributionEvent::ad_banner_show},
    }};
    // A type without a row is ignored. A negative value becomes a huge number in the unsigned
    // cast, so this one test covers both ends.
    const auto index = static_cast<std::size_t>(type);
    if (index >= counts.size()) return;
    const Count& count = counts[index];
    // Just the lifetime total depends on a user; the session counter and the attribution event
    // below go ahead without one.
    if (HasUser()) {
        UserData& user = DataManager::UserData();
        (user.*count.write)((user.*count.read)() + 1);
    }
    if (count.inSession) ++*count.inSession;
    AttributionHelper::Log(count.attribution);
}

void AnalyticsManager::OnAdStateChanged(AdType type, AdEvent event, const std::string& placement,
                                        const std::string& item) {
    const std::string itemId = item.empty() ? "default" : item;
    // Counting comes first because LastAction sends the totals: the first rewarded ad of a session
    // is then reported with ad_videoreward_in_session 1, not 0.
    if (event == AdEvent::Success) CountAdSuccess(type);
    if (TrailsAction(event)) LastAction(std::string(ToString(type)) + "_" + std::string(ToString(event)), itemId);
    LogAdEvents(type, event, placement, itemId);
}

void AnalyticsManager::LogAdEvents(AdType type, AdEvent event, const std::string& placement,
                                   const std::string& itemId) {
    if (!HasUser()) return;
    const std::string placementText = LowerOrUnknow(placement);
    const std::string itemText = LowerOrUnknow(itemId);
    const std::string typeName(ToString(type));
    const std::string eventName(ToString(event));
    const AnalyticsParams parameters{{"testing_ab", DataManager::UserData().abTesting()},
                                     {"action", eventName},
                                     {"placement", placementText},
                                     {"item_id", itemText},
                                     {"placement_id", placementText + "_" + itemText}};
    // The same parameters go out under a name for the type and a name for type and step, so both
    // can be counted directly; a success adds "ad_success", which covers all types together.
    LogEvent("ad_" + typeName, parameters);
    LogEvent("ad_" + typeName + "_" + eventName, parameters);
    if (event == AdEvent::Success) LogEvent("ad_success", parameters);
}

void AnalyticsManager::OnBackground() {
    if (!HasUser()) return;
    SetUserProperties();
    UserData& user = DataManager::UserData();
    const bool first = IsFirstTime();
    // An ad can itself send the app to the background. If the last recorded step is Show, the
    // pause is reported under the ad's type and placement rather than as the player leaving a
    // level.
    if (AdsManager::currentEvent == AdEvent::Show) {
        pauseToShowingAds = true;
        LogQuit((first ? "is_first_time_" : "") + std::string(ToString(AdsManager::currentType)),
                AdsManager::currentPlacement);
    } else {
        LogQuit((first ? "is_first_time_lv_" : "level_") + std::to_string(user.totalStageUnlocked()),
                StateName(GameStateManager::CurrentState()));
    }
    AttributionHelper::LogUser("UserData", &user);
}

void AnalyticsManager::OnReturn() {
    if (!HasUser()) return;
    const bool first = IsFirstTime();
    // Relies on the flag from OnBackground, since by now currentEvent may have moved on to Close
    // or another step. Clearing it first makes the next plain pause count as a normal one.
    if (pauseToShowingAds) {
        pauseToShowingAds = false;
        LogQuit((first ? "not_is_first_time_" : "not_") + std::string(ToString(AdsManager::currentType)),
                AdsManager::currentPlacement);
        return;
    }
    // A return uses the same event as a pause with "not_" in front: leaving at 5 unlocked stages
    // sends scene "level_5", and coming back sends "not_level_5".
    LogQuit((first ? "not_is_first_time_lv_" : "not_level_") +
                std::to_string(DataManager::UserData().totalStageUnlocked()),
            StateName(GameStateManager::CurrentState()));
}

void AnalyticsManager::OnQuit() {
    if (!HasUser()) return;
    SetUserProperties();
    UserData& user = DataManager::UserData();
    const std::string unlocked = std::to_string(user.totalStageUnlocked());
    const std::string state = StateName(GameStateManager::CurrentState());
    // A quit during the first run gets one more event, "quit_first_time", so that losing a new
    // player can be counted without reading the scene text.
    if (IsFirstTime()) {
        LogQuit("is_first_time_lv_" + unlocked, state);
        LogEvent("quit_first_time", UserParams());
    } else {
        LogQuit("level_" + unlocked, state);
    }
    AttributionHelper::LogUser("Quit", &user);
}
