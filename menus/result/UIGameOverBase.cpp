/*
 * Runs the end-of-run screen's two panels, the timed continue offer and the result, from fade-in
 * to exit. ShowReborn starts the countdown; accepting leads to Reborn, while declining a failed
 * run leads through ShowReward to ShowResult. Exits go through Hide, which runs its queued
 * follow-ups after the fade, so the game state changes only once the screen is gone. Status links
 * these steps: 1 while up, 2 while hiding, 0 when hidden. Animation, ad and screenshot callbacks
 * hold a handle and test it, since the screen may be destroyed before they answer.
 */
#include "menus/result/UIGameOverBase.h"

#include "content/SoundManager.h"
#include "core/CoinManager.h"
#include "core/DataManager.h"
#include "core/GameConfig.h"
#include "core/GameStateManager.h"
#include "core/GameStatistics.h"
#include "core/GameStatisticsRun.h"
#include "core/GameUIManager.h"
#include "gameplay/EnvironmentController.h"
#include "menus/result/UIGameOver.h"
#include "menus/result/UIReward.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/render/Texture.h"
#include "platform/store/Preferences.h"
#include "platform/tween/TweenManager.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/CorvantaLog.h"
#include "services/LocalizedManager.h"
#include "ui/TransformExtend.h"
#include "ui/UIAnimation.h"
#include "ui/UIManager.h"
#include "ui/UIToast.h"

#include <algorithm>
#include <cmath>

using Velora::Data::StageData;

namespace {

// Read by isCanFreeReborn and written by SetIsCanFreeReborn; under another key the stored counts
// would no longer be found.
constexpr const char* FreeRebornKey = "gameFreeReborn";

// An empty handle is skipped, so optional buttons need no check at the call sites.
void Shown(const engine::Handle<engine::Button>& button, bool shown) {
    if (engine::Button* b = button.Get()) b->gameObject().SetActive(shown);
}

void SetText(const engine::Handle<engine::Text>& label, const std::string& text) {
    if (engine::Text* t = label.Get()) t->text = text;
}

// Not the opposite of IsHidden: during a fade both are false. A missing panel counts as hidden.
bool IsShown(const engine::Handle<UIAnimation>& panel) {
    const UIAnimation* a = panel.Get();
    return a != nullptr && a->Status() == UIAnimStatus::IsShow;
}

bool IsHidden(const engine::Handle<UIAnimation>& panel) {
    const UIAnimation* a = panel.Get();
    return a == nullptr || a->Status() == UIAnimStatus::IsHide;
}

// Shows the panel and then runs done; at once when it is already up, where
// the animation would answer nothing.
void ShowThen(const engine::Handle<UIAnimation>& panel, std::function<void()> done) {
    UIAnimation* a = panel.Get();
    // A missing panel runs done too, so a chain of steps does not stall on an unwired field.
    if (a == nullptr || a->Status() == UIAnimStatus::IsShow) {
        if (done) done();
        return;
    }
    a->Show(nullptr, std::move(done), true);
}

// The counterpart of ShowThen: with the panel missing or already hidden, done runs before this
// returns, so callers must have their state set up first.
void HideThen(const engine::Handle<UIAnimation>& panel, std::function<void()> done) {
    UIAnimation* a = panel.Get();
    if (a == nullptr || a->Status() == UIAnimStatus::IsHide) {
        if (done) done();
        return;
    }
    a->Hide(std::move(done));
}

::GameConfig* Config() { return DataManager::GameConfig(); }

// Without a config the flow is StageList, which also makes OffersContinue true.
GameMode Flow() {
    const ::GameConfig* config = Config();
    return config != nullptr ? config->gameFlow() : GameMode::StageList;
}

std::shared_ptr<StageData> CurrentStage() { return DataManager::CurrentStage(); }

std::string CurrentId() {
    const auto stage = CurrentStage();
    return stage ? stage->id : std::string();
}

void LastAction(const char* key) { AnalyticsManager::LastAction(key, CurrentId()); }

struct RunFigures {
    int progress, score, playtime, lastNote, songTime, coins;
    std::string obstacle;
};

// The values fill RunFigures by position, and six of them are ints, so a swapped pair would still
// compile. Fractions are cut down, not rounded: a Process of 0.537 is reported as 53.
RunFigures Figures() {
    return {static_cast<int>(std::floor(GameStatistics::Process() * 100.0f)), GameStatistics::Score(),
            static_cast<int>(GameStatisticsRun::TimePlayInGameEnd()), GameStatisticsRun::LastNote.index,
            static_cast<int>(std::floor(GameStatisticsRun::LastNote.atTime)), GameStatistics::CoinEarn,
            GameStatisticsRun::Obstacle()};
}

// The publisher's song event with the run's figures, and its first-run twin.
void SendRunEvent(SongEvent event, const FtueEvent* firstRun) {
    const RunFigures f = Figures();
    // "Yes" needs both a rewarded video ready and a continue still allowed at the moment of
    // sending, so the answer can differ between two events of one run.
    const std::string revive = AdsManager::VideoRewaredIsReady() && UIGameOver::IsShowReborn() ? "Yes" : "No";
    const auto stage = CurrentStage();
    CorvantaLog::Song(event, stage.get(), f.progress, f.score, f.playtime, f.lastNote, f.songTime, f.coins, f.obstacle,
                      revive);
    // A null firstRun sends the song event alone.
    if (firstRun != nullptr)
        CorvantaLog::FTUESong(*firstRun, f.progress, f.score, f.playtime, f.lastNote, f.songTime, f.coins, f.obstacle);
}

}  // namespace

// Loads the count on first use: a negative freeReborn means not read yet. A stored value wins over
// the config's, and 1 is used when there is neither. The clamp to 0 keeps a negative stored value
// from looking unread and being fetched again on each call.
template <class T>
int UIGameOverBase<T>::isCanFreeReborn() {
    if (freeReborn < 0) {
        ::GameConfig* config = Config();
        freeReborn = std::max(0, engine::Preferences::GetInt(FreeRebornKey, config ? config->rebornFree() : 1));
    }
    return freeReborn;
}

// Writes the cache and the preference together so they cannot drift apart. Going below zero stores
// 0: with none left, the -1 passed by RebornByFree becomes 0.
template <class T>
void UIGameOverBase<T>::SetIsCanFreeReborn(int value) {
    freeReborn = std::max(0, value);
    engine::Preferences::SetInt(FreeRebornKey, freeReborn);
}

template <class T>
void UIGameOverBase<T>::Visit(engine::FieldVisitor& v) {
    using Need = engine::FieldVisitor::Need;
    v("anim", anim), v("reward", reward), v("animResult", animResult), v("hightScore", hightScore);
    v("backButton", backButton), v("restartButton", restartButton), v("nextButton", nextButton);
    v("shareButton", shareButton, Need::Optional), v("shareImage", shareImage, Need::Optional);
    v("animContinue", animContinue), v("rebornByDes", rebornByDes), v("rebornByInfo", rebornByInfo);
    v("rebornByCountDownText", rebornByCountDownText), v("rebornByCountDownImage", rebornByCountDownImage);
    v("rebornByCountDownImageDotTransform", rebornByCountDownImageDotTransform);
    v("rebornBySkipButton", rebornBySkipButton), v("noThanksButton", noThanksButton);
    v("rebornByFreeButton", rebornByFreeButton), v("rebornByAdsButton", rebornByAdsButton, Need::Optional);
    v("nextByAdsButton", nextByAdsButton), v("rebornByCoinButton", rebornByCoinButton, Need::Optional);
}

template <class T>
void UIGameOverBase<T>::OnCreated() {
    // The cast holds because T derives from UIGameOverBase<T>. ForceHide, being static, reaches
    // the screen through the instance.
    engine::StaticInstance<T>::SetInstance(static_cast<T*>(this));
}

// The scene wires the fields after the component is added.
template <class T>
void UIGameOverBase<T>::OnFirstFrame() {
    // A wired anim is kept; otherwise the animation on this same object serves as the whole
    // screen's panel.
    if (!anim) anim = this->gameObject().template GetComponent<UIAnimation>();
    // Activates the child objects whatever state the scene left them in; from here on the panels
    // are shown and hidden through their animations.
    if (UIReward* r = reward.Get()) r->gameObject().SetActive(true);
    if (UIAnimation* a = animResult.Get()) a->gameObject().SetActive(true);
    if (UIAnimation* a = animContinue.Get()) a->gameObject().SetActive(true);
    BindButtons();
    // The screen flow hides this panel and hands it the back key in its turn.
    GameUIManager::SetPanel(GameUIManager::Panel::Result, *this,
                            {[this] { return IsShown(animContinue) || IsShown(animResult); },
                             [this] { Hide(nullptr); }, [this] { OnBackKey(); }});
}

// Called once from OnFirstFrame, as Add appends handlers and a second call would make each click
// act twice. Unwired buttons are skipped.
template <class T>
void UIGameOverBase<T>::BindButtons() {
    const auto bind = [this](const engine::Handle<engine::Button>& button, std::function<void()> action) {
        if (engine::Button* b = button.Get()) b->onClick.Add(*this, std::move(action));
    };
    bind(backButton, [this] { Back(nullptr); });
    bind(restartButton, [this] { Restart(); });
    bind(rebornByFreeButton, [this] { RebornByFree(); });
    bind(rebornByCoinButton, [this] { RebornByCoin(); });
    bind(rebornByAdsButton, [this] { RebornByAds(); });
    // Starts out as a second ad-continue button; EndCountDown replaces this handler when it offers
    // a skip to another song.
    bind(nextByAdsButton, [this] { RebornByAds(); });
    bind(nextButton, [this] { Next(); });
    bind(shareButton, [this] { Share(); });
    bind(rebornBySkipButton, [this] { SkipCountDown(); });
    bind(noThanksButton, [this] { NoReborn(); });
}

// The continue offer is tested first. There the key only moves the countdown on by one step, while
// on the result it leaves the screen. False means neither panel was fully shown and the key was
// not used.
template <class T>
bool UIGameOverBase<T>::OnBackKey() {
    if (IsShown(animContinue)) SkipCountDown();
    else if (IsShown(animResult)) Back(nullptr);
    else return false;
    return true;
}

// StageList offers a continue regardless of the config value; another flow needs
// rebornShowOnHyperMode to be exactly 1. The answer picks the first button shown and whether the
// countdown waits at all.
template <class T>
bool UIGameOverBase<T>::OffersContinue() {
    ::GameConfig* config = Config();
    return Flow() == GameMode::StageList || (config != nullptr && config->rebornShowOnHyperMode == 1);
}

template <class T>
void UIGameOverBase<T>::ShowReborn() {
    // Set before the fades, because the innermost callback starts the countdown only if Status is
    // still 1. A Hide in between sets 2 or 0 and so cancels the start.
    Status = 1;
    InitRebornData();
    engine::Log::InfoF("UIGameOver", "Continue offered: score={} continues={}", std::max(0, GameStatistics::Score()),
                       rebornCount);
    const engine::Handle<UIGameOverBase> self(this);
    ShowThen(anim, [self] {
        if (UIGameOverBase* me = self.Get())
            ShowThen(me->animContinue, [self] {
                // Not when the offer was taken or left while it faded in.
                UIGameOverBase* again = self.Get();
                if (again != nullptr && again->Status == 1 && IsShown(again->animContinue))
                    again->StartRoutine(again->DORebornCountDown());
            });
    });
}

template <class T>
void UIGameOverBase<T>::InitRebornData() {
    ::GameConfig* config = Config();
    rebornType = config != nullptr ? config->rebornType : RebornType::Continue;
    // All are hidden first because the previous offer may have left some up; the last line of this
    // method then shows exactly one way on.
    for (auto* button : {&rebornByFreeButton, &rebornByCoinButton, &rebornByAdsButton, &nextByAdsButton, &noThanksButton})
        Shown(*button, false);
    SetText(rebornByDes, LocalizedManager::Key(rebornType == RebornType::Checkpoint ? "base_FromCheckpoint" : "base_SecondChance"));
    SetText(rebornByCountDownText, LocalizedManager::Key("base_Failed"));
    // CountDownTick skips the label when the text is unchanged. If the last offer was taken at
    // "5", a new countdown from 5 would otherwise leave the failed text standing for its first
    // second.
    timeStr.clear();
    const auto stage = CurrentStage();
    const int best = stage ? UIGameOver::BestBeforeRun() : 0;
    const int score = GameStatistics::Score();
    // The record line needs an earlier best above 50: best 51 with score 52 shows it, best 50 with
    // score 300 does not.
    const bool record = score > 10 && best > 50 && score > best;
    SetText(rebornByInfo, LocalizedManager::Key(record ? "base_RecordSet" : "base_TryAgain"));
    Shown(OffersContinue() ? rebornByFreeButton : nextByAdsButton, true);
}

// Routine started by ShowReborn once the offer is fully up. It ticks every tenth of a second until
// the elapsed count reaches the total, then hands over to EndCountDown. SkipCountDown shortens it
// by raising that count, while Reborn and NoReborn stop it outright.
template <class T>
engine::Routine UIGameOverBase<T>::DORebornCountDown() {
    static constexpr FtueEvent firstRun = FtueEvent::fn_song_revive_impression;
    SendRunEvent(SongEvent::song_revive_impression, &firstRun);
    LastAction("stage_continue_show");
    // Without a config the two fields keep the values they already had.
    if (::GameConfig* config = Config()) {
        rebornCountDown = config->rebornCountDown();
        rebornNoThanks = config->rebornNoThanks();
    }
    rebornElapsedTenths = 0;
    timeStrLast = std::to_string(rebornCountDown);
    // When no continue is offered there is no wait, and EndCountDown sets up the buttons straight
    // away.
    if (OffersContinue()) {
        while (rebornElapsedTenths < rebornCountDown * Tenths) {
            co_await engine::Seconds(0.1f);
            CountDownTick();
        }
    }
    EndCountDown();
}

// One step of the countdown: advances the time, then redraws ring, dot and number. Returning early
// freezes all of them, since the routine's loop counts rebornElapsedTenths and not real time.
template <class T>
void UIGameOverBase<T>::CountDownTick() {
    const UIAnimation* popup = UIManager::CurPopup.Get();
    // The offer must not run out behind an open popup or, on the next line, behind a loading
    // toast.
    if (popup != nullptr && popup->Status() != UIAnimStatus::IsHide) return;
    if (UIToast::toastType == ToastType::Loading && UIToast::Status != UIAnimStatus::IsHide) return;
    const int total = rebornCountDown * Tenths;
    const int before = rebornElapsedTenths;
    // At any other time scale, a pause included, the count stands still but the display is still
    // refreshed.
    if (engine::Time::timeScale() == 1.0f) rebornElapsedTenths = std::min(rebornElapsedTenths + 1, total);
    // Uses the count from before this step, so the ring starts full: with a total of 50 the first
    // tick gives 1.0 and the last 0.02. The test on total avoids a division by zero.
    const float left = total > 0 ? 1.0f - static_cast<float>(before) / static_cast<float>(total) : 0.0f;
    if (engine::Image* ring = rebornByCountDownImage.Get()) ring->fillAmount = left;
    if (engine::RectTransform* dot = rebornByCountDownImageDotTransform.Get())
        TransformExtend::SetLocalRotation2D(dot->transform(), left * 360.0f);
    engine::Text* label = rebornByCountDownText.Get();
    if (label == nullptr) return;
    // Never past the end, so the whole seconds left are 1 or more.
    const int n = std::min((total - rebornElapsedTenths) / Tenths + 1, rebornCountDown);
    // In the same example, a rebornNoThanks of 3 brings the button up at 21 tenths, when the label
    // turns to 3.
    if (n <= rebornNoThanks) Shown(noThanksButton, true);
    timeStrLast = std::to_string(n);
    // Ticks come about ten times a second, but the pulse and sound below belong only to a change
    // of number.
    if (timeStrLast == timeStr) return;
    timeStr = timeStrLast;
    label->text = timeStr;
    UIAnimation::DoScale(&label->gameObject(), 1.2f, 0.25f, 0.01f, true);
    // Alternates two sounds by parity: 5 plays sfx_timer_1, 4 plays sfx_timer_0.
    SoundManager::Play("sfx_timer_" + std::to_string(n % 2));
}

// Decides what follows an unanswered offer. HyperCasual swaps the continue buttons for a skip to
// another song, or declines if there is none. Other flows decline by themselves only if
// rebornAutoHide is 1; otherwise the offer stays up until a button is pressed.
template <class T>
void UIGameOverBase<T>::EndCountDown() {
    rebornElapsedTenths = CountDownEnded;
    SetText(rebornByCountDownText, "");
    if (Flow() == GameMode::HyperCasual) {
        SetText(rebornByCountDownText, LocalizedManager::Key("base_Failed"));
        const auto song = UIGameOver::NextSongForSkip();
        if (song) {
            // Set before the event, which is handed this song.
            song->location = Location::Result;
            song->playType = PlayType::Result;
            CorvantaLog::Song(SongEvent::song_skip_impression, song.get());
            for (auto* button : {&rebornByFreeButton, &rebornByCoinButton, &rebornByAdsButton}) Shown(*button, false);
            Shown(nextByAdsButton, true);
            if (engine::Button* b = nextByAdsButton.Get()) {
                // Without the clear, one click would run RebornByAds as well as the skip.
                b->onClick.Clear();
                b->onClick.Add(*this, [this, song] { SkipToNext(song); });
            }
        } else {
            NoReborn();
        }
    } else if (::GameConfig* config = Config(); config != nullptr && config->rebornAutoHide() == 1) {
        NoReborn();
    }
    Shown(noThanksButton, true);
}

// A failed run is no win: the song changes and the screen leaves through
// Next, which resets the continues, credits the coins and clears the cards.
template <class T>
void UIGameOverBase<T>::SkipToNext(std::shared_ptr<StageData> song) {
    CorvantaLog::Song(SongEvent::song_skip, song.get());
    const engine::Handle<UIGameOverBase> self(this);
    AdsManager::ShowVideoReward(
        [self, song](AdEvent result) {
            // Only a fully earned reward changes anything; other results just reach the notice
            // below.
            if (result == AdEvent::Success) {
                // An already unlocked song keeps its unlockBy and sends no unlock event.
                if (!song->isUnlocked) {
                    song->isUnlocked = true;
                    song->unlockBy = UnlockType::Ads;
                    CorvantaLog::Song(SongEvent::song_unlock, song.get());
                }
                EnvironmentController::Set(song->index);
                // Must come before Next, whose follow-up reads the current stage to mark where it
                // was started from. The song changes even if the screen is gone by now; only the
                // exit needs the screen.
                if (auto stages = DataManager::StageDatas()) stages->SetCurrent(song);
                if (UIGameOverBase* me = self.Get()) me->Next();
            }
            AdsManager::ShowNotice(result);
        },
        "Reward", song.get());
}

// Takes one second off instead of ending the offer: with a total of 50, 12 becomes 22 and 45 stops
// at 50. The routine notices on its next tick, so the usual end still runs.
template <class T>
void UIGameOverBase<T>::SkipCountDown() {
    const int total = rebornCountDown * Tenths;
    if (rebornElapsedTenths < total) rebornElapsedTenths = std::min(rebornElapsedTenths + Tenths, total);
}

template <class T>
void UIGameOverBase<T>::NoReborn() {
    LastAction("stage_continue_no");
    // Stops the countdown first, so that it cannot run out and decline a second time during the
    // fade.
    this->StopAllRoutines();
    const engine::Handle<UIGameOverBase> self(this);
    HideThen(animContinue, [self] {
        UIGameOverBase* me = self.Get();
        if (me == nullptr) return;
        const GameState state = GameStateManager::CurrentState();
        engine::Log::Info("UIGameOver", "animContinue: Hide - GameStateManager: " + std::string(ToString(state)));
        // Only a failed run still has a result to show; from another state the screen just closes.
        if (state == GameState::GameOver) me->ShowReward();
        else me->Back(nullptr);
    });
}

template <class T>
void UIGameOverBase<T>::RebornByFree() {
    SetIsCanFreeReborn(isCanFreeReborn() - 1);
    Reborn();
}

template <class T>
void UIGameOverBase<T>::RebornByCoin() {
    // With too few coins the click does nothing and logs nothing; a wallet holding exactly the
    // cost is enough.
    if (CoinManager::totalCoin() < rebornByCoinTotalCost) return;
    LastAction("stage_continue_coin");
    CoinManager::Add(-rebornByCoinTotalCost);
    Reborn();
}

template <class T>
void UIGameOverBase<T>::RebornByAds() {
    LastAction("stage_continue_ad");
    const engine::Handle<UIGameOverBase> self(this);
    const auto stage = CurrentStage();
    AdsManager::ShowVideoReward(
        [self](AdEvent result) {
            // An ad that was closed or failed leaves the offer as it is, so another choice can
            // still be made.
            if (result != AdEvent::Success) {
                engine::Log::Info("UIGameOver", "AdsManager.ShowVideoReward: " + std::string(ToString(result)));
                return;
            }
            if (UIGameOverBase* me = self.Get()) me->Reborn();
        },
        "Revice", stage.get());
}

// The common end of the free, coin and ad continues. It stops the countdown, reports the revive,
// hides the screen, and resumes play half a second after the fade.
template <class T>
void UIGameOverBase<T>::Reborn() {
    if (IsLeaving()) return;
    this->StopAllRoutines();
    rebornElapsedTenths = CountDownEnded;
    UIToast::Hide(true);
    static constexpr FtueEvent firstRun = FtueEvent::fn_song_revive;
    // Sent before rebornCount rises, so the event describes the run as it stood when the continue
    // was taken.
    SendRunEvent(SongEvent::song_revive, &firstRun);
    const engine::Handle<UIGameOverBase> self(this);
    Hide([self] {
        engine::TweenManager::DelayedCall(0.5f, [self] {
            UIGameOverBase* me = self.Get();
            if (me == nullptr) return;
            // Counts continues within one run; Back, Restart and Next set it to 0 again.
            me->rebornCount += 1;
            if (me->rebornType == RebornType::Checkpoint) GameStateManager::RebornCheckPoint();
            else GameStateManager::RebornContinue();
        }, true);
    });
}

// Shows the stars step and passes ShowResult on as its follow-up; with no reward panel wired, the
// result comes directly. The interstitial is requested at once, without waiting for the fade.
template <class T>
void UIGameOverBase<T>::ShowReward() {
    LastAction("stage_reward");
    const engine::Handle<UIGameOverBase> self(this);
    ShowThen(anim, [self] {
        UIGameOverBase* me = self.Get();
        if (me == nullptr) return;
        const auto result = [self] {
            if (UIGameOverBase* again = self.Get()) again->ShowResult();
        };
        if (UIReward* r = me->reward.Get()) r->Show(GameStatistics::Stars(), result);
        else result();
    });
    const auto stage = CurrentStage();
    CheckToShowInterstitialAds(stage.get(), nullptr);
}

template <class T>
void UIGameOverBase<T>::ShowResult() {
    LastAction("stage_result");
    this->StopAllRoutines();
    // The two panels must not overlap. If the offer is up or still fading, it is hidden and the
    // flow goes back through ShowReward, which calls here again once the panel is gone.
    if (!IsHidden(animContinue)) {
        const engine::Handle<UIGameOverBase> self(this);
        HideThen(animContinue, [self] {
            if (UIGameOverBase* me = self.Get()) me->ShowReward();
        });
        return;
    }
    UIToast::ShowLoading("", 3.0f);
    // Filled in before the fade, so the panel does not appear with the last run's values.
    InitResultData();
    Status = 1;
    const engine::Handle<UIGameOverBase> self(this);
    ShowThen(anim, [self] {
        if (UIGameOverBase* me = self.Get())
            ShowThen(me->animResult, [self] {
                UIGameOverBase* again = self.Get();
                // If the player left during the fade, Status is no longer 1 and the result's own
                // sequence is not started.
                if (again != nullptr && again->Status == 1) again->OnShowResult();
            });
    });
    static constexpr FtueEvent firstRun = FtueEvent::fn_song_result;
    SendRunEvent(SongEvent::song_result, &firstRun);
    // An extra event for runs whose last note lies at 15 seconds or later; one at 14.9 sends only
    // the result event above.
    if (GameStatisticsRun::LastNote.atTime >= 15.0f) SendRunEvent(SongEvent::me_result, nullptr);
}

template <class T>
void UIGameOverBase<T>::InitResultData() {
    SetText(hightScore, "");
    // Stays hidden until CheckScreenshot has a picture to share.
    Shown(shareButton, false);
}

// Leaves to the idle state. onDone runs after that change, so it sees the new state; if the screen
// is already leaving, the call is dropped along with its onDone.
template <class T>
void UIGameOverBase<T>::Back(Action onDone) {
    if (IsLeaving()) return;
    this->StopAllRoutines();
    rebornCount = 0;
    Hide([onDone = std::move(onDone)] {
        GameStateManager::Idle(false);
        if (onDone) onDone();
    });
}

template <class T>
void UIGameOverBase<T>::Restart() {
    if (IsLeaving()) return;
    this->StopAllRoutines();
    rebornCount = 0;
    Hide([] {
        // Marked before GameStateManager::Restart, so the new run starts with the replay type
        // already on its stage.
        if (const auto stage = CurrentStage()) stage->playType = PlayType::Replay;
        GameStateManager::Restart();
    });
}

template <class T>
void UIGameOverBase<T>::Next() {
    if (IsLeaving()) return;
    this->StopAllRoutines();
    rebornCount = 0;
    Hide([] {
        // Looked up after the fade and not when Next was called, so it is the stage that is
        // current at that moment.
        if (const auto stage = CurrentStage()) {
            stage->location = Location::Result;
            stage->playType = PlayType::Result;
        }
        GameStateManager::Next();
    });
}

// The shared exit. The first caller starts the fade; later ones only queue their follow-up, so the
// fade and the win count happen once. If the screen is already hidden, the follow-up runs before
// this returns, with no win counted and no save.
template <class T>
void UIGameOverBase<T>::Hide(Action onHideDone) {
    // A hide already under way runs the follow-up when it ends.
    if (Status == 2) {
        if (onHideDone) afterHide.push_back(std::move(onHideDone));
        return;
    }
    if (IsHidden(anim)) {
        Status = 0;
        if (onHideDone) onHideDone();
        return;
    }
    Status = 2;
    if (onHideDone) afterHide.push_back(std::move(onHideDone));
    // The inner panels fade alongside without being waited for; only the end of anim counts as
    // hidden.
    if (UIAnimation* a = animResult.Get()) a->Hide();
    if (UIAnimation* a = animContinue.Get()) a->Hide();
    const engine::Handle<UIGameOverBase> self(this);
    HideThen(anim, [self] {
        UIGameOverBase* me = self.Get();
        if (me == nullptr) return;
        // Before the follow-up changes the state: leaving a completed song counts one win.
        if (GameStateManager::CurrentState() == GameState::Complete || GameStateManager::LastState() == GameState::Complete) {
            UserData& user = DataManager::UserData();
            user.SetTotalWin(user.totalWin() + 1);
            GameUIManager::CheckRateToShow(false);
        }
        // Moved out first because a follow-up may call Hide, which can append to afterHide and
        // would upset a loop running over it.
        std::vector<Action> follow = std::move(me->afterHide);
        me->afterHide.clear();
        for (const Action& action : follow) action();
        me->Status = 0;
        // Saved last, so the win and whatever the follow-ups changed are stored together.
        DataManager::Save(true);
    });
}

// For callers that have no reference to the screen. With no instance nothing runs, onHideDone
// included.
template <class T>
void UIGameOverBase<T>::ForceHide(Action onHideDone) {
    if (T* screen = instance()) screen->Hide(std::move(onHideDone));
}

template <class T>
void UIGameOverBase<T>::CheckToShowInterstitialAds(const Velora::Data::ItemData* itemData, Action onDone) {
    // onDone follows whatever the ad's outcome, so it cannot be used to tell whether one was
    // shown. The loading toast is cleared first.
    AdsManager::ShowInterstitial(
        [onDone = std::move(onDone)](AdEvent) {
            UIToast::Hide(true);
            if (onDone) onDone();
        },
        this->gameObject().name(), itemData);
}

template <class T>
void UIGameOverBase<T>::Share() {
    engine::Button* button = shareButton.Get();
    // A click counts only while the button is active, which means a picture was found.
    if (button == nullptr || !button->gameObject().activeSelf()) return;
    LastAction("stage_share_screenshot");
    const engine::Handle<UIGameOverBase> self(this);
    UIManager::SaveScreenShot([self](bool saved) {
        UIGameOverBase* me = self.Get();
        if (me == nullptr) return;
        if (saved) UIManager::ShareScreenshotInGame(me->shareTitle, me->shareMessage);
        else Shown(me->shareButton, false);
    }, false);
}

namespace {

// The texture must not be null. The sprite points to it with a raw pointer, and owned keeps it
// alive for as long as the sprite exists. The move comes last because it empties texture, which
// the pointer and size are read from.
std::shared_ptr<engine::Sprite> SpriteOf(std::shared_ptr<engine::Texture> texture) {
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = "screenshot";
    sprite->texture = texture.get();
    sprite->size = {static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    sprite->owned = std::move(texture);
    return sprite;
}

}  // namespace

// Shows the share button once its image is ready. A picture taken during play is preferred;
// otherwise one is saved now and read back, and the button appears later. If either step fails it
// stays as it was.
template <class T>
void UIGameOverBase<T>::CheckScreenshot() {
    if (!shareButton || !shareImage) return;
    if (auto sprite = UIManager::SpriteScreenshotInGame()) {
        shareImage->sprite = std::move(sprite);
        engine::Log::Info("UIGameOver", "CheckScreenshot SpriteScreenshotInGame");
        Shown(shareButton, true);
        return;
    }
    const engine::Handle<UIGameOverBase> self(this);
    UIManager::SaveScreenShot([self](bool saved) {
        if (!saved) return;
        UIManager::GetScreenShot([self](std::shared_ptr<engine::Texture> texture) {
            UIGameOverBase* me = self.Get();
            // Checked again because the screen or its image may have gone while the picture was
            // being saved and loaded.
            if (me == nullptr || !texture || !me->shareImage) return;
            me->shareImage->sprite = SpriteOf(std::move(texture));
            Shown(me->shareButton, true);
        });
    }, false);
}

// The member bodies exist only in this source, so they must be instantiated here for other sources
// to link. Another screen type would need its own line.
template class UIGameOverBase<UIGameOver>;
