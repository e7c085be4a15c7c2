#include "ui/ToastScreen.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiBuilder.h"
#include "ui/Theme.h"
#include "ui/UIToast.h"

namespace {

using engine::Anchor;
using engine::RectTransform;
using engine::UiBuilder;
using Type = Theme::Type;
using Gap = Theme::Gap;

constexpr float Edge = 50.0f;
// Room for a phone's home bar under the row.
constexpr float HomeBar = 64.0f;

void BuildIcon(RectTransform& panel, UIToast& toast) {
    RectTransform* icon = UiBuilder::Item(panel, "Icon", {72.0f, 72.0f}, {0.0f, 0.0f});
    engine::Image* image = UiBuilder::Icon(*icon, {nullptr, Theme::Color::second});
    toast.iconImage = image;
    toast.iconLoading = Theme::IconSprite(Theme::Glyph::loading);
    toast.iconNotification = Theme::IconSprite(Theme::Glyph::info);
    toast.iconError = Theme::IconSprite(Theme::Glyph::error);
    toast.iconUnlock = Theme::IconSprite(Theme::Glyph::unlock);
    toast.iconTip = Theme::IconSprite(Theme::Glyph::tip);
    image->sprite = toast.iconNotification;
}

}  // namespace

UIToast* ToastScreen::Build(RectTransform& root) {
    RectTransform* main = UiBuilder::Node(root, "UIToast");
    auto* toast = main->gameObject().AddComponent<UIToast>();
    toast->mainTransform = main;

    // Drawn clear, it stops presses.
    RectTransform* blocker = UiBuilder::Node(*main, "DeActive");
    UiBuilder::Panel(*blocker, Theme::Plain(Theme::Color::clear, true));
    toast->deActive = &blocker->gameObject();

    // Where the panel waits, under the bottom edge: it rises from there and
    // never covers the headers and wallets at the top whose news it brings.
    toast->contentStartPos = UiBuilder::Node(*main, "StartPos", {Anchor::Bottom, {100.0f, 100.0f}, {0.0f, -320.0f}});

    RectTransform* panel = UiBuilder::Node(*main, "Content", {Anchor::StretchBottom, {0.0f, 150.0f}, {}, {Edge, 0.0f}});
    toast->contentTransform = panel;
    engine::Image* back = UiBuilder::Panel(*panel, Theme::Panel());
    toast->contents = panel->gameObject().AddComponent<engine::CanvasGroup>();
    engine::StackStyle row = Theme::Stack(Gap::Small, Gap::Medium, engine::TextAnchor::MiddleLeft);
    row.padding.top = Theme::Space(Gap::Small);
    row.padding.bottom = HomeBar;
    row.expandAcross = false;
    toast->horizontalLayout = UiBuilder::Row(*panel, row);
    UiBuilder::FitHeight(*panel);
    auto* close = panel->gameObject().AddComponent<engine::Button>();
    close->targetGraphic = back;
    toast->closeButton = close;

    BuildIcon(*panel, *toast);
    // Whatever the row leaves; the text wraps there.
    RectTransform* message = UiBuilder::Item(*panel, "Message", {0.0f, engine::FromContent}, {1.0f, engine::FromContent});
    toast->message = UiBuilder::Label(*message, Theme::Text(Type::Body, Theme::Color::text, engine::TextAnchor::MiddleLeft));
    // Hidden until a message slides it in over the bottom edge.
    panel->gameObject().SetActive(false);
    return toast;
}
