#pragma once
#include "services/AnalyticsValue.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Velora::Data {
struct ItemData;
struct StageData;
}  // namespace Velora::Data

// Ad steps; the value names are the event names.
enum class AdCorEvent : std::int32_t {
    fullads_request = 0,
    fullads_request_failed = 1,
    fullads_request_success = 2,
    fullads_show_ready = 3,
    fullads_show_notready = 4,
    fullads_show = 5,
    fullads_show_failed = 6,
    fullads_finish = 7,
    fullads_click = 8,
    videoads_ready = 9,
    videoads_notready = 10,
    videoads_show_ready = 11,
    videoads_show_notready = 12,
    videoads_show = 13,
    videoads_show_failed = 14,
    videoads_finish = 15,
    videoads_click = 16,
    bannerads_click = 17,
};

// Song steps; the value names are the event names.
enum class SongEvent : std::int32_t {
    song_start = 0,
    song_start_unique = 1,
    song_end = 2,
    song_result = 3,
    song_fail = 4,
    song_revive = 5,
    song_revive_impression = 6,
    song_impression = 7,
    song_click = 8,
    song_ap = 9,
    song_unlock = 10,
    song_skip_impression = 11,
    song_skip = 12,
    song_quit = 13,
    me_start = 14,
    me_result = 15,
};

// Steps of a new user's first run; the value names are the event names.
enum class FtueEvent : std::int32_t {
    fn_loading_start = 0,
    fn_loading_end = 1,
    fn_song_ap = 2,
    fn_open_popup_tutorial = 3,
    fn_pass_popup_tutorial = 4,
    fn_song_start_tutorial = 5,
    fn_song_15s = 6,
    fn_song_30s = 7,
    fn_song_45s = 8,
    fn_song_fail = 9,
    fn_song_revive_impression = 10,
    fn_song_revive = 11,
    fn_song_end_tutorial = 12,
    fn_song_result = 13,
};

std::string_view ToString(AdCorEvent event);
std::string_view ToString(SongEvent event);
std::string_view ToString(FtueEvent event);

// The publisher's own event log, fire and forget. It goes to the app
// services' analytics directly (also in developer mode); ad and song steps
// carry a running count per name, first-run steps go out once per install.
// Counts and once-only marks are player preferences.
class CorvantaLog {
public:
    // data may be null: the current stage then.
    static void Ads(AdCorEvent eventAd, const std::string& location, const Velora::Data::ItemData* data = nullptr);
    // data may be null: the current stage then.
    static void Song(SongEvent event, const Velora::Data::StageData* data, int progress = 0, int score = 0,
                     int song_playtime = 0, int song_last_note = 0, int song_playtime_midi = 0,
                     int currency_earned = 0, const std::string& obstacle_type = "",
                     const std::string& able_to_revive = "");
    static void FTUESong(FtueEvent event, int process = 0, int score = 0, int playtime = 0, int last_note = 0,
                         int playtime_midi = 0, int currency_earned = 0, const std::string& obstacle_type = "");
    // Only for a user who has not finished a play yet.
    static void FTUELoad(FtueEvent event);
    // A song milestone, sent as the song reaches it; the 15 s mark of a run
    // that is not a continue also sends me_start.
    static void FTUEAdd(FtueEvent event);
    static void FTUEUnlock();

    // "online" or "offline".
    static std::string connection();

    // What the app services received, oldest first (the newest
    // AppServicesHelper::MaxRecordedEvents are kept).
    static const std::vector<AnalyticsEvent>& SentEvents() { return sentEvents; }

    static void ResetStatics();

    static constexpr std::string_view echoColor = "#DD00DD";

private:
    static void Send(std::string_view name, AnalyticsParams parameters);
    // Adds one to the name's stored count and answers the new value.
    static int NextCount(std::string_view name);
    // True the first time for a name; marks it as sent.
    static bool FirstTime(const std::string& name);
    static void Echo(const std::string& text);

    static std::vector<AnalyticsEvent> sentEvents;
};
