#include "ui/InterfaceRoot.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiBuilder.h"
#include "ui/Theme.h"
#include "ui/UIAccentColorManager.h"
#include "ui/UIManager.h"

using engine::Anchor;
using engine::UiBuilder;

UIManager* InterfaceRoot::Build() {
    engine::GameObject* root = engine::GameObject::Create("UI");
    auto* rect = root->AddComponent<engine::RectTransform>();
    auto* canvas = root->AddComponent<engine::Canvas>();
    // Portrait phones match the width; wider windows keep the whole height.
    canvas->matchWidthOrHeight = 0.5f;
    // A landscape window keeps room for the tallest popup.
    canvas->minimumHeight = MinimumHeight;
    canvas->sortingOrder = 0;
    auto* manager = root->AddComponent<UIManager>();
    manager->uiContainer = rect;
    // Paints every element marked with the accent, row clones included.
    root->AddComponent<UIAccentColorManager>()->accentGradient = UIGradient::Set(Theme::Color::accent, Theme::Color::stageAccent);
    // The build version in the strip above the menus' headers, clear of
    // their rows, which run to the bottom edge.
    const float margin = Theme::Space(Theme::Gap::Tight);
    engine::RectTransform* version =
        UiBuilder::Node(*rect, "Version", {Anchor::TopRight, {600.0f, 36.0f}, {-margin, -margin}});
    manager->versionBuildTexts.emplace_back(UiBuilder::Label(
        *version, Theme::Text(Theme::Type::Caption, Theme::Color::textFaint, engine::TextAnchor::UpperRight)));
    return manager;
}
