#include "services/LegacyAdsHelper.h"

namespace {

// Outside the editor mode there is nothing to show; the caller still hears so.
void AnswerByMode(const AdsManager::AdCallback& callback) {
    if (callback) callback(sdk::SdkSettings::IsEditor() ? AdEvent::Success : AdEvent::NotAvailable);
}

}  // namespace

void LegacyAdsHelper::Init(bool /*isDebug*/) { TAG = "LegacyAds"; }

void LegacyAdsHelper::ShowRewarded(const AdCallback& callback, const std::string& /*placementName*/,
                                 const std::string& /*itemId*/, float /*waitAvaibale*/) {
    AnswerByMode(callback);
}

void LegacyAdsHelper::ShowInterstitial(const AdCallback& callback, const std::string& /*placementName*/,
                                     const std::string& /*itemId*/, float /*waitAvaibale*/) {
    AnswerByMode(callback);
}
