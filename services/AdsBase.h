#pragma once
// What every ad network adapter shares: the show in progress with its
// placement, item and waiting caller, the load retries, the reports of each
// step (status, publisher log, analytics) and the pause of the game while an
// ad is on screen. T is the adapter itself, so each adapter type keeps its
// own static state. Network reports reach the handlers through Relay, which
// hands them to the main thread first.
#include "content/MusicManager.h"
#include "core/ItemData.h"
#include "devtools/DebugMode.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/LogLine.h"
#include "platform/engine/MainThreadDispatcher.h"
#include "platform/engine/Routine.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/Subscription.h"
#include "platform/engine/Time.h"
#include "platform/sdk/AdNetworkSignal.h"
#include "platform/sdk/AdNetworkTypes.h"
#include "platform/sdk/SdkSettings.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/CorvantaLog.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

// Starts the mediation adapter again after the network said its start failed.
void RestartMediationAds();

template <class T>
class AdsBase : public engine::Component {
public:
    using AdCallback = AdsManager::AdCallback;
    using ItemData = Velora::Data::ItemData;

    static constexpr float RetrySeconds = 3.0f;
    // A network may send the reward just after the close; the caller waits this long for it.
    static constexpr float LateRewardSeconds = 1.0f;

    // A new item of id "Default".
    static ItemData DefaultItem() {
        ItemData item;
        item.id = "Default";
        return item;
    }

    std::string appIdANDROID;
    std::string appIdIPHONE;
    int rewardCountMax = 3;
    int interCountMax = 3;
    std::string rewardPlacementName = "DefaultRewardedVideo";
    std::string interPlacemenetName = "DefaultInterstitial";
    AdCallback onRewardShowSuccess;
    AdCallback onInterShowSuccess;

    static inline std::string TAG = "ADS";
    static inline std::string AppKeyId = "UnSupport";
    static inline ItemData rewardItem = DefaultItem();
    static inline ItemData interItem = DefaultItem();
    static inline int RewardCountTry = 0;
    static inline int InterCountTry = 0;
    static inline bool isInitReward = false;
    static inline bool isInitInter = false;

    static T* instance() { return self.Get(); }

    virtual void RewardInit() = 0;
    virtual void RewardLoad() = 0;
    virtual void RewardOnReady(bool avaiable) = 0;

    virtual void RewardOnLoadFailed(const sdk::AdNetworkError* error) {
        Publish(AdCorEvent::videoads_show_failed, rewardPlacementName, rewardItem);
        AdsManager::SetStatus(AdType::VideoReward, AdEvent::Fail, rewardPlacementName, &rewardItem);
        AdsManager::SetVideoRewaredIsReady(false);
        if (rewardShowing) EndRewardShow(AdEvent::Fail);
        if (RewardCountTry >= rewardCountMax) return;
        if (error != nullptr) ReportError(*error, "ad_VideoReward_load_failed", RewardCountTry, rewardCountMax, true);
        ++RewardCountTry;
        After(RetrySeconds, false, [this] { RewardLoad(); });
    }

    virtual void RewardOnShowFailed(const sdk::AdNetworkError* error) {
        Publish(AdCorEvent::videoads_show_failed, rewardPlacementName, rewardItem);
        AdsManager::SetStatus(AdType::VideoReward, AdEvent::Fail, rewardPlacementName, &rewardItem);
        AdsManager::SetVideoRewaredIsReady(false);
        EndRewardShow(AdEvent::Fail);
        if (error != nullptr) ReportError(*error, "ad_VideoReward_show_failed", RewardCountTry, rewardCountMax, false);
    }

    virtual void RewardOnClick(const sdk::AdPlacementInfo* /*placement*/) {
        Publish(AdCorEvent::videoads_click, rewardPlacementName, rewardItem);
        AdsManager::SetStatus(AdType::VideoReward, AdEvent::Click, rewardPlacementName, &rewardItem);
    }

    virtual void RewardOnClose() {
        // The close ends the ad's hold on the game.
        AdsManager::SetStatus(AdType::VideoReward, AdEvent::Close, rewardPlacementName, &rewardItem);
        rewardShowing = false;
        PauseApp(false);
        RewardLoad();
        if (rewardEarned || !onRewardShowSuccess) return;
        // Closed before its reward: the caller hears Fail, unless the reward follows the close.
        After(LateRewardSeconds, true, [this, show = rewardShow] {
            if (show == rewardShow && !rewardEarned) Answer(onRewardShowSuccess, AdEvent::Fail);
        });
    }

    virtual void RewardOnShowSuscess(const sdk::AdPlacementInfo* placement) {
        if (placement != nullptr) engine::log_line::Info("ADS", "ADS RewardOnShowSuscess: " + placement->ToString());
        Publish(AdCorEvent::videoads_finish, rewardPlacementName, rewardItem);
        AdsManager::SetStatus(AdType::VideoReward, AdEvent::Success, rewardPlacementName, &rewardItem);
        rewardEarned = true;
        // The caller hears it on a later frame, whatever thread the network answered on.
        engine::MainThreadDispatcher::Enqueue([adapter = engine::Handle<T>(Self())] {
            if (T* live = adapter.Get()) live->Answer(live->onRewardShowSuccess, AdEvent::Success);
        });
    }

    virtual void InterInit() = 0;
    virtual void InterLoad() = 0;
    virtual void InterOnReady() = 0;

    virtual void InterOnLoadFailed(const sdk::AdNetworkError* error) {
        Publish(AdCorEvent::fullads_request_failed, interPlacemenetName, interItem);
        AdsManager::SetStatus(AdType::Interstitial, AdEvent::Fail, interPlacemenetName, &interItem);
        // A load in the background leaves alone whatever ad is on screen.
        if (interShowing) EndInterShow(AdEvent::Fail);
        if (InterCountTry >= interCountMax) return;
        if (error != nullptr) ReportError(*error, "ad_Interstitial_load_failed", InterCountTry, interCountMax, true);
        ++InterCountTry;
        After(RetrySeconds, false, [this] { InterLoad(); });
    }

    virtual void InterOnShowFailed(const sdk::AdNetworkError* error) {
        Publish(AdCorEvent::fullads_show_failed, interPlacemenetName, interItem);
        AdsManager::SetStatus(AdType::Interstitial, AdEvent::Fail, interPlacemenetName, &interItem);
        EndInterShow(AdEvent::Fail);
        if (error != nullptr) ReportError(*error, "ad_Interstitial_show_failed", InterCountTry, interCountMax, false);
        InterLoad();
    }

    virtual void InterOnShowSuscess() {
        Publish(AdCorEvent::fullads_finish, interPlacemenetName, interItem);
        AdsManager::SetStatus(AdType::Interstitial, AdEvent::Success, interPlacemenetName, &interItem);
        Answer(onInterShowSuccess, AdEvent::Success);
    }

    virtual void InterOnClick() {
        Publish(AdCorEvent::fullads_click, interPlacemenetName, interItem);
        AdsManager::SetStatus(AdType::Interstitial, AdEvent::Click, interPlacemenetName, &interItem);
    }

    virtual void InterOnClose() {
        AdsManager::SetStatus(AdType::Interstitial, AdEvent::Close, interPlacemenetName, &interItem);
        InterLoad();
        EndInterShow(std::nullopt);
    }

    bool gamePausedByAd() const { return gamePaused; }

    static void ResetStatics() {
        self.Reset();
        TAG = "ADS";
        AppKeyId = "UnSupport";
        rewardItem = DefaultItem();
        interItem = DefaultItem();
        RewardCountTry = 0;
        InterCountTry = 0;
        isInitReward = false;
        isInitInter = false;
    }

protected:
    void OnCreated() override {
        (void)resetEntry;
        self = Self();
        using Kind = sdk::PlatformKind;
        if (sdk::SdkSettings::platform() == Kind::Android) AppKeyId = appIdANDROID;
        else if (sdk::SdkSettings::platform() == Kind::IOS) AppKeyId = appIdIPHONE;
    }

    void RewardShow(const AdCallback& callback, const std::string& placementName, const ItemData& itemData) {
        InterCountTry = 0;
        rewardPlacementName = placementName;
        rewardItem = itemData;
        onRewardShowSuccess = callback;
        rewardShowing = true;
        rewardEarned = false;
        ++rewardShow;
        AdsManager::SetStatus(AdType::VideoReward, AdEvent::Show, rewardPlacementName, &rewardItem);
        PauseApp(true);
    }

    void InterShow(const AdCallback& callback, const std::string& placementName, const ItemData& itemData) {
        interPlacemenetName = placementName;
        onInterShowSuccess = callback;
        interItem = itemData;
        interShowing = true;
        AdsManager::SetStatus(AdType::Interstitial, AdEvent::Show, interPlacemenetName, &interItem);
        PauseApp(true);
    }

    // Calls the waiting caller once, then forgets it.
    static void Answer(AdCallback& callback, AdEvent result) {
        if (!callback) return;
        const AdCallback waiting = std::move(callback);
        callback = nullptr;
        waiting(result);
    }

    // Runs action after the seconds on this adapter (game time or unscaled);
    // it ends with the adapter.
    void After(float seconds, bool unscaled, std::function<void()> action) {
        StartRoutine(Delayed(seconds, unscaled, std::move(action)));
    }

    // Subscribes handler to a network event; each report is handed to the
    // main thread and reaches the adapter only while it lives.
    template <class... Args, class Handler>
    engine::Subscription Relay(sdk::AdNetworkSignal<Args...>& signal, Handler handler) {
        return signal.Add([adapter = engine::Handle<T>(Self()), handler](const Args&... args) {
            engine::MainThreadDispatcher::Enqueue([adapter, handler, args...] {
                if (T* live = adapter.Get()) handler(*live, args...);
            });
        });
    }

    static void Publish(AdCorEvent event, const std::string& placement, const ItemData& item) {
        CorvantaLog::Ads(event, placement, &item);
    }

private:
    static engine::Routine Delayed(float seconds, bool unscaled, std::function<void()> action) {
        if (unscaled) co_await engine::RealSeconds(seconds);
        else co_await engine::Seconds(seconds);
        action();
    }

    T* Self() { return static_cast<T*>(this); }

    void EndRewardShow(AdEvent result) {
        rewardShowing = false;
        PauseApp(false);
        Answer(onRewardShowSuccess, result);
    }

    void EndInterShow(std::optional<AdEvent> result) {
        interShowing = false;
        PauseApp(false);
        if (result) Answer(onInterShowSuccess, *result);
    }

    // The analytics error event and the developer-log line; a load failure
    // whose text speaks of the start restarts the network first.
    static void ReportError(const sdk::AdNetworkError& error, const std::string& eventName, int tries, int maximum,
                            bool restartOnInit) {
        std::string text = error.ToString();
        std::string lower = text;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (restartOnInit && lower.find("init") != std::string::npos) RestartMediationAds();
        AnalyticsManager::LogEvent(eventName, {{"errorCode", error.code},
                                               {"errorDescription", error.description},
                                               {"error", text}});
        DebugMode::Log(fmt::format("[{}] {} {}/{}", TAG, text, tries, maximum));
    }

    // While an ad is on screen the game stands still; afterwards it goes on
    // as it was (a game already at time scale 0 or without music stays so).
    void PauseApp(bool pause) {
        engine::AudioSource* music = MusicManager::AudioSourceReal();
        if (pause) {
            if (gamePaused) return;
            gamePaused = true;
            timeScaleBefore = engine::Time::timeScale();
            engine::Time::SetTimeScale(0.0f);
            musicWasPlaying = music != nullptr && music->isPlaying();
            if (musicWasPlaying) music->Pause();
            return;
        }
        if (!gamePaused) return;
        gamePaused = false;
        engine::Time::SetTimeScale(timeScaleBefore);
        if (music != nullptr && musicWasPlaying) music->UnPause();
    }

    static inline engine::Handle<T> self;
    static inline const engine::StaticReset::Entry resetEntry{&AdsBase::ResetStatics};

    bool gamePaused = false;
    float timeScaleBefore = 1.0f;
    bool musicWasPlaying = false;
    bool rewardShowing = false;
    bool rewardEarned = false;
    std::uint64_t rewardShow = 0;
    bool interShowing = false;
};
