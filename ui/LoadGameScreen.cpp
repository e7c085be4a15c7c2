/*
 * Builds the loading screen's objects in code and wires them into the components that use them.
 * Build makes the root with its backdrop, fade and UILoadGame, then BuildProgress stores the
 * percent label, bar and status label in that component. The stage's name and description go to a
 * UIStageInfo on the same root object instead. BuildHint needs nothing from UILoadGame: it gives
 * the hint a fade of its own and hands that to a UITutorialHelper on the root.
 */
#include "ui/LoadGameScreen.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiBuilder.h"
#include "ui/Theme.h"
#include "ui/UIAnimation.h"
#include "ui/UILoadGame.h"
#include "ui/UILocalizedText.h"
#include "ui/UIStageInfo.h"
#include "ui/UITutorialHelper.h"

namespace {

using engine::Anchor;
using engine::RectTransform;
using engine::UiBuilder;
using Type = Theme::Type;
using Gap = Theme::Gap;

// The caller fixes the height; the width starts from the text and, with a weight of 1, may grow to
// the whole line.
engine::Text* Line(RectTransform& column, const char* name, Type type, glm::vec4 color, float height) {
    return UiBuilder::Label(*UiBuilder::Item(column, name, {engine::FromContent, height}, {1.0f, engine::FromContent}), Theme::Text(type, color));
}

// Name, description, percent, bar and status, top down about the middle.
void BuildProgress(RectTransform& screenRect, UILoadGame& screen) {
    const float margin = Theme::Space(Gap::Medium);
    RectTransform* column =
        UiBuilder::Node(screenRect, "Progress", {Anchor::StretchMiddle, {0.0f, 700.0f}, {0.0f, 100.0f}, {margin, 0.0f}});
    UiBuilder::Column(*column, Theme::Stack(Gap::Medium));
    auto* info = screenRect.gameObject().AddComponent<UIStageInfo>();
    info->stageName = Line(*column, "StageName", Type::Title, Theme::Color::accent, 120.0f);
    info->stageDescription = Line(*column, "StageDescription", Type::Body, Theme::Color::textMuted, 80.0f);
    screen.percentLabel = Line(*column, "Percent", Type::Hero, Theme::Color::text, 200.0f);
    // The bar asks for a width of 820 and has a weight of 0, so it claims no share of the spare
    // width as the texts do.
    RectTransform* bar = UiBuilder::Item(*column, "Bar", {820.0f, 44.0f}, {0.0f, engine::FromContent});
    screen.processSlider = UiBuilder::Bar(*bar, Theme::Bar(Theme::Color::accent));
    screen.statusLabel = Line(*column, "Status", Type::Body, Theme::Color::textMuted, 80.0f);
    // The bar keeps its width in the middle; the texts take the whole line.
    column->gameObject().GetComponent<engine::VerticalLayoutGroup>()->childForceExpandWidth = false;
}

// The new player's hint: how the ball is steered.
void BuildHint(RectTransform& screenRect) {
    const float margin = Theme::Space(Gap::Wide);
    RectTransform* hint =
        UiBuilder::Node(screenRect, "TutorialHelper", {Anchor::StretchBottom, {0.0f, 300.0f}, {0.0f, 260.0f}, {margin, 0.0f}});
    UiBuilder::Panel(*hint, Theme::Panel(Theme::Color::panel, false));
    UIAnimation* anim = UIAnimation::AddFade(hint->gameObject());
    // The hint must not fade along with the screen around it; UITutorialHelper receives this
    // animation below.
    anim->dontPlayWithParent = true;
    engine::StackStyle row = Theme::Stack(Gap::Large, Gap::Medium, engine::TextAnchor::MiddleLeft);
    row.expandAcross = false;
    UiBuilder::Row(*hint, row);
    RectTransform* hand = UiBuilder::Item(*hint, "Icon", {150.0f, 150.0f}, {0.0f, 0.0f});
    UiBuilder::Icon(*hand, Theme::Icon(Theme::Glyph::touch, Type::Hero, Theme::Color::second));
    // A width of 0 with a weight of 1 gives the text whatever the 150 wide icon and the row's
    // spacing leave.
    RectTransform* words = UiBuilder::Item(*hint, "Text", {0.0f, 240.0f}, {1.0f, engine::FromContent});
    UiBuilder::Label(*words, Theme::Text(Type::Body, Theme::Color::text, engine::TextAnchor::MiddleLeft));
    words->gameObject().AddComponent<UILocalizedText>()->SetKey("base_HowToPlay");
    screenRect.gameObject().AddComponent<UITutorialHelper>()->anim = anim;
}

}  // namespace

UILoadGame* LoadGameScreen::Build(RectTransform& root) {
    RectTransform* rect = UiBuilder::Node(root, "UILoadGame");
    UiBuilder::Panel(*rect, Theme::Plain(Theme::Color::backdrop));
    UIAnimation* anim = UIAnimation::AddFade(rect->gameObject());
    anim->timeAnimationIn = 0.2f;
    anim->timeAnimationOut = 0.3f;
    // The component has to exist before BuildProgress runs, which writes its labels and bar into
    // it.
    auto* screen = rect->gameObject().AddComponent<UILoadGame>();
    screen->anim = anim;
    BuildProgress(*rect, *screen);
    BuildHint(*rect);
    return screen;
}
