#pragma once
#include "core/BallData.h"
#include "menus/shop/ItemUnlockTypeColor.h"
#include "platform/engine/Subscription.h"
#include "platform/ui/RectTransform.h"
#include "ui/ItemObj.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
struct Sprite;
}

// One ball of the shop: its picture, name and unlock terms, and while it is
// the shop's current cell the buttons that unlock, select or play with it.
// The cell's highlight is its own: a preview never marks the ball selected
// in the catalogue, so the save keeps the ball in use.
class BallUI : public ItemObj<BallUI> {
public:
    using Ball = std::shared_ptr<Velora::Data::BallData>;

    static constexpr float SelectedScale = 1.125f;
    static constexpr float NormalScale = 0.95f;
    static constexpr float ScaleTime = 0.125f;

    // Scaled with the highlight; pulses on the beats while its ball is in use.
    engine::Handle<engine::RectTransform> face;
    engine::Handle<engine::GameObject> lockObject;
    engine::Handle<engine::Text> nameInfo;
    engine::Handle<engine::Text> priceInfo;
    Ball data;
    ItemUnlockTypeColor colorType;

    void Visit(engine::FieldVisitor& v) override;

    void FillData(bool showButtons = false) override;
    void ShowButton(bool value);
    void Sugeesstion(bool value);
    bool IsSelected() const { return highlighted; }
    void SetIsSelected(bool value);
    bool IsUnlocked() const { return data && data->isUnlocked; }
    void SetIsUnlocked(bool value);
    // The ball the catalogue has in use.
    bool IsCurrent() const;
    glm::vec4 mainColor() const;

    // Free, Star and Play balls open themselves once the player meets their
    // terms; Coin and Ads balls only once paid beyond the price.
    static bool MeetsTerms(const Velora::Data::BallData& ball);
    // The ball's picture, painted from its look on its first draw, then kept.
    static std::shared_ptr<engine::Sprite> Picture(const Velora::Data::BallData& ball);
    // RGBA rows top first of a side x side picture of the look.
    static std::vector<std::uint8_t> Paint(const Velora::Data::BallLook& look, int side);
    void OnRhythmHandle(float peak);

    static void ResetStatics();

protected:
    // A ball's cell has no star price and no backdrop of its own.
    std::vector<const engine::HandleBase*> OptionalFields() const override {
        return {&buttonUnlockStar, &buttonUnlockStarPrice, &imageBackGround};
    }
    void OnFirstFrame() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    bool highlighted = false;
    engine::NotCloned<engine::Subscription> beatToken;
};
