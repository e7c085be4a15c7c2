/*
 * Builds the analytics events for ads, songs and first-run steps and records them in a bounded
 * list in memory. The logging methods collect parameters from the item they are given or from the
 * current stage, then hand them to Send, which merges repeated keys and appends the event. Ads and
 * Song keep a running count per event name in the preferences. The first-run methods use the
 * preferences differently, to let each event name through once.
 */
#include "services/CorvantaLog.h"

#include "core/DataManager.h"
#include "core/GameStatisticsRun.h"
#include "core/LevelMode.h"
#include "core/Location.h"
#include "core/PlayType.h"
#include "core/StageData.h"
#include "core/StageDatas.h"
#include "core/UnlockType.h"
#include "devtools/DebugMode.h"
#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "platform/store/Preferences.h"
#include "services/AppServicesHelper.h"
#include "services/EnumNames.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>

using Velora::Data::ItemData;
using Velora::Data::StageData;

// Ordered from oldest to newest; Send keeps it within AppServicesHelper::MaxRecordedEvents.
std::vector<AnalyticsEvent> CorvantaLog::sentEvents;

namespace {
constexpr std::string_view Tag = "CorvantaLog";

const engine::StaticReset::Entry resetStatics{&CorvantaLog::ResetStatics};

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for non-ASCII bytes.
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string Text(std::string_view text) { return std::string(text); }

// The events whose parameters carry the run's numbers.
bool WithRunNumbers(SongEvent event) {
    static constexpr std::array<SongEvent, 5> group = {SongEvent::song_result, SongEvent::song_fail,
                                                       SongEvent::song_revive, SongEvent::song_revive_impression,
                                                       SongEvent::me_result};
    // For an event outside this group, Song ignores the run numbers and the two texts it was
    // given.
    return std::find(group.begin(), group.end(), event) != group.end();
}

// A locally unlocked stage reports "local_song" whatever its level mode is.
std::string ModeName(const StageData& stage) {
    return stage.unlockType == UnlockType::Local ? "local_song" : Text(ToString(stage.levelMode()));
}

void AddStage(AnalyticsParams& parameters, const StageData& stage) {
    parameters.emplace_back("song_acm_id", stage.id.empty() ? std::string("local") : stage.id);
    parameters.emplace_back("song_mode", ModeName(stage));
    parameters.emplace_back("song_order", static_cast<int>(stage.index));
    parameters.emplace_back("song_name", stage.name);
    parameters.emplace_back("song_unlock_type", Text(ToString(stage.unlockType)));
    // This is the score stored in the stage. Song may add the run's score later under the same
    // key, and the merge in Send then keeps the run's: 40 here and 75 there leave a single
    // song_score of 75, while a run score of 0 is not added and leaves 40.
    parameters.emplace_back("song_score", static_cast<int>(stage.score));
    parameters.emplace_back("location", Lower(ToString(stage.location)));
    parameters.emplace_back("song_play_type", Lower(ToString(stage.playType)));
}

// The stage names the first-run steps share.
void AddFirstRunStage(AnalyticsParams& parameters, const StageData& stage) {
    parameters.emplace_back("song_name", stage.name);
    parameters.emplace_back("location", Lower(ToString(stage.location)));
    parameters.emplace_back("song_play_type", Lower(ToString(stage.playType)));
    // The unlock type is lower-cased here, while AddStage passes it on as ToString gives it.
    parameters.emplace_back("song_unlock_type", Lower(ToString(stage.unlockType)));
}

std::string StageLine(const StageData& stage) {
    return fmt::format("{} - {} - {}", stage.id, ToString(stage.levelMode()), ToString(stage.playType));
}

// The service takes parameters by key: a key given again replaces the
// earlier value in its place.
void Put(AnalyticsParams& into, std::pair<std::string, AnalyticsValue> entry) {
    // A linear search keeps the parameters in the order they were first given, which a map would
    // not.
    const auto found =
        std::find_if(into.begin(), into.end(), [&entry](const auto& held) { return held.first == entry.first; });
    if (found == into.end()) into.push_back(std::move(entry));
    else found->second = std::move(entry.second);
}
}  // namespace

// The enum's integer value is the index into the names, so their order must match the enum's. The
// same holds for the two tables below.
std::string_view ToString(AdCorEvent event) {
    static constexpr std::array<std::string_view, 18> names = {
        "fullads_request",       "fullads_request_failed", "fullads_request_success", "fullads_show_ready",
        "fullads_show_notready", "fullads_show",           "fullads_show_failed",     "fullads_finish",
        "fullads_click",         "videoads_ready",         "videoads_notready",       "videoads_show_ready",
        "videoads_show_notready", "videoads_show",         "videoads_show_failed",    "videoads_finish",
        "videoads_click",        "bannerads_click"};
    return EnumName(names, static_cast<int>(event));
}

// Song builds its counter keys from these texts, song_start giving song_start_count, so a changed
// text would start its count again from 1.
std::string_view ToString(SongEvent event) {
    static constexpr std::array<std::string_view, 16> names = {
        "song_start",    "song_start_unique", "song_end",  "song_result",           "song_fail",  "song_revive",
        "song_revive_impression", "song_impression", "song_click", "song_ap", "song_unlock", "song_skip_impression",
        "song_skip",     "song_quit",         "me_start",  "me_result"};
    return EnumName(names, static_cast<int>(event));
}

// FirstTime uses these texts as preference keys, so changing one would let that step be logged a
// second time for a player who already sent it.
std::string_view ToString(FtueEvent event) {
    static constexpr std::array<std::string_view, 14> names = {
        "fn_loading_start",       "fn_loading_end",         "fn_song_ap",      "fn_open_popup_tutorial",
        "fn_pass_popup_tutorial", "fn_song_start_tutorial", "fn_song_15s",     "fn_song_30s",
        "fn_song_45s",            "fn_song_fail",           "fn_song_revive_impression", "fn_song_revive",
        "fn_song_end_tutorial",   "fn_song_result"};
    return EnumName(names, static_cast<int>(event));
}

void CorvantaLog::ResetStatics() {
    // Just the recorded list is dropped; the counters and first-time marks live in the preferences
    // and stay.
    sentEvents.clear();
}

std::string CorvantaLog::connection() { return AppServicesHelper::IsConnected() ? "online" : "offline"; }

void CorvantaLog::Send(std::string_view name, AnalyticsParams parameters) {
    // Callers may append the same key twice, so the merge happens here, at the one point all
    // events pass through.
    AnalyticsParams merged;
    merged.reserve(parameters.size());
    for (auto& entry : parameters) Put(merged, std::move(entry));
    engine::Log::Info(Tag, name);
    // Making room before the append keeps the list from ever growing past the limit. Erasing the
    // front moves the remaining events down, so the oldest stays first.
    if (sentEvents.size() >= AppServicesHelper::MaxRecordedEvents) sentEvents.erase(sentEvents.begin());
    sentEvents.push_back({std::string(name), std::move(merged)});
}

// A missing counter reads as 0, so the first event of a name reports 1. Each call raises the
// number, so call it once per event.
int CorvantaLog::NextCount(std::string_view name) {
    const std::string key = std::string(name) + "_count";
    const int count = engine::Preferences::GetInt(key, 0) + 1;
    engine::Preferences::SetInt(key, count);
    return count;
}

// Asking also sets the mark, so a name gets true once. Callers must finish their other checks
// first, or an event they then drop could not be logged later. The name is stored as its own value
// because a non-empty text is what the next call looks for.
bool CorvantaLog::FirstTime(const std::string& name) {
    if (!engine::Preferences::GetString(name).empty()) return false;
    engine::Preferences::SetString(name, name);
    return true;
}

void CorvantaLog::Echo(const std::string& text) { DebugMode::Log(fmt::format("<color={}>{}</color>", echoColor, text)); }

void CorvantaLog::Ads(AdCorEvent eventAd, const std::string& location, const ItemData* data) {
    const std::string name(ToString(eventAd));
    // The count is raised before the item is looked up, so an ad event without one is counted as
    // well.
    AnalyticsParams parameters = {{"connection", connection()}, {"accumulated_count", NextCount(name)}};
    if (!location.empty()) parameters.emplace_back("location", location);
    // The current stage is fetched only when no item was passed. The shared pointer must stay in
    // scope to the end, since item may point into the object it holds.
    const std::shared_ptr<StageData> current = data == nullptr ? DataManager::CurrentStage() : nullptr;
    const ItemData* item = data != nullptr ? data : current.get();
    // Without an item the event still goes out, with the connection, the count and the location if
    // one was given.
    if (item == nullptr) {
        engine::Log::Warning(Tag, "paramAds data NULL");
        Send(name, std::move(parameters));
        return;
    }
    // An item without an id is reported as "local" and gets no reward parameter.
    if (item->id.empty()) {
        parameters.emplace_back("song_acm_id", std::string("local"));
    } else {
        parameters.emplace_back("song_acm_id", item->id);
        parameters.emplace_back("reward", item->id);
    }
    parameters.emplace_back("song_name", item->name);
    parameters.emplace_back("song_unlock_type", Text(ToString(item->unlockType)));
    Send(name, std::move(parameters));
    Echo(name + " ---> " + item->id);
}

void CorvantaLog::Song(SongEvent event, const StageData* data, int progress, int score, int song_playtime,
                       int song_last_note, int song_playtime_midi, int currency_earned,
                       const std::string& obstacle_type, const std::string& able_to_revive) {
    const std::string name(ToString(event));
    AnalyticsParams parameters = {{"connection", connection()}, {"accumulated_count", NextCount(name)}};
    // As in Ads, this pointer keeps the current stage alive while the raw stage pointer is in use.
    const std::shared_ptr<StageData> current = data == nullptr ? DataManager::CurrentStage() : nullptr;
    const StageData* stage = data != nullptr ? data : current.get();
    // A missing stage costs the event its stage parameters but does not stop it.
    if (stage != nullptr) AddStage(parameters, *stage);
    else engine::Log::Warning(Tag, "paramSong data NULL");
    std::string echo = name + " ---> " + (stage != nullptr ? StageLine(*stage) : std::string());
    if (WithRunNumbers(event)) {
        const std::array<std::pair<const char*, int>, 6> numbers = {{{"song_progress", progress},
                                                                     {"song_score", score},
                                                                     {"song_playtime", song_playtime},
                                                                     {"song_last_note", song_last_note},
                                                                     {"song_playtime_midi", song_playtime_midi},
                                                                     {"currency_earned", currency_earned}}};
        for (const auto& [key, value] : numbers) {
            // Zero and negative numbers count as not given and their keys are left out, so an
            // absent song_progress can also mean a progress of 0.
            if (value > 0) parameters.emplace_back(key, value);
        }
        if (!obstacle_type.empty()) parameters.emplace_back("obstacle_type", obstacle_type);
        if (!able_to_revive.empty()) parameters.emplace_back("able_to_revive", able_to_revive);
        echo += fmt::format("\nobstacle_type: {} song_last_note: {} song_playtime_midi: {}", obstacle_type,
                            song_last_note, song_playtime_midi);
    }
    if (event != SongEvent::song_impression) Echo(echo);
    Send(name, std::move(parameters));
}

void CorvantaLog::FTUESong(FtueEvent event, int process, int score, int playtime, int last_note, int playtime_midi,
                           int currency_earned, const std::string& obstacle_type) {
    // The checks run from first-run state to stage to the first-time mark, so a call made without
    // a stage does not use up the mark and the step can still be logged later.
    if (!DataManager::IsFirstTime) return;
    const std::shared_ptr<StageData> stage = DataManager::CurrentStage();
    if (!stage) return;
    const std::string name(ToString(event));
    if (!FirstTime(name)) return;
    AnalyticsParams parameters;
    if (event == FtueEvent::fn_song_fail) {
        AddFirstRunStage(parameters, *stage);
        // Unlike in Song, the numbers are added even when they are 0, and obstacle_type even when
        // it is empty. The other first-run steps are sent without parameters.
        const AnalyticsParams numbers = {{"song_progress", process},           {"song_score", score},
                                         {"song_playtime", playtime},           {"song_last_note", last_note},
                                         {"song_playtime_midi", playtime_midi}, {"currency_earned", currency_earned},
                                         {"obstacle_type", obstacle_type}};
        parameters.insert(parameters.end(), numbers.begin(), numbers.end());
    }
    Send(name, std::move(parameters));
    Echo(name + " ---> " + StageLine(*stage));
}

void CorvantaLog::FTUELoad(FtueEvent event) {
    // The loading steps also require that no play has been counted yet, so they stop after the
    // first play even while the first run goes on.
    if (!DataManager::IsFirstTime || DataManager::UserData().totalPlay() != 0) return;
    const std::shared_ptr<StageData> stage = DataManager::CurrentStage();
    if (!stage) return;
    const std::string name(ToString(event));
    if (!FirstTime(name)) return;
    Send(name, {});
    Echo(fmt::format("{} ---> {} - {}", name, stage->id, ToString(stage->levelMode())));
}

void CorvantaLog::FTUEAdd(FtueEvent event) {
    FTUESong(event);
    const bool continued = GameStatisticsRun::PlayStage == GameState::RebornContinue ||
                           GameStatisticsRun::PlayStage == GameState::RebornCheckPoint;
    // Song has no first-run check of its own, so me_start also goes out at this step in later
    // runs, when FTUESong above returned early. It is held back while the run is in either reborn
    // state. The null stage makes Song use the current one.
    if (event == FtueEvent::fn_song_15s && !continued) Song(SongEvent::me_start, nullptr);
}

void CorvantaLog::FTUEUnlock() {
    if (!DataManager::IsFirstTime) return;
    const std::shared_ptr<StageData> stage = DataManager::CurrentStage();
    // The current stage must have exactly one play, so replaying a stage logs nothing. Stages with
    // an index of 0 or less are left out here and in the count below.
    if (!stage || stage->index <= 0 || stage->totalPlay != 1) return;
    int played = 0;
    if (const auto& stages = DataManager::StageDatas()) {
        for (const auto& entry : stages->list) {
            // Stages at index 1, 2 and 3 with 4, 1 and 0 plays give 2, hence fn_song_unlock_2.
            // Null entries are skipped, and a missing list leaves the number at 0.
            if (entry && entry->index > 0 && entry->totalPlay > 0) ++played;
        }
    }
    const std::string name = "fn_song_unlock_" + std::to_string(played);
    // The number is part of the name, so each total of played stages has its own mark and is
    // logged once.
    if (!FirstTime(name)) return;
    AnalyticsParams parameters;
    AddFirstRunStage(parameters, *stage);
    Send(name, std::move(parameters));
    Echo(name + " ---> " + StageLine(*stage));
}
