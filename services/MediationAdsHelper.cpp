/*
 * Runs rewarded and interstitial ads through sdk::AdNetwork. Init starts the network and schedules
 * RewardInit and InterInit, which subscribe to the network's events and then look for or request
 * an ad. A show call checks that an ad is ready, hands the callback to RewardShow or InterShow and
 * only then asks the network to show. Results come back as network events, which the relayed
 * lambdas pass on to the RewardOn and InterOn handlers. OnFrame feeds the network's clock while it
 * has something to count down.
 */
#include "services/MediationAdsHelper.h"

#include "platform/engine/Log.h"
#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/DeviceIds.h"

#include <exception>

namespace {

// Init copies this into TAG, which the log lines here use.
constexpr const char* OwnTag = "MediationAds";

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

// The step's number is the index, so the names must stay in the order of sdk::ConsentStep: value 1
// gives "ConsentViewDidFailToLoad". Five names cover the values 0 to 4; a new step needs its name
// here too.
std::string_view ConsentName(sdk::ConsentStep step) {
    static constexpr std::string_view names[] = {"ConsentViewDidLoad", "ConsentViewDidFailToLoad",
                                                 "ConsentViewDidShow", "ConsentViewDidFailToShow",
                                                 "ConsentViewDidAccept"};
    return names[static_cast<int>(step)];
}

}  // namespace

// Passes false, so a restart skips the integration check and the adapters' debug switch. It goes
// through the same Init as the first start, which is why the subscriptions there and in the two
// init methods are guarded against running twice.
void RestartMediationAds() { MediationAdsHelper::Init(false); }

void MediationAdsHelper::OnCreated() {
    AdsBase::OnCreated();
    // The counterpart of RestFrames(true) in OnFrame: once the helper has gone to rest, this wakes
    // it when the network gets busy, and without it the network's clock would stay stopped.
    sdk::AdNetwork::Busy().Add(*this, [this] { RestFrames(false); });
    // The game never asks for the consent view; what the network says of it goes to the developer log.
    otherSubscriptions.push_back(Relay(sdk::AdNetwork::Events().consentView,
                                       [](MediationAdsHelper&, sdk::ConsentStep step, const std::string& type,
                                          const std::string& error) {
                                           const std::string line = fmt::format("[{}] {} {}", TAG, ConsentName(step), type);
                                           // An empty error text marks the step as a success; the
                                           // step's name and type are logged either way.
                                           if (error.empty()) DebugMode::Log(line);
                                           else DebugMode::LogError(line + " error: " + error);
                                       }));
}

void MediationAdsHelper::OnFrame() {
    // Unscaled time keeps the network's countdowns independent of the game's time scale.
    sdk::AdNetwork::Update(engine::Time::unscaledDeltaTime());
    // Nothing counts down: off the frame walk until the network is busy again.
    if (sdk::AdNetwork::Idle()) RestFrames(true);
}

void MediationAdsHelper::Init(bool isDebug) {
    // Set before the instance check, so that the error below already carries the right tag.
    TAG = OwnTag;
    MediationAdsHelper* self = instance();
    if (self == nullptr) {
        engine::Log::Error(TAG, "instance NULL");
        return;
    }
    try {
        if (isDebug) {
            sdk::AdNetwork::ValidateIntegration();
            sdk::AdNetwork::SetAdaptersDebug(true);
        }
        // Init may run again as a restart; while the first subscription is active it is kept, so
        // that an impression is not logged twice.
        if (!self->impressionSubscription.active())
            self->impressionSubscription = self->Relay(
                sdk::AdNetwork::Events().impression,
                [](MediationAdsHelper&, const std::string& data) { engine::Log::Info(TAG, "Impression: " + data); });
        sdk::AdNetwork::Init(AppKeyId, {"rewardedvideo", "interstitial"});
        engine::Log::Info(TAG, "Init: " + AppKeyId + " - deviceUniqueIdentifier: " +
                                   sdk::DeviceIds::DeviceUniqueIdentifier() +
                                   " AdvertiserId: " + sdk::AdNetwork::AdvertiserId());
        // The rewarded side starts after a delay of 1 and the interstitial side after 2, so the
        // two do not start at once. A show call that comes sooner runs the matching init itself.
        self->After(RewardInitDelay, true, [self] { self->RewardInit(); });
        self->After(InterInitDelay, true, [self] { self->InterInit(); });
    } catch (const std::exception& e) {
        // The exception ends here and the caller only sees the log. If the network's Init threw,
        // the two delayed inits above were not scheduled, so a later Init or the first show call
        // has to start them.
        engine::Log::Error(TAG, std::string("Init: ") + e.what());
    }
}

void MediationAdsHelper::SubscribeReward() {
    // A filled list means the events are already subscribed. RewardInit can run more than once,
    // from the timer, from ShowRewarded and after a restart, and a second set would make each
    // event be handled twice.
    if (!rewardSubscriptions.empty()) return;
    sdk::AdNetworkEvents& events = sdk::AdNetwork::Events();
    rewardSubscriptions.push_back(
        Relay(events.rewardedAvailabilityChanged, [](MediationAdsHelper& a, bool available) { a.RewardOnReady(available); }));
    rewardSubscriptions.push_back(Relay(
        events.rewarded, [](MediationAdsHelper& a, const sdk::AdPlacementInfo& placement) { a.RewardOnShowSuscess(&placement); }));
    // The error travels as a pointer because ShowRewarded calls the same handler with nullptr when
    // an exception, not the network, ended the show.
    rewardSubscriptions.push_back(Relay(
        events.rewardedShowFailed, [](MediationAdsHelper& a, const sdk::AdNetworkError& error) { a.RewardOnShowFailed(&error); }));
    rewardSubscriptions.push_back(Relay(
        events.rewardedClicked, [](MediationAdsHelper& a, const sdk::AdPlacementInfo& placement) { a.RewardOnClick(&placement); }));
    rewardSubscriptions.push_back(Relay(events.rewardedClosed, [](MediationAdsHelper& a) { a.RewardOnClose(); }));
}

void MediationAdsHelper::RewardInit() {
    // Subscribed before the load, so that an availability change reported during it is not missed.
    SubscribeReward();
    engine::Log::Info(TAG, "RewardInit");
    RewardLoad();
    // Set last: if the load throws, the flag stays as it was, and a ShowRewarded that finds it
    // false runs the init again.
    isInitReward = true;
}

void MediationAdsHelper::RewardLoad() {
    // Without a connection only the status changes; the ready flag keeps its last value and the
    // network is not asked.
    if (!AdsManager::IsConnected()) {
        AdsManager::SetStatus(AdType::VideoReward, AdEvent::NotInternet, "Default");
        return;
    }
    AdsManager::SetStatus(AdType::VideoReward, AdEvent::Load, "Default");
    // One look: the network reports later changes through its availability event.
    AdsManager::SetVideoRewaredIsReady(sdk::AdNetwork::IsRewardedVideoAvailable());
}

void MediationAdsHelper::RewardOnReady(bool /*avaiable*/) {
    // The event's argument is ignored and the network asked once, so that the ready flag, the
    // published event and the log line agree on one value.
    const bool available = sdk::AdNetwork::IsRewardedVideoAvailable();
    AdsManager::SetVideoRewaredIsReady(available);
    Publish(available ? AdCorEvent::videoads_ready : AdCorEvent::videoads_notready, rewardPlacementName, rewardItem);
    // Reset whether or not a video is available.
    RewardCountTry = 0;
    engine::Log::Info(TAG, std::string("RewardOnReady ") + TrueFalse(available));
}

void MediationAdsHelper::ShowRewarded(const AdCallback& callback, const std::string& placementName,
                                      const ItemData& itemData) {
    MediationAdsHelper* self = instance();
    if (self == nullptr) {
        engine::Log::Error(TAG, "instance NULL");
        if (callback) callback(AdEvent::NotAvailable);
        return;
    }
    try {
        // Covers a show call that arrives before the delayed init has run.
        if (!isInitReward) self->RewardInit();
        if (sdk::AdNetwork::IsRewardedVideoAvailable()) {
            Publish(AdCorEvent::videoads_show_ready, placementName, itemData);
            engine::Log::Info(TAG, "ShowRewarded -> Ready");
            // The callback, placement and item are handed over before the network is asked to
            // show, so they are in place when its first show event arrives.
            self->RewardShow(callback, placementName, itemData);
            sdk::AdNetwork::ShowRewardedVideo(self->rewardPlacementName);
            Publish(AdCorEvent::videoads_show, placementName, itemData);
            return;
        }
        Publish(AdCorEvent::videoads_show_notready, placementName, itemData);
        engine::Log::Error(TAG, "ShowRewarded -> Not Ready");
        AdsManager::SetStatus(AdType::VideoReward, AdEvent::NotAvailable, placementName, &itemData);
        // The caller gets its answer at once here; in the ready case the callback went to
        // RewardShow instead.
        if (callback) callback(AdEvent::NotAvailable);
        RewardCountTry = 0;
        // Looks at the availability again, so that the ready flag is current for the next attempt.
        self->RewardLoad();
    } catch (const std::exception& e) {
        // An exception takes the same path as a show failure reported by the network, only without
        // an error record.
        self->RewardOnShowFailed(nullptr);
        engine::Log::Error(TAG, std::string("ShowRewarded: ") + e.what());
    }
}

void MediationAdsHelper::SubscribeInter() {
    // The same guard as in SubscribeReward: a filled list means subscribed. Interstitials have
    // ready and load failure events because, unlike rewarded videos, they are requested by
    // InterLoad.
    if (!interSubscriptions.empty()) return;
    sdk::AdNetworkEvents& events = sdk::AdNetwork::Events();
    interSubscriptions.push_back(Relay(events.interstitialReady, [](MediationAdsHelper& a) { a.InterOnReady(); }));
    interSubscriptions.push_back(Relay(
        events.interstitialLoadFailed, [](MediationAdsHelper& a, const sdk::AdNetworkError& error) { a.InterOnLoadFailed(&error); }));
    interSubscriptions.push_back(Relay(events.interstitialShowSucceeded, [](MediationAdsHelper& a) { a.InterOnShowSuscess(); }));
    interSubscriptions.push_back(Relay(
        events.interstitialShowFailed, [](MediationAdsHelper& a, const sdk::AdNetworkError& error) { a.InterOnShowFailed(&error); }));
    interSubscriptions.push_back(Relay(events.interstitialClicked, [](MediationAdsHelper& a) { a.InterOnClick(); }));
    interSubscriptions.push_back(Relay(events.interstitialClosed, [](MediationAdsHelper& a) { a.InterOnClose(); }));
}

void MediationAdsHelper::InterInit() {
    // Subscribed first, since the load can lead to the ready or load failure event.
    SubscribeInter();
    engine::Log::Info(TAG, "InterInit");
    InterLoad();
    isInitInter = true;
}

void MediationAdsHelper::InterLoad() {
    AdsManager::SetStatus(AdType::Interstitial, AdEvent::Load, "Default");
    // An interstitial that is already waiting is kept. Returning here also means that
    // fullads_request is published only when a load was really asked for.
    if (sdk::AdNetwork::IsInterstitialReady()) return;
    sdk::AdNetwork::LoadInterstitial();
    Publish(AdCorEvent::fullads_request, interPlacemenetName, interItem);
}

void MediationAdsHelper::InterOnReady() {
    Publish(AdCorEvent::fullads_request_success, interPlacemenetName, interItem);
    InterCountTry = 0;
    // The network is asked again for the log, so the line shows its state at this moment and not
    // merely that the event came.
    engine::Log::Info(TAG, std::string("InterOnReady ") + TrueFalse(sdk::AdNetwork::IsInterstitialReady()));
}

void MediationAdsHelper::ShowInterstitial(const AdCallback& callback, const std::string& placementName,
                                          const ItemData& item) {
    MediationAdsHelper* self = instance();
    if (self == nullptr) {
        engine::Log::Error(TAG, "instance NULL");
        if (callback) callback(AdEvent::NotAvailable);
        return;
    }
    try {
        if (!isInitInter) self->InterInit();
        // Kept before the ready check, so that the request InterLoad makes below is published with
        // this item when nothing is ready.
        interItem = item;
        if (sdk::AdNetwork::IsInterstitialReady()) {
            Publish(AdCorEvent::fullads_show_ready, placementName, item);
            engine::Log::Info(TAG, "ShowInterstitial -> Ready");
            // As with rewarded videos, the callback is handed over before the network can report
            // anything about the show.
            self->InterShow(callback, placementName, item);
            sdk::AdNetwork::ShowInterstitial(self->interPlacemenetName);
            Publish(AdCorEvent::fullads_show, placementName, item);
            return;
        }
        Publish(AdCorEvent::fullads_show_notready, placementName, item);
        engine::Log::Error(TAG, "ShowInterstitial -> Not Ready");
        AdsManager::SetStatus(AdType::Interstitial, AdEvent::NotAvailable, placementName, &item);
        if (callback) callback(AdEvent::NotAvailable);
        InterCountTry = 0;
        // Requests an interstitial for a later call; this one has already been answered with
        // NotAvailable and does not show it.
        self->InterLoad();
    } catch (const std::exception& e) {
        self->InterOnShowFailed(nullptr);
        engine::Log::Error(TAG, std::string("ShowInterstitial: ") + e.what());
    }
}
