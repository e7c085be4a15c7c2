#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/StaticInstance.h"
#include "ui/UIAnimStatus.h"
#include "ui/UIAnimation.h"

#include <functional>
#include <memory>
#include <string>

namespace Velora::Data {
struct ItemData;
}
namespace engine {
class Button;
class GameObject;
class Image;
class Text;
class Transform;
struct Sprite;
}  // namespace engine

// The gift popup: a wrapped gift shows, shakes and opens on the reward's
// picture, which rises while the caller's claim action runs; it closes
// itself shortly after. Every entry point does nothing without a popup.
class PopupReward : public engine::Component, public engine::StaticInstance<PopupReward> {
public:
    using Action = std::function<void()>;
    using Sprite = std::shared_ptr<engine::Sprite>;

    static constexpr float ButtonClaimSeconds = 0.25f;
    static constexpr float ShowRewardSeconds = 2.5f;
    static constexpr float RiseHeight = 150.0f;

    engine::Handle<UIAnimation> anim;
    engine::Handle<engine::GameObject> giftCanvas;
    engine::Handle<engine::GameObject> giftTransform;
    engine::Handle<engine::Text> titleReward;
    engine::Handle<engine::Text> descriptionReward;
    engine::Handle<engine::GameObject> rewardCanvas;
    engine::Handle<engine::GameObject> rewardTransform;
    // Shown and grown at the reveal; may be absent.
    engine::Handle<engine::GameObject> rewardParticle;
    engine::Handle<engine::Image> imageBox;
    engine::Handle<engine::Image> imageReward;
    engine::Handle<engine::Button> claimButton;
    engine::Handle<engine::Button> claimByAdsButton;
    engine::Handle<engine::Button> closeButton;

    // Item names the reward in a claim-by-video request only.
    static void Show(const Velora::Data::ItemData* item, Action onClamp, Action onClampByAd, const std::string& title,
                     const std::string& description, Sprite spriteReward, Sprite spriteBox, bool autoClaim,
                     float scaleReward = 1.0f);
    static void Hide();
    // IsHide without a popup.
    static UIAnimStatus animStatus();
    // Where coin flights start; none without a popup.
    static engine::Transform* GiftTransform();
    static engine::Transform* RewardTransform();

    // The opening sequence; the buttons pass ButtonClaimSeconds.
    void Claim(float timeAnimation);

    void Visit(engine::FieldVisitor& v) override;

protected:
    void OnCreated() override;

private:
    void Apply(const Velora::Data::ItemData* item, const std::string& title, const std::string& description,
               Sprite spriteReward, Sprite spriteBox);
    void BindButtons(const Velora::Data::ItemData* item);
    // The player may leave a gift offered for a video unopened.
    void BindClose();
    void ShowButtons(bool claim, bool byAd);
    void Reveal(float timeAnimation);

    Action onClamp;
    Action onClampByAd;
    float scaleReward = 1.0f;
};
