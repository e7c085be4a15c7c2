/*
 * Builds the splash as one panel under the given root, holding a title column and a status line at
 * the foot. The fade sits on the panel's own object, so it belongs to the whole splash and not to
 * one part. Build hands that fade to GameUIManager together with the status label, then returns
 * the same fade to its caller.
 */
#include "ui/SplashScreen.h"

#include "core/GameUIManager.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/UiBuilder.h"
#include "ui/Theme.h"
#include "ui/UIAnimation.h"
#include "ui/UILocalizedText.h"

namespace {

using engine::Anchor;
using engine::RectTransform;
using engine::UiBuilder;
using Type = Theme::Type;
using Gap = Theme::Gap;

// The mark and the name, a little above the middle.
void BuildTitle(RectTransform& screenRect) {
    // The three rows ask for 260 + 200 + 90 = 550 of the 640 height, which leaves 90 for the two
    // gaps between them.
    RectTransform* column =
        UiBuilder::Node(screenRect, "Title", {Anchor::StretchMiddle, {0.0f, 640.0f}, {0.0f, 160.0f}, {0.0f, 0.0f}});
    UiBuilder::Column(*column, Theme::Stack(Gap::Large));
    RectTransform* mark = UiBuilder::Item(*column, "Mark", {engine::FromContent, 260.0f}, {1.0f, engine::FromContent});
    UiBuilder::Icon(*mark, Theme::Icon(Theme::Glyph::play, Type::Hero, Theme::Color::accent));
    RectTransform* name = UiBuilder::Item(*column, "Name", {engine::FromContent, 200.0f}, {1.0f, engine::FromContent});
    UiBuilder::Label(*name, Theme::Text(Type::Hero, Theme::Color::text), "VELORA");
    RectTransform* line = UiBuilder::Item(*column, "Tagline", {engine::FromContent, 90.0f}, {1.0f, engine::FromContent});
    UILocalizedText::Attach(*UiBuilder::Label(*line, Theme::Text(Type::Body, Theme::Color::second)), "base_Tagline");
}

// The label starts without text and is returned so that Build can pass it on.
engine::Text* BuildStatus(RectTransform& screenRect) {
    const float margin = Theme::Space(Gap::Wide);
    RectTransform* foot =
        UiBuilder::Node(screenRect, "Status", {Anchor::StretchBottom, {0.0f, 90.0f}, {0.0f, 160.0f}, {margin, 0.0f}});
    return UiBuilder::Label(*foot, Theme::Text(Type::Body, Theme::Color::textMuted));
}

}  // namespace

UIAnimation* SplashScreen::Build(RectTransform& root) {
    RectTransform* rect = UiBuilder::Node(root, "Splash");
    UiBuilder::Panel(*rect, Theme::Plain(Theme::Color::backdrop, true));
    UIAnimation* anim = UIAnimation::AddFade(rect->gameObject());
    anim->timeAnimationOut = 0.3f;
    BuildTitle(*rect);
    GameUIManager::SetSplash(anim, BuildStatus(*rect));
    return anim;
}
