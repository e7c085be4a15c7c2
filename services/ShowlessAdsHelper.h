#pragma once
#include "services/AdsBase.h"

#include <string>

// An adapter the facade does not use, for networks with nothing to show: in
// the editor mode every request answers Success, elsewhere NotAvailable, so
// a caller always hears an answer. Name is the log tag.
template <class T>
class ShowlessAdsHelper : public AdsBase<T> {
public:
    static void Init(bool /*isDebug*/) { AdsBase<T>::TAG = T::Name; }
    // waitAvaibale is accepted and not read.
    static void ShowRewarded(const AdsManager::AdCallback& callback, const std::string& /*placementName*/,
                             const std::string& /*itemId*/, float /*waitAvaibale*/) {
        AnswerByMode(callback);
    }
    static void ShowInterstitial(const AdsManager::AdCallback& callback, const std::string& /*placementName*/,
                                 const std::string& /*itemId*/, float /*waitAvaibale*/) {
        AnswerByMode(callback);
    }

    void RewardInit() override {}
    void RewardLoad() override {}
    void RewardOnReady(bool /*avaiable*/) override {}
    void InterInit() override {}
    void InterLoad() override {}
    void InterOnReady() override {}

private:
    static void AnswerByMode(const AdsManager::AdCallback& callback) {
        if (callback) callback(sdk::SdkSettings::IsEditor() ? AdEvent::Success : AdEvent::NotAvailable);
    }
};
