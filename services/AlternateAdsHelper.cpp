/*
 * Answers each ad request with Fail, after keeping the requested item when an instance exists and
 * logging an error when it does not.
 */
#include "services/AlternateAdsHelper.h"

#include "platform/engine/Log.h"

namespace {

constexpr const char* OwnTag = "AlternateAds";

void Fail(const AdsManager::AdCallback& callback) {
    if (callback) callback(AdEvent::Fail);
}

}  // namespace

// The Show methods log under TAG, so Init should run before them.
void AlternateAdsHelper::Init(bool /*isDebug*/) { TAG = OwnTag; }

void AlternateAdsHelper::ShowRewarded(const AdCallback& callback, const std::string& /*placementName*/,
                                      const ItemData& itemData, float /*waitAvaibale*/) {
    // A missing instance changes what is stored, not the answer: the callback still hears Fail.
    if (instance() == nullptr) engine::Log::Error(TAG, "instance NULL");
    else rewardItem = itemData;
    Fail(callback);
}

void AlternateAdsHelper::ShowInterstitial(const AdCallback& callback, const std::string& /*placementName*/,
                                          const ItemData& itemData, float /*waitAvaibale*/) {
    if (instance() == nullptr) engine::Log::Error(TAG, "instance NULL");
    else interItem = itemData;
    Fail(callback);
}
