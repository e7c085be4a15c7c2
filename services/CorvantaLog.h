#pragma once
#include "services/AnalyticsValue.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Velora::Data {
struct StageData;
}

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

std::string_view ToString(SongEvent event);
std::string_view ToString(FtueEvent event);

// The publisher's own event log; fire and forget. For now every step is
// logged and recorded with the numbers it was given; the stage fields and
// the first-run guards join once the save's stage and user data exist.
class CorvantaLog {
public:
    static void FTUELoad(FtueEvent event);
    // Queued for FTUESend.
    static void FTUEAdd(FtueEvent event);
    static void FTUESend();
    static void FTUESong(FtueEvent event, int progress = 0, int score = 0, int playtime = 0, int last_note = 0,
                         int playtime_midi = 0, int currency_earned = 0, const std::string& obstacle_type = "");
    static void FTUEUnlock();
    // stage may be null (the current stage then).
    static void Song(SongEvent event, const Velora::Data::StageData* stage, int progress = 0, int score = 0,
                     int song_playtime = 0, int song_last_note = 0, int song_playtime_midi = 0,
                     int currency_earned = 0, const std::string& obstacle_type = "",
                     const std::string& able_to_revive = "");

    // What was sent, oldest first.
    static const std::vector<AnalyticsEvent>& SentEvents() { return sentEvents; }
    static const std::vector<FtueEvent>& ftueEvents() { return queued; }

    static void ResetStatics();

private:
    static void Send(std::string_view name, AnalyticsParams parameters);

    static std::vector<FtueEvent> queued;
    static std::vector<AnalyticsEvent> sentEvents;
};
