/*
 * Builds the gift popup's nodes in code and hands them to a PopupReward, which does all the
 * showing, moving and hiding later. The shaded root carries the fade animation and the component;
 * a box inside it holds the texts, the wrapped gift, the reveal and a row of buttons. Gift and
 * reveal share the box's centre and the reveal starts inactive, so the popup opens a gift by
 * switching one off and the other on.
 */
#include "menus/gift/GiftScreen.h"

#include "menus/gift/PopupReward.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBuilder.h"
#include "ui/Theme.h"
#include "ui/UIAnimation.h"
#include "ui/UILocalizedText.h"

#include <cmath>
#include <numbers>

namespace {

using engine::Anchor;
using engine::RectTransform;
using engine::UiBuilder;
using Type = Theme::Type;
using Gap = Theme::Gap;

constexpr glm::vec2 BoxSize{920.0f, 1300.0f};

// A ring of stars behind the reward, grown at the reveal.
RectTransform* Burst(RectTransform& parent) {
    RectTransform* burst = UiBuilder::Node(parent, "Burst", {Anchor::Centre, {420.0f, 420.0f}});
    constexpr int count = 8;
    for (int i = 0; i < count; ++i) {
        // Eight stars stand 45 degrees apart on a circle of radius 190: i = 0 lands at (190, 0), i
        // = 2 at about (0, 190). The float factors come first, so the division by the integer
        // count keeps its fraction.
        const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / count;
        RectTransform* star = UiBuilder::Node(*burst, "Star", {Anchor::Centre, {70.0f, 70.0f}, {std::cos(angle) * 190.0f, std::sin(angle) * 190.0f}});
        UiBuilder::Icon(*star, Theme::Icon(Theme::Glyph::star, Type::Heading, Theme::Color::star));
    }
    // Off until PopupReward::Reveal switches it on and grows it from scale 0.2 to 1.6.
    burst->gameObject().SetActive(false);
    return burst;
}

}  // namespace

PopupReward* GiftScreen::Build(RectTransform& root) {
    RectTransform* rect = UiBuilder::Node(root, "PopupReward");
    UiBuilder::Panel(*rect, Theme::Plain(Theme::Color::shade, true));
    auto* anim = UIAnimation::AddPopupFade(rect->gameObject(), 0.2f, 0.2f);
    auto* popup = rect->gameObject().AddComponent<PopupReward>();
    // Show, Hide and animStatus all work through this animation; without it Show only logs a
    // warning and returns.
    popup->anim = anim;

    // An opaque box of its own: opened over the daily reward, it never
    // shows that popup's texts through it.
    RectTransform* box = UiBuilder::Node(*rect, "Box", {Anchor::Centre, BoxSize});
    UiBuilder::Panel(*box, Theme::Panel());
    const float inset = Theme::Space(Gap::Large);
    popup->titleReward = UiBuilder::Label(*UiBuilder::Node(*box, "Title", {Anchor::StretchMiddle, {0.0f, 130.0f}, {0.0f, 500.0f}, {inset, 0.0f}}),
                                          Theme::Text(Type::Title, Theme::Color::star));
    popup->descriptionReward = UiBuilder::Label(*UiBuilder::Node(*box, "Description", {Anchor::StretchMiddle, {0.0f, 80.0f}, {0.0f, 400.0f}, {inset, 0.0f}}),
                                                Theme::Text(Type::Body, Theme::Color::textMuted));

    RectTransform* gift = UiBuilder::Node(*box, "Gift", {Anchor::Centre, {460.0f, 460.0f}});
    // The outer node is the one switched on and off, the inner one is the one shaken, so
    // visibility and movement stay on separate objects.
    popup->giftCanvas = &gift->gameObject();
    RectTransform* wrapped = UiBuilder::Node(*gift, "Wrapped");
    popup->giftTransform = &wrapped->gameObject();
    UiBuilder::Icon(*wrapped, Theme::Icon(Theme::Glyph::gift, Type::Hero, Theme::Color::accent));
    // Show swaps in the caller's box picture here, or hides this node when none is given; the gift
    // glyph on the wrapping then stands alone.
    popup->imageBox = UiBuilder::Icon(*UiBuilder::Node(*wrapped, "Box", {Anchor::Centre, {180.0f, 180.0f}, {0.0f, -40.0f}}),
                                      Theme::Icon(Theme::Glyph::gift, Type::Title, Theme::Color::text));

    RectTransform* reveal = UiBuilder::Node(*box, "Reveal", {Anchor::Centre, {520.0f, 520.0f}});
    popup->rewardCanvas = &reveal->gameObject();
    popup->rewardParticle = &Burst(*reveal)->gameObject();
    // Reveal raises this node by RiseHeight: at scale 1 its top ends 150 + 180 = 330 above the box
    // centre, so the space under the description, placed at 400, has to stay free.
    RectTransform* reward = UiBuilder::Node(*reveal, "Reward", {Anchor::Centre, {360.0f, 360.0f}});
    popup->rewardTransform = &reward->gameObject();
    UiBuilder::Icon(*reward, Theme::Icon(Theme::Glyph::star, Type::Hero, Theme::Color::star));
    popup->imageReward = UiBuilder::Icon(*UiBuilder::Node(*reward, "Picture", {Anchor::Centre, {260.0f, 260.0f}}),
                                         Theme::Icon(Theme::Glyph::gift, Type::Title, Theme::Color::text));
    // The reward node stays active inside its inactive parent, so switching the parent on is
    // enough to show it; the burst has its own switch and needs both.
    reveal->gameObject().SetActive(false);

    RectTransform* buttons = UiBuilder::Node(*box, "Buttons", {Anchor::StretchBottom, {0.0f, 150.0f}, {0.0f, inset}, {inset, 0.0f}});
    engine::StackStyle row = Theme::Stack(Gap::Medium);
    row.expandAlong = true;
    UiBuilder::Row(*buttons, row);
    // No press handlers are added here: each PopupReward::Show binds the buttons afresh and keeps
    // them hidden until its animation callback decides which to offer.
    popup->claimButton = UILocalizedText::Attach(UiBuilder::TextButton(*buttons, "GiftClaim",
                                                                       Theme::Button(Theme::Color::accent)), "base_Open");
    popup->claimByAdsButton = UILocalizedText::Attach(UiBuilder::TextButton(*buttons, "GiftClaimByVideo",
                                                                            Theme::Button(Theme::Color::second)), "base_WatchToOpen");
    popup->closeButton = UILocalizedText::Attach(UiBuilder::TextButton(*buttons, "GiftClose",
                                                                       Theme::Button(Theme::Color::quiet)), "base_Later");
    return popup;
}
