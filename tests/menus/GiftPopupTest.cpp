// The gift popup as the scene builds it: what a show writes, the opening
// sequence of an automatic claim, the manual buttons, and a missing popup.
#include "core/ItemData.h"
#include "menus/gift/PopupReward.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "tests/ui/UiTest.h"
#include "menus/gift/GiftScreen.h"
#include "ui/Theme.h"

namespace {

// Drives the gift popup through its static Show and Hide and then reads which scene objects are
// active and what they hold. Build puts the popup under the root from the base fixture and keeps
// the pointer, so a test that skips Build has only the static calls to use. Time moves by hand, in
// frames or seconds, which lets an expectation name an exact moment of the sequence.
class GiftPopupTest : public UiRootTest {
protected:
    void Build() {
        popup = GiftScreen::Build(*root);
        RunFrames(1);
    }
    bool Active(const engine::GameObject* object) const { return object->activeInHierarchy(); }
    bool Active(const engine::Component* component) const { return component->gameObject().activeInHierarchy(); }
    engine::Transform& Reward() { return popup->rewardTransform->transform(); }

    PopupReward* popup = nullptr;
};

TEST_F(GiftPopupTest, WithoutAPopupNothingOpensAndNothingIsClaimed) {
    bool claimed = false;
    // The claim is automatic, so no press is needed to fire the callback; the five seconds that
    // follow give it time to come if it were going to.
    PopupReward::Show(nullptr, [&claimed] { claimed = true; }, nullptr, "100 Diamonds", "", nullptr, nullptr, true);
    RunSeconds(5.0);
    EXPECT_FALSE(claimed);
    EXPECT_EQ(PopupReward::animStatus(), UIAnimStatus::IsHide);
    EXPECT_EQ(PopupReward::GiftTransform(), nullptr);
}

TEST_F(GiftPopupTest, TextsAndPicturesShowOnlyWhenGiven) {
    Build();
    PopupReward::Show(nullptr, nullptr, nullptr, "", "", nullptr, nullptr, false);
    RunFrames(2);
    EXPECT_FALSE(Active(popup->titleReward.Get()));
    EXPECT_FALSE(Active(popup->descriptionReward.Get()));
    EXPECT_FALSE(Active(popup->imageReward.Get()));
    EXPECT_FALSE(Active(popup->imageBox.Get()));
    // Closed before the second Show, which then has to switch on the same objects the empty texts
    // and null pictures left off.
    PopupReward::Hide();
    RunSeconds(0.5);
    const auto picture = Theme::IconSprite(Theme::Glyph::star);
    PopupReward::Show(nullptr, nullptr, nullptr, "A ball", "Shiny", picture, picture, false);
    RunFrames(2);
    EXPECT_EQ(popup->titleReward->text, "A ball");
    EXPECT_EQ(popup->descriptionReward->text, "Shiny");
    EXPECT_TRUE(Active(popup->titleReward.Get()));
    EXPECT_TRUE(Active(popup->imageBox.Get()));
    EXPECT_EQ(popup->imageReward->sprite, picture);
}

TEST_F(GiftPopupTest, AnAutomaticClaimShakesRevealsRisesAndCloses) {
    Build();
    int claims = 0;
    PopupReward::Show(nullptr, [&claims] { ++claims; }, nullptr, "Song", "", nullptr, nullptr, true, 0.65f);
    ASSERT_TRUE(RunUntil([this] { return Active(popup->rewardCanvas.Get()); }));
    EXPECT_EQ(claims, 1) << "at the start of the reveal";
    EXPECT_FALSE(Active(popup->giftCanvas.Get()));
    // The reveal begins at half the asked scale, 0.65 / 2 = 0.325. The wide tolerance allows for
    // growth already made in the frame where the wait notices the canvas.
    EXPECT_NEAR(Reward().localScale().x, 0.325f, 0.05f);
    RunSeconds(PopupReward::ButtonClaimSeconds + 0.05);
    EXPECT_FLOAT_EQ(Reward().localScale().x, 0.65f);
    EXPECT_FLOAT_EQ(Reward().localPosition().y, PopupReward::RiseHeight);
    // ButtonClaimSeconds + 0.05 has already passed since the reveal, so this wait ends about 0.15
    // s before ShowRewardSeconds is up.
    RunSeconds(PopupReward::ShowRewardSeconds - PopupReward::ButtonClaimSeconds - 0.2);
    EXPECT_NE(PopupReward::animStatus(), UIAnimStatus::IsHide) << "still showing the reward";
    ASSERT_TRUE(RunUntil([] { return PopupReward::animStatus() == UIAnimStatus::IsHide; }, 120));
    EXPECT_EQ(claims, 1);
}

TEST_F(GiftPopupTest, AManualClaimOffersTheButtonsItsCallerGave) {
    Build();
    int claims = 0;
    PopupReward::Show(nullptr, [&claims] { ++claims; }, nullptr, "Gift", "", nullptr, nullptr, false);
    ASSERT_TRUE(RunUntil([] { return PopupReward::animStatus() == UIAnimStatus::IsShow; }));
    EXPECT_TRUE(Active(popup->claimButton.Get()));
    EXPECT_FALSE(Active(popup->claimByAdsButton.Get()));
    EXPECT_FALSE(Active(popup->closeButton.Get()));
    popup->claimButton->Press();
    // Waited for, not read straight after the press, so the callback may come some frames later.
    ASSERT_TRUE(RunUntil([&claims] { return claims == 1; }));
    EXPECT_FALSE(Active(popup->claimButton.Get()));
}

}  // namespace
