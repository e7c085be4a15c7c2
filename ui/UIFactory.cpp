#include "ui/UIFactory.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "ui/PopupMes.h"
#include "ui/UIAnimation.h"
#include "ui/UIArt.h"
#include "ui/UIManager.h"
#include "ui/UIToast.h"

namespace {

using engine::RectTransform;

RectTransform* Child(const char* name, RectTransform& parent) { return RectTransform::Create(name, &parent); }

engine::Image* Sliced(RectTransform& rect, std::shared_ptr<engine::Sprite> sprite, glm::vec4 color) {
    auto* image = rect.gameObject().AddComponent<engine::Image>();
    image->sprite = std::move(sprite);
    image->type = engine::Image::Type::Sliced;
    image->color = color;
    return image;
}

engine::Text* Label(RectTransform& rect, int size, engine::TextAnchor alignment, glm::vec4 color = UIArt::textColor) {
    auto* text = rect.gameObject().AddComponent<engine::Text>();
    text->fontSize = size;
    text->alignment = alignment;
    text->color = color;
    return text;
}

engine::Button* MakeButton(RectTransform& parent, const char* name, glm::vec4 color, engine::Text*& label) {
    RectTransform* rect = Child(name, parent);
    auto* element = rect->gameObject().AddComponent<engine::LayoutElement>();
    element->preferredHeight = 132.0f;
    element->flexibleWidth = 1.0f;
    auto* button = rect->gameObject().AddComponent<engine::Button>();
    button->targetGraphic = Sliced(*rect, UIArt::Button(), color);
    RectTransform* text = Child("Label", *rect);
    text->Stretch();
    label = Label(*text, 46, engine::TextAnchor::MiddleCenter);
    return button;
}

}  // namespace

UIManager* UIFactory::CreateRoot() {
    engine::GameObject* root = engine::GameObject::Create("UI");
    auto* rect = root->AddComponent<RectTransform>();
    auto* canvas = root->AddComponent<engine::Canvas>();
    // Portrait phones match the width; wider windows keep the whole height.
    canvas->matchWidthOrHeight = 0.5f;
    canvas->sortingOrder = 0;
    auto* manager = root->AddComponent<UIManager>();
    manager->uiContainer = rect;
    // The build version in the lower corner, as on the phone builds.
    RectTransform* version = Child("Version", *rect);
    version->anchorMin = version->anchorMax = version->pivot = glm::vec2(1.0f, 0.0f);
    version->sizeDelta = {600.0f, 48.0f};
    version->SetAnchoredPosition({-24.0f, 16.0f});
    engine::Text* versionText = Label(*version, 26, engine::TextAnchor::LowerRight, {1.0f, 1.0f, 1.0f, 0.55f});
    manager->versionBuildTexts.emplace_back(versionText);
    return manager;
}

UIToast* UIFactory::CreateToast(RectTransform& root) {
    RectTransform* main = Child("UIToast", root);
    main->Stretch();
    auto* toast = main->gameObject().AddComponent<UIToast>();
    toast->mainTransform = main;

    // Full-screen input blocker of loading toasts: drawn clear, stops presses.
    RectTransform* blocker = Child("DeActive", *main);
    blocker->Stretch();
    blocker->gameObject().AddComponent<engine::Image>()->color = {0.0f, 0.0f, 0.0f, 0.0f};
    toast->deActive = &blocker->gameObject();

    // Where the panel waits, above the top edge.
    RectTransform* start = Child("StartPos", *main);
    start->anchorMin = start->anchorMax = start->pivot = glm::vec2(0.5f, 1.0f);
    start->SetAnchoredPosition({0.0f, 320.0f});
    toast->contentStartPos = start;

    RectTransform* panel = Child("Content", *main);
    panel->anchorMin = panel->anchorMax = panel->pivot = glm::vec2(0.5f, 1.0f);
    panel->sizeDelta = {980.0f, 150.0f};
    panel->SetAnchoredPosition({0.0f, 0.0f});
    toast->contentTransform = panel;
    engine::Image* back = Sliced(*panel, UIArt::Panel(), UIArt::panelColor);
    toast->contents = panel->gameObject().AddComponent<engine::CanvasGroup>();
    auto* row = panel->gameObject().AddComponent<engine::HorizontalLayoutGroup>();
    row->padding = {40.0f, 40.0f, 96.0f, 24.0f};
    row->spacing = 28.0f;
    row->childAlignment = engine::TextAnchor::MiddleLeft;
    row->childForceExpandWidth = false;
    row->childForceExpandHeight = false;
    toast->horizontalLayout = row;
    auto* fitter = panel->gameObject().AddComponent<engine::ContentSizeFitter>();
    fitter->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    auto* close = panel->gameObject().AddComponent<engine::Button>();
    close->targetGraphic = back;
    toast->closeButton = close;

    RectTransform* icon = Child("Icon", *panel);
    auto* iconSize = icon->gameObject().AddComponent<engine::LayoutElement>();
    iconSize->preferredWidth = iconSize->preferredHeight = 72.0f;
    auto* iconImage = icon->gameObject().AddComponent<engine::Image>();
    iconImage->color = UIArt::secondColor;
    iconImage->preserveAspect = true;
    iconImage->raycastTarget = false;
    toast->iconImage = iconImage;
    toast->iconLoading = UIArt::Icon(UIArt::iconLoading);
    toast->iconNotification = UIArt::Icon(UIArt::iconInfo);
    toast->iconError = UIArt::Icon(UIArt::iconError);
    toast->iconUnlock = UIArt::Icon(UIArt::iconUnlock);
    toast->iconTip = UIArt::Icon(UIArt::iconTip);
    iconImage->sprite = toast->iconNotification;

    RectTransform* message = Child("Message", *panel);
    auto* messageSize = message->gameObject().AddComponent<engine::LayoutElement>();
    messageSize->preferredWidth = 800.0f;
    toast->message = Label(*message, 42, engine::TextAnchor::MiddleLeft);
    // The panel sits just under the top edge once it has slid in.
    panel->gameObject().SetActive(false);
    return toast;
}

PopupMes* UIFactory::CreateMessageBox(RectTransform& root) {
    RectTransform* rect = Child("PopupMes", root);
    rect->Stretch();
    // The dimmed backdrop fades in, then the box rises from the bottom.
    rect->gameObject().AddComponent<engine::Image>()->color = UIArt::dimColor;
    auto* anim = rect->gameObject().AddComponent<UIAnimation>();
    anim->navigation = UIAnimation::NavigationType::Popup;
    anim->animationIn = UIAnimation::Type::FadeIn;
    anim->animationOut = UIAnimation::Type::FadeOut;
    anim->timeAnimationIn = 0.15f;
    anim->timeAnimationOut = 0.2f;

    RectTransform* box = Child("Box", *rect);
    box->sizeDelta = {900.0f, 600.0f};
    auto* slide = box->gameObject().AddComponent<UIAnimation>();
    slide->animationIn = UIAnimation::Type::SlideIn;
    slide->animationOut = UIAnimation::Type::SlideOut;
    slide->startPos = slide->endPos = UIAnimation::MovePosition::BottomScreenEdge;
    slide->timeAnimationIn = 0.25f;
    slide->timeAnimationOut = 0.175f;
    Sliced(*box, UIArt::Panel(), UIArt::panelColor);
    auto* column = box->gameObject().AddComponent<engine::VerticalLayoutGroup>();
    column->padding = {56.0f, 56.0f, 56.0f, 56.0f};
    column->spacing = 36.0f;
    column->childForceExpandHeight = false;
    auto* fitter = box->gameObject().AddComponent<engine::ContentSizeFitter>();
    fitter->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;

    auto* mes = rect->gameObject().AddComponent<PopupMes>();
    mes->anim = anim;
    RectTransform* title = Child("Title", *box);
    mes->titleLabel = Label(*title, 60, engine::TextAnchor::MiddleCenter, UIArt::accentColor);
    RectTransform* message = Child("Message", *box);
    mes->messageLabel = Label(*message, 44, engine::TextAnchor::MiddleCenter);
    RectTransform* buttons = Child("Buttons", *box);
    auto* row = buttons->gameObject().AddComponent<engine::HorizontalLayoutGroup>();
    row->spacing = 36.0f;
    row->childForceExpandHeight = false;
    engine::Text* confirmLabel = nullptr;
    engine::Text* cancelLabel = nullptr;
    mes->confirmButton = MakeButton(*buttons, "Confirm", UIArt::accentColor, confirmLabel);
    mes->confirmButtonContent = confirmLabel;
    mes->cancelButton = MakeButton(*buttons, "Cancel", UIArt::secondColor * glm::vec4(0.7f, 0.7f, 0.7f, 1.0f), cancelLabel);
    mes->cancelButtonContent = cancelLabel;
    return mes;
}

UIManager* UIFactory::Build() {
    UIManager* manager = CreateRoot();
    RectTransform* root = RectTransform::Of(&manager->gameObject());
    CreateMessageBox(*root);
    CreateToast(*root);
    return manager;
}
