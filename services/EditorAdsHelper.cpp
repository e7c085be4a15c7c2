#include "services/EditorAdsHelper.h"

namespace {

// Outside the editor mode there is nothing to show; the caller still hears so.
void AnswerByMode(const AdsManager::AdCallback& callback) {
    if (callback) callback(sdk::SdkSettings::IsEditor() ? AdEvent::Success : AdEvent::NotAvailable);
}

}  // namespace

void EditorAdsHelper::Init(bool /*isDebug*/) { TAG = "EditorAds"; }

void EditorAdsHelper::ShowRewarded(const AdCallback& callback, const std::string& /*placementName*/,
                                 const std::string& /*itemId*/, float /*waitAvaibale*/) {
    AnswerByMode(callback);
}

void EditorAdsHelper::ShowInterstitial(const AdCallback& callback, const std::string& /*placementName*/,
                                     const std::string& /*itemId*/, float /*waitAvaibale*/) {
    AnswerByMode(callback);
}
