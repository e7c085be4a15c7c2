// The rating request after enough three-star songs, and the reminders left
// behind while the player is away.
#include "core/GameUIManager.h"

#include "content/SaveSerializer.h"
#include "core/DataManager.h"
#include "core/StageDatas.h"
#include "devtools/DebugMode.h"
#include "menus/rating/PopupFeedback.h"
#include "menus/rating/PopupNewRate.h"
#include "platform/engine/Log.h"
#include "platform/engine/WallClock.h"
#include "platform/store/Preferences.h"
#include "platform/tween/TweenManager.h"
#include "services/LocalizedManager.h"
#include "services/NotifiManager.h"
#include "ui/UIToast.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr std::string_view Tag = "GameUIManager";
// With the default first threshold of 2, the next is 2 + 2 = 4, and after that 6, which is past 5
// and becomes -1. Unprompted requests therefore come at 2 and 4 three-star songs, then stop.
constexpr int Song3StarsStep = 2;
constexpr int Song3StarsLast = 5;

// Empty entries are skipped, and without a catalogue the count is 0, which stays below the default
// threshold.
int ThreeStarSongs() {
    const auto& stages = DataManager::StageDatas();
    if (!stages) return 0;
    return static_cast<int>(
        std::count_if(stages->list.begin(), stages->list.end(), [](const auto& stage) { return stage && stage->star > 2; }));
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

int GameUIManager::Song3StarsToShow() { return engine::Preferences::GetInt(Song3StarsKey, Song3StarsDefault); }

void GameUIManager::SetSong3StarsToShow(int value) {
    engine::Preferences::SetInt(Song3StarsKey, value);
    engine::Preferences::Save();
}

bool GameUIManager::IsRated() { return engine::Preferences::GetInt(IsRatedKey, 0) > 0; }

// At most one automatic request a run, and none after a rating.
void GameUIManager::CheckRateToShow(bool forceShow) {
    const int toShow = Song3StarsToShow();
    // A stored -1 fails the `toShow >= 0` test; without that test any count would pass it and the
    // request would keep coming.
    if (!IsRated() && !ratePopupShowed && toShow >= 0 && ThreeStarSongs() >= toShow) {
        const int next = toShow + Song3StarsStep;
        // The next threshold is stored before the popup appears, so a run that ends during the
        // delay has still used up this one.
        SetSong3StarsToShow(next > Song3StarsLast ? -1 : next);
        UIToast::ShowLoading("", RateToastSeconds);
        auto call = engine::TweenManager::DelayedCall(RateDelay, [] { ShowRatePopup(); }, true);
        if (GameUIManager* self = instance()) call.SetTarget(self);
        // Leaving here keeps a forced call that also meets the threshold from opening the popup
        // twice.
        return;
    }
    // A forced request skips the rating, threshold and once-a-run checks, and has no delay.
    if (forceShow) ShowRatePopup();
}

void GameUIManager::ShowRatePopup() {
    // Set for forced requests too, and even when no popup is found, so either one rules out an
    // automatic request later in the run.
    ratePopupShowed = true;
    Callback onRate = [] {
        UIToast::ShowNotice(LocalizedManager::Key("base_ThanksRating"));
        // Overwrites the threshold that CheckRateToShow stored, for example 4, so a player who
        // rates is not asked again at that count.
        SetSong3StarsToShow(-1);
    };
    Callback onHide = [] {
        if (showFeedback) showFeedback(0);
        else PopupFeedback::ShowFeedback(0);
    };
    if (showRatePopup) showRatePopup(std::move(onRate), std::move(onHide));
    else if (!PopupNewRate::Show(std::move(onRate), std::move(onHide)))
        engine::Log::Info(Tag, "Rating request: there is no rating popup to show");
}

void GameUIManager::OnAppPause(bool paused) {
    // Each pause schedules afresh from its own moment and each return cancels, so a reminder comes
    // only after one unbroken absence of its full length.
    if (paused) ScheduleReminders();
    else NotifiManager::CancelAll();
}

// A locked song is worth a reminder of its own; the player's own-song entry
// and songs the list does not show are not songs anyone sends.
void GameUIManager::ScheduleReminders() {
    using namespace std::chrono_literals;
    // One reading serves as the base for every delay below.
    const auto now = engine::WallClock::Now();
    const auto& stages = DataManager::StageDatas();
    if (stages) {
        // The first match in list order wins, so the same song is offered until it is unlocked.
        const auto locked = std::find_if(stages->list.begin(), stages->list.end(), [](const auto& stage) {
            return stage && !stage->isUnlocked && stage->isPublish && !stage->id.empty();
        });
        if (locked != stages->list.end()) {
            // The search accepts only non-null entries, so the second dereference is valid.
            const Velora::Data::StageData& song = **locked;
            const std::string data = SaveSerializer::StageToText(song);
            NotifiManager::CreateNoti("🎁 " + LocalizedManager::Key("base_NotiMissed"),
                                      LocalizedManager::Format("base_NotiSongSent", {Quoted(song.name)}),
                                      now + 8h, data);
            if (DebugMode::IsOn()) NotifiManager::CreateNoti("Test", Quoted(song.name) + " unlocked!", now + 15s, data);
        }
    }
    // The faces lead the titles in every language.
    NotifiManager::CreateNoti("😎 " + LocalizedManager::Key("base_NotiDing"), LocalizedManager::Key("base_NotiGift"), now + 12h);
    // This and the 12-hour reminder need no song, so they are left even without a catalogue or a
    // locked song.
    NotifiManager::CreateNoti("🎶 " + LocalizedManager::Key("base_LetsMusic"), LocalizedManager::Key("base_NotiSkill"), now + 72h);
}
