#include "services/CorvantaLog.h"

#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "services/AppServicesHelper.h"
#include "services/EnumNames.h"

#include <algorithm>
#include <array>

std::vector<FtueEvent> CorvantaLog::queued;
std::vector<AnalyticsEvent> CorvantaLog::sentEvents;

namespace {
const bool registered = [] {
    engine::StaticReset::Register(&CorvantaLog::ResetStatics);
    return true;
}();

// Numbers go out only when above 0, texts only when not empty.
void AddRunNumbers(AnalyticsParams& parameters, const std::array<std::pair<const char*, int>, 6>& numbers) {
    for (const auto& [key, value] : numbers) {
        if (value > 0) parameters.emplace_back(key, value);
    }
}

void AddText(AnalyticsParams& parameters, const char* key, const std::string& value) {
    if (!value.empty()) parameters.emplace_back(key, value);
}
}  // namespace

std::string_view ToString(SongEvent event) {
    static constexpr std::array<std::string_view, 16> names = {
        "song_start",    "song_start_unique", "song_end",  "song_result",           "song_fail",  "song_revive",
        "song_revive_impression", "song_impression", "song_click", "song_ap", "song_unlock", "song_skip_impression",
        "song_skip",     "song_quit",         "me_start",  "me_result"};
    return EnumName(names, static_cast<int>(event));
}

std::string_view ToString(FtueEvent event) {
    static constexpr std::array<std::string_view, 14> names = {
        "fn_loading_start",       "fn_loading_end",         "fn_song_ap",      "fn_open_popup_tutorial",
        "fn_pass_popup_tutorial", "fn_song_start_tutorial", "fn_song_15s",     "fn_song_30s",
        "fn_song_45s",            "fn_song_fail",           "fn_song_revive_impression", "fn_song_revive",
        "fn_song_end_tutorial",   "fn_song_result"};
    return EnumName(names, static_cast<int>(event));
}

void CorvantaLog::ResetStatics() {
    (void)registered;
    queued.clear();
    sentEvents.clear();
}

void CorvantaLog::Send(std::string_view name, AnalyticsParams parameters) {
    parameters.insert(parameters.begin(),
                      {"connection", std::string(AppServicesHelper::IsConnected() ? "online" : "offline")});
    engine::Log::Info("CorvantaLog", name);
    if (sentEvents.size() >= AppServicesHelper::MaxRecordedEvents) sentEvents.erase(sentEvents.begin());
    sentEvents.push_back({std::string(name), std::move(parameters)});
}

void CorvantaLog::FTUELoad(FtueEvent event) { Send(ToString(event), {}); }

void CorvantaLog::FTUEAdd(FtueEvent event) { queued.push_back(event); }

void CorvantaLog::FTUESend() {
    // The queue is kept: later calls send its steps again.
    for (const FtueEvent event : queued) FTUESong(event);
}

void CorvantaLog::FTUESong(FtueEvent event, int progress, int score, int playtime, int last_note, int playtime_midi,
                           int currency_earned, const std::string& obstacle_type) {
    AnalyticsParams parameters;
    if (event == FtueEvent::fn_song_fail) {
        parameters = {{"song_progress", progress},           {"song_score", score},
                      {"song_playtime", playtime},           {"song_last_note", last_note},
                      {"song_playtime_midi", playtime_midi}, {"currency_earned", currency_earned},
                      {"obstacle_type", obstacle_type}};
    }
    Send(ToString(event), std::move(parameters));
}

void CorvantaLog::FTUEUnlock() { Send("fn_song_unlock", {}); }

void CorvantaLog::Song(SongEvent event, const Velora::Data::StageData* stage, int progress, int score,
                       int song_playtime, int song_last_note, int song_playtime_midi, int currency_earned,
                       const std::string& obstacle_type, const std::string& able_to_revive) {
    (void)stage;
    AnalyticsParams parameters;
    static constexpr std::array<SongEvent, 5> withNumbers = {SongEvent::song_result, SongEvent::song_fail,
                                                             SongEvent::song_revive,
                                                             SongEvent::song_revive_impression, SongEvent::me_result};
    if (std::find(withNumbers.begin(), withNumbers.end(), event) != withNumbers.end()) {
        AddRunNumbers(parameters, {{{"song_progress", progress},
                                    {"song_score", score},
                                    {"song_playtime", song_playtime},
                                    {"song_last_note", song_last_note},
                                    {"song_playtime_midi", song_playtime_midi},
                                    {"currency_earned", currency_earned}}});
        AddText(parameters, "obstacle_type", obstacle_type);
        AddText(parameters, "able_to_revive", able_to_revive);
    }
    Send(ToString(event), std::move(parameters));
}
