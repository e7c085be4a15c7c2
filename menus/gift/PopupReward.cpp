/*
 * Takes one gift at a time from wrapped to revealed. Show fills the popup, keeps the caller's
 * actions and scale, and gives the show animation a callback that either claims at once or offers
 * the buttons. Claim shakes the gift, and the end of the shake calls Reveal, which swaps the
 * canvases, runs the claim action and schedules Hide. The single instance holds the state of the
 * current gift, so another Show replaces it. Steps that run later reach the popup through a handle
 * or through instance(), and do nothing once it is gone.
 */
#include "menus/gift/PopupReward.h"

#include "content/SoundManager.h"
#include "content/VibrationsController.h"
#include "core/ItemData.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTween.h"
#include "services/AdsLocation.h"
#include "services/AdsManager.h"

#include <utility>

namespace {

// An empty text hides the label's object and leaves the old string in it, unseen.
void ShowLabel(const engine::Handle<engine::Text>& handle, const std::string& text) {
    engine::Text* label = handle.Get();
    if (label == nullptr) return;
    label->gameObject().SetActive(!text.empty());
    if (!text.empty()) label->text = text;
}

// A null sprite hides the image, so a picture left from an earlier gift does not show with this
// one.
void ShowPicture(const engine::Handle<engine::Image>& handle, std::shared_ptr<engine::Sprite> sprite) {
    engine::Image* image = handle.Get();
    if (image == nullptr) return;
    image->gameObject().SetActive(sprite != nullptr);
    if (sprite) image->sprite = std::move(sprite);
}

void SetActive(const engine::Handle<engine::GameObject>& handle, bool active) {
    if (engine::GameObject* object = handle.Get()) object->SetActive(active);
}

void SetActive(const engine::Handle<engine::Button>& handle, bool active) {
    if (engine::Button* button = handle.Get()) button->gameObject().SetActive(active);
}

}  // namespace

// The static entry points find the popup through this registration.
void PopupReward::OnCreated() { SetInstance(this); }

void PopupReward::Show(const Velora::Data::ItemData* item, Action onClamp, Action onClampByAd, const std::string& title,
                       const std::string& description, Sprite spriteReward, Sprite spriteBox, bool autoClaim,
                       float scaleReward) {
    PopupReward* self = instance();
    UIAnimation* animation = self ? self->anim.Get() : nullptr;
    if (animation == nullptr) {
        // The claim action is not run on this path, so a caller must not count on it to grant the
        // reward.
        engine::Log::Warning("PopupReward", "No gift popup: the reward is not shown");
        return;
    }
    self->Apply(item, title, description, std::move(spriteReward), std::move(spriteBox));
    self->onClamp = std::move(onClamp);
    self->onClampByAd = std::move(onClampByAd);
    self->scaleReward = scaleReward;
    const engine::Handle<PopupReward> handle(self);
    animation->Show(nullptr, [handle, autoClaim] {
        // The popup may be destroyed before the animation calls back, so it is looked up again
        // instead of capturing the raw pointer.
        PopupReward* popup = handle.Get();
        if (popup == nullptr) return;
        // Without autoClaim, a claim button appears only if the caller gave the action that
        // belongs to it.
        if (autoClaim) popup->Claim(ButtonClaimSeconds);
        else popup->ShowButtons(static_cast<bool>(popup->onClamp), static_cast<bool>(popup->onClampByAd));
    }, true);
}

void PopupReward::Apply(const Velora::Data::ItemData* item, const std::string& title, const std::string& description,
                        Sprite spriteReward, Sprite spriteBox) {
    ShowLabel(titleReward, title);
    ShowLabel(descriptionReward, description);
    ShowPicture(imageReward, std::move(spriteReward));
    ShowPicture(imageBox, std::move(spriteBox));
    // Back to the wrapped state: the previous reveal left the gift canvas off and the reward
    // canvas on.
    SetActive(giftCanvas, true);
    SetActive(rewardCanvas, false);
    BindButtons(item);
    BindClose();
    // Hidden until the animation callback runs, so a press cannot start the claim while the popup
    // is still coming in.
    ShowButtons(false, false);
    SetActive(closeButton, false);
}

void PopupReward::BindButtons(const Velora::Data::ItemData* item) {
    const engine::Handle<PopupReward> self(this);
    if (engine::Button* claim = claimButton.Get()) {
        // Binding happens on every Show and the handlers are permanent, so the old one has to go
        // first; otherwise one press after the third Show would call Claim three times.
        claim->onClick.Clear();
        claim->onClick.AddForever([self] {
            if (PopupReward* popup = self.Get()) popup->Claim(ButtonClaimSeconds);
        });
    }
    if (engine::Button* byAd = claimByAdsButton.Get()) {
        byAd->onClick.Clear();
        // The item may be gone by the time the press comes: only its id is kept.
        const std::string itemId = item ? item->id : std::string();
        byAd->onClick.AddForever([self, itemId] {
            Velora::Data::ItemData named;
            named.id = itemId;
            // Only Success opens the gift, while the notice is told every result. The handle is
            // checked again because the popup may be gone by the time the video ends.
            AdsManager::ShowVideoReward([self](AdEvent result) {
                if (result == AdEvent::Success)
                    if (PopupReward* popup = self.Get()) popup->Claim(ButtonClaimSeconds);
                AdsManager::ShowNotice(result);
            }, std::string(ToString(AdsLocation::Reward)), itemId.empty() ? nullptr : &named);
        });
    }
}

void PopupReward::BindClose() {
    if (engine::Button* close = closeButton.Get()) {
        close->onClick.Clear();
        close->onClick.AddForever([] { Hide(); });
    }
}

void PopupReward::ShowButtons(bool claim, bool byAd) {
    SetActive(claimButton, claim);
    SetActive(claimByAdsButton, byAd);
    // This only ever turns the close button on, together with the video offer; Apply is what hides
    // it for the next gift.
    if (byAd) SetActive(closeButton, true);
}

void PopupReward::Claim(float timeAnimation) {
    // Hiding the claim buttons first keeps a second press from starting another claim during the
    // shake.
    ShowButtons(false, false);
    engine::GameObject* gift = giftTransform.Get();
    // With nothing to shake the reveal follows at once, so the claim action still runs.
    if (gift == nullptr) {
        Reveal(timeAnimation);
        return;
    }
    engine::TweenManager::Kill(gift);
    const engine::Handle<PopupReward> self(this);
    // A button press passes 0.25, which makes the shake 0.75 seconds long; Reveal gets the
    // unmultiplied 0.25 when it ends.
    engine::UiTween::ShakePosition(*gift, timeAnimation * 3.0f, 10.0f, 10, 90.0f, true).SetUnscaled().OnComplete([self, timeAnimation] {
        if (PopupReward* popup = self.Get()) popup->Reveal(timeAnimation);
    });
}

void PopupReward::Reveal(float timeAnimation) {
    SoundManager::Play("sfx_unlock");
    VibrationsController::Vibrate();
    SetActive(giftCanvas, false);
    if (engine::GameObject* burst = rewardParticle.Get()) {
        burst->SetActive(true);
        burst->transform().SetLocalScale(glm::vec3(0.2f));
        // Four times the base time: for 0.25 the stars grow over a full second while the reward is
        // up after a quarter of it.
        engine::UiTween::Scale(*burst, 1.6f, timeAnimation * 4.0f).SetUnscaled();
    }
    if (engine::GameObject* reward = rewardTransform.Get()) {
        engine::TweenManager::Kill(reward);
        // Set before the canvas is switched on, so the reward first appears at half size: a
        // scaleReward of 1.2 grows from 0.6 to 1.2.
        reward->transform().SetLocalScale(glm::vec3(scaleReward * 0.5f));
        SetActive(rewardCanvas, true);
        engine::UiTween::Scale(*reward, scaleReward, timeAnimation).SetUnscaled();
        // The layout places an interface element by its anchored position.
        if (engine::RectTransform* rect = engine::RectTransform::Of(reward)) {
            // An earlier reveal left the element at RiseHeight, so it returns to the centre before
            // it rises again.
            rect->SetAnchoredPosition({0.0f, 0.0f});
            engine::UiTween::AnchorPos(*rect, {0.0f, RiseHeight}, timeAnimation).SetUnscaled();
        }
    } else {
        SetActive(rewardCanvas, true);
    }
    // Runs as the rise begins, with the reward canvas already active, so an action that asks for
    // RewardTransform finds it in place.
    if (onClamp) onClamp();
    // Counted from the reveal, not from the end of the rise: with 0.25 the raised reward stays
    // about 2.25 seconds before Hide.
    engine::TweenManager::DelayedCall(ShowRewardSeconds, [] { Hide(); }, true);
}

void PopupReward::Hide() {
    PopupReward* self = instance();
    if (UIAnimation* animation = self ? self->anim.Get() : nullptr) animation->Hide();
}

UIAnimStatus PopupReward::animStatus() {
    const PopupReward* self = instance();
    const UIAnimation* animation = self ? self->anim.Get() : nullptr;
    return animation ? animation->Status() : UIAnimStatus::IsHide;
}

engine::Transform* PopupReward::GiftTransform() {
    const PopupReward* self = instance();
    engine::GameObject* gift = self ? self->giftTransform.Get() : nullptr;
    return gift ? &gift->transform() : nullptr;
}

engine::Transform* PopupReward::RewardTransform() {
    const PopupReward* self = instance();
    engine::GameObject* reward = self ? self->rewardTransform.Get() : nullptr;
    return reward ? &reward->transform() : nullptr;
}

// Optional marks what a popup can do without: missing labels, burst or close button are skipped
// wherever they are used.
void PopupReward::Visit(engine::FieldVisitor& v) {
    using Need = engine::FieldVisitor::Need;
    v("anim", anim);
    v("giftCanvas", giftCanvas), v("giftTransform", giftTransform);
    v("titleReward", titleReward, Need::Optional), v("descriptionReward", descriptionReward, Need::Optional);
    v("rewardCanvas", rewardCanvas), v("rewardTransform", rewardTransform);
    v("rewardParticle", rewardParticle, Need::Optional);
    v("imageBox", imageBox), v("imageReward", imageReward);
    v("claimButton", claimButton), v("claimByAdsButton", claimByAdsButton);
    v("closeButton", closeButton, Need::Optional);
}
