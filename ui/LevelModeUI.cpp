/*
 * Fills one mode's toggle from a shared track and turns a press on a locked track into a payment
 * in coins, stars or watched videos. FillData decides both what is shown and whether the toggle
 * takes a press. ValidateUnlock picks the payment by the track's unlock type, and one that goes
 * through refills the toggle before the data is saved. A video's answer comes later through a
 * callback, so that path holds its own references.
 */
#include "ui/LevelModeUI.h"

#include "core/CoinManager.h"
#include "core/DataManager.h"
#include "core/StageData.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "services/AdsManager.h"
#include "services/CorvantaLog.h"
#include "services/LocalizedManager.h"
#include "ui/UIToast.h"

#include <algorithm>

using Velora::Data::TrackData;

namespace {

// Whether the current stage's Easy track has at least that many best stars.
bool EasyStarsReach(int stars) {
    // Without a stage or an Easy track the answer is no, even for 0 stars.
    const auto stage = DataManager::CurrentStage();
    const auto easy = stage ? stage->getTrack(LevelMode::Easy) : nullptr;
    return easy != nullptr && easy->star >= stars;
}

// The price a Hard track of the current stage asks in stars.
int HardStarPrice() {
    const auto stage = DataManager::CurrentStage();
    const auto hard = stage ? stage->getTrack(LevelMode::Hard) : nullptr;
    return hard ? hard->unlockPrice : 0;
}

}  // namespace

void LevelModeUI::Visit(engine::FieldVisitor& v) {
    using Need = engine::FieldVisitor::Need;
    v("starImage", starImage), v("toggle", toggle), v("nameMode", nameMode), v("desciptionMode", desciptionMode);
    // The icons are hidden by every fill; a screen may leave them out.
    v("adIcon", adIcon, Need::Optional), v("diamondIcon", diamondIcon, Need::Optional);
}

std::string LevelModeUI::CoinTerms(int price) { return LocalizedManager::Format("base_ModeDiamonds", {std::to_string(price)}); }

std::string LevelModeUI::StarTerms(int price) {
    return LocalizedManager::Format(price <= 1 ? "base_ModeOneStar" : "base_ModeStars", {std::to_string(price)});
}

void LevelModeUI::OnEnabled() {
    // The callback captures this component bare, so the subscription has to end when the component
    // is disabled.
    videoReady = AdsManager::OnVideoRewaredIsReadyChanged.Add([this](bool) { OnVideoReadyChanged(); });
}

void LevelModeUI::OnDisabled() { videoReady.Reset(); }

void LevelModeUI::OnVideoReadyChanged() {
    // Only a track still locked behind videos depends on their readiness; for other tracks the
    // toggle keeps its state.
    if (trackData && trackData->unlockType == UnlockType::Ads && !trackData->isUnlocked)
        SetInteractable(CanPayNow(*trackData));
}

bool LevelModeUI::isOn() const {
    const engine::Toggle* on = toggle.Get();
    return on != nullptr && on->isOn();
}

void LevelModeUI::SetActive(bool active) {
    if (engine::Toggle* on = toggle.Get()) on->gameObject().SetActive(active);
}

void LevelModeUI::SetDescription(const std::string& text) {
    if (engine::Text* label = desciptionMode.Get()) label->text = text;
}

void LevelModeUI::SetInteractable(bool interactable) {
    if (engine::Toggle* on = toggle.Get()) on->interactable = interactable;
}

void LevelModeUI::FillData(Track track) {
    trackData = std::move(track);
    // Pressing is off until the checks below allow it, so a null track leaves the toggle disabled.
    SetInteractable(false);
    if (!trackData) return;
    TrackData& shown = *trackData;
    // The star count is clamped to the pictures there are: with four sprites, 5 stars show sprite
    // 3 and -1 shows sprite 0.
    if (engine::Image* stars = starImage.Get(); stars != nullptr && !starSprites.empty()) {
        const int last = static_cast<int>(starSprites.size()) - 1;
        stars->sprite = starSprites[static_cast<std::size_t>(std::clamp(shown.star, 0, last))];
    }
    SetActive(true);
    for (const auto* icon : {&adIcon, &diamondIcon})
        if (engine::GameObject* object = icon->Get()) object->SetActive(false);
    // Payments add up in unlockPay, so 2 of 3 stays locked and 3 of 3 unlocks here; a price of 0
    // unlocks on the first fill. The flag is set on the shared track, and saving is left to the
    // caller.
    if (shown.isUnlocked || shown.unlockPay >= shown.unlockPrice) {
        shown.isUnlocked = true;
        SetDescription("");
        SetInteractable(true);
        return;
    }
    // Terms of an earlier fill never stay behind.
    SetDescription("");
    switch (shown.unlockType) {
        case UnlockType::Coin: SetDescription(CoinTerms(shown.unlockPrice)); break;
        case UnlockType::Star:
            if (shown.levelMode() == LevelMode::Hard) SetDescription(StarTerms(shown.unlockPrice));
            break;
        case UnlockType::Ads: SetDescription(AdsTerms); break;
        default: break;
    }
    SetInteractable(CanPayNow(shown));
}

bool LevelModeUI::CanPayNow(const TrackData& track) const {
    switch (track.unlockType) {
        case UnlockType::Coin: return CoinManager::totalCoin() >= track.unlockPrice;
        case UnlockType::Star: return EasyStarsReach(HardStarPrice());
        case UnlockType::Ads: return AdsManager::IsConnected() && AdsManager::VideoRewaredIsReady();
        default: return false;
    }
}

void LevelModeUI::ValidateUnlock(bool isOn) {
    // A toggle being turned off and an unlocked track both stop here, so a paid track is not
    // charged again when it is chosen.
    if (!isOn || !trackData || trackData->isUnlocked) return;
    TrackData& track = *trackData;
    switch (track.unlockType) {
        case UnlockType::Coin: UnlockWithCoins(track); break;
        case UnlockType::Star:
            if (track.levelMode() == LevelMode::Hard) UnlockWithStars(track);
            break;
        case UnlockType::Ads: UnlockWithAds(); break;
        default: break;
    }
}

void LevelModeUI::UnlockWithCoins(TrackData& track) {
    SetDescription(CoinTerms(track.unlockPrice));
    // The toggle was enabled from the balance at the last fill, which may have changed since, so
    // it is checked again before paying.
    if (CoinManager::totalCoin() < track.unlockPrice) {
        UIToast::ShowNotice(LocalizedManager::Key(NotEnoughKey));
        return;
    }
    // The payment is recorded before the refill, because FillData unlocks by comparing unlockPay
    // with the price. At a price of 500, a balance of 620 becomes 120.
    track.unlockPay = track.unlockPrice;
    CoinManager::Add(-track.unlockPrice);
    FillData(trackData);
    DataManager::Save(true);
}

// Stars on the Easy track earn the Hard one; nothing is spent.
void LevelModeUI::UnlockWithStars(TrackData& track) {
    SetDescription(StarTerms(track.unlockPrice));
    if (!EasyStarsReach(track.unlockPrice)) return;
    // Stars leave unlockPay as it is, so the flag itself has to be set for FillData to take its
    // unlocked branch.
    track.isUnlocked = true;
    FillData(trackData);
    DataManager::Save(true);
}

void LevelModeUI::UnlockWithAds() {
    SetDescription(AdsTerms);
    // The handle tells the callback whether this component still exists, and the shared pointer
    // keeps the track alive until the answer comes.
    const engine::Handle<LevelModeUI> self(this);
    const Track track = trackData;
    const auto stage = DataManager::CurrentStage();
    AdsManager::ShowVideoReward([self, track](AdEvent result) { OnVideoResult(self, track, result); }, Placement,
                                stage.get());
}

// Each watched video pays one, also when the selector has gone meanwhile;
// the mode changes when it is chosen again.
void LevelModeUI::OnVideoResult(const engine::Handle<LevelModeUI>& self, const Track& track, AdEvent result) {
    if (result == AdEvent::Success) {
        ++track->unlockPay;
        track->unlockBy = UnlockType::Ads;
        CorvantaLog::Song(SongEvent::song_unlock, DataManager::CurrentStage().get(), 0, 0, 0, 0, 0, 0, "", "");
        // The toggle may hold another track by now, so it is refilled only while it still shows
        // the paid one. Otherwise the same price check is made on the track alone.
        LevelModeUI* mode = self.Get();
        if (mode != nullptr && mode->trackData == track) mode->FillData(track);
        else if (track->unlockPay >= track->unlockPrice) track->isUnlocked = true;
        DataManager::Save(true);
    }
    AdsManager::ShowNotice(result);
}
