/*
 * Builds the message box's objects and hands its labels, buttons and fade to a PopupMes on the
 * backdrop object. Two animations are involved: the backdrop's fade, which PopupMes shows, hides
 * and asks for its status, and the box's slide, which no field refers to. The texts stay open here
 * because PopupMes writes them for each request.
 */
#include "ui/MessageBoxScreen.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiBuilder.h"
#include "ui/PopupMes.h"
#include "ui/Theme.h"
#include "ui/UIAnimation.h"

namespace {

using engine::Anchor;
using engine::RectTransform;
using engine::UiBuilder;
using Type = Theme::Type;
using Gap = Theme::Gap;

// Both directions use the bottom edge, so the box leaves the way it came, in 0.175 instead of
// 0.25.
UIAnimation* RiseFromBottom(RectTransform& box) {
    auto* slide = box.gameObject().AddComponent<UIAnimation>();
    slide->animationIn = UIAnimation::Type::SlideIn;
    slide->animationOut = UIAnimation::Type::SlideOut;
    slide->startPos = slide->endPos = UIAnimation::MovePosition::BottomScreenEdge;
    slide->timeAnimationIn = 0.25f;
    slide->timeAnimationOut = 0.175f;
    return slide;
}

}  // namespace

PopupMes* MessageBoxScreen::Build(RectTransform& root) {
    RectTransform* rect = UiBuilder::Node(root, "PopupMes");
    // The dimmed backdrop fades in and stops presses, then the box rises.
    UiBuilder::Panel(*rect, Theme::Plain(Theme::Color::dim, true));
    auto* anim = UIAnimation::AddPopupFade(rect->gameObject(), 0.15f, 0.2f);

    RectTransform* box = UiBuilder::Node(*rect, "Box", {Anchor::Centre, {900.0f, 600.0f}});
    RiseFromBottom(*box);
    UiBuilder::Panel(*box, Theme::Panel());
    UiBuilder::Column(*box, Theme::Stack(Gap::Medium, Gap::Large));
    // The height of 600 above is only a start; from here the box follows its content.
    UiBuilder::FitHeight(*box);

    auto* mes = rect->gameObject().AddComponent<PopupMes>();
    mes->anim = anim;
    mes->titleLabel = UiBuilder::Label(*UiBuilder::Node(*box, "Title"), Theme::Text(Type::Heading, Theme::Color::accent));
    mes->messageLabel = UiBuilder::Label(*UiBuilder::Node(*box, "Message"), Theme::Text(Type::Body));
    RectTransform* buttons = UiBuilder::Node(*box, "Buttons");
    engine::StackStyle row = Theme::Stack(Gap::Medium);
    row.expandAlong = true;
    row.expandAcross = false;
    UiBuilder::Row(*buttons, row);
    const UiBuilder::LabelledButton confirm = UiBuilder::TextButton(*buttons, "Confirm", Theme::Button(Theme::Color::accent));
    mes->confirmButton = confirm.button;
    mes->confirmButtonContent = confirm.label;
    // Cancel is built every time; PopupMes switches its object off for a request whose cancel
    // label is empty.
    const UiBuilder::LabelledButton cancel = UiBuilder::TextButton(*buttons, "Cancel", Theme::Button(Theme::Color::quiet));
    mes->cancelButton = cancel.button;
    mes->cancelButtonContent = cancel.label;
    return mes;
}
