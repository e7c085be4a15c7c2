#include "ui/DeveloperPanel.h"

#include "menus/PopupNewRate.h"
#include "menus/PopupRate.h"

#include "devtools/DebugMode.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBuilder.h"
#include "services/AppServicesHelper.h"
#include "ui/Theme.h"
#include "ui/UILocalizedText.h"
#include "ui/UIManager.h"
#include "ui/UIToggle.h"

namespace {

using engine::Anchor;
using engine::RectTransform;
using engine::UiBuilder;
using Type = Theme::Type;
using Gap = Theme::Gap;

// The version text stops no press itself: a clear rectangle over its own
// takes the taps.
engine::Button* TapsOnVersion(RectTransform& root) {
    const UIManager* manager = root.gameObject().GetComponent<UIManager>();
    engine::Text* version = nullptr;
    if (manager != nullptr && !manager->versionBuildTexts.empty()) version = manager->versionBuildTexts.front().Get();
    if (version == nullptr) {
        engine::Log::Warning("DeveloperPanel", "No version label to tap: developer mode opens only from its flag");
        return nullptr;
    }
    RectTransform* area = UiBuilder::Node(*RectTransform::Of(&version->gameObject()), "ShowDebugMode");
    area->transform().SetAsFirstSibling();
    auto* taps = area->gameObject().AddComponent<engine::Button>();
    taps->targetGraphic = UiBuilder::Panel(*area, Theme::Plain(Theme::Color::clear, true));
    return taps;
}

engine::Button* LocalButton(RectTransform& row, const char* name, const char* key, glm::vec4 color) {
    const UiBuilder::LabelledButton made = UiBuilder::TextButton(row, name, Theme::Button(color));
    made.label->gameObject().AddComponent<UILocalizedText>()->SetKey(key);
    return made.button;
}

// The buttons in two rows along the top, the log under them.
RectTransform* BuildPanel(RectTransform& root, DebugMode& mode) {
    RectTransform* panel = UiBuilder::Node(
        root, "DebugPanel", {Anchor::StretchBottom, {0.0f, 760.0f}, {0.0f, 90.0f}, {Theme::Space(Gap::Tight), 0.0f}});
    UiBuilder::Panel(*panel, Theme::Panel(Theme::Color::shade, false));
    UiBuilder::Column(*panel, Theme::Stack(Gap::Small, Gap::Medium));
    // Rows of at most three: six labels in one row break mid-word on a phone.
    const float buttonHeight = Theme::Button(Theme::Color::second).height;
    const auto buttonRow = [&](const char* name) {
        RectTransform* buttons = UiBuilder::Item(*panel, name, {-1.0f, buttonHeight}, {-1.0f, 0.0f});
        engine::StackStyle row = Theme::Stack(Gap::Small);
        row.expandAlong = true;
        row.expandAcross = false;
        UiBuilder::Row(*buttons, row);
        return buttons;
    };
    RectTransform* buttons = buttonRow("Buttons");
    RectTransform* tools = buttonRow("ToolButtons");
    mode.sendDebugButton = LocalButton(*buttons, "SendLog", "base_SendLog", Theme::Color::second);
    engine::Button* autoPlay = LocalButton(*buttons, "AutoPlay", "base_AutoPlay", Theme::Color::accent);
    autoPlay->onClick.Add(mode, [] { DebugMode::SwitchAutoPlay(); });
    // The ad facade binds these when it starts.
    UiBuilder::TextButton(*tools, "TestInterstitial", Theme::Button(Theme::Color::quiet), "Interstitial");
    UiBuilder::TextButton(*tools, "TestVideoReward", Theme::Button(Theme::Color::quiet), "Video reward");
    // A developer's button: its label is not translated.
    const UiBuilder::LabelledButton screenshot = UiBuilder::TextButton(*buttons, "Screenshot", Theme::Button(Theme::Color::second));
    screenshot.label->text = "Screenshot";
    screenshot.button->onClick.Add(mode, [] {
        if (UIManager* manager = UIManager::instance()) manager->TakeScreenshotAndShare();
    });
    // A developer's report of the services and settings; not for players, so not translated.
    const UiBuilder::LabelledButton remote = UiBuilder::TextButton(*tools, "RemoteData", Theme::Button(Theme::Color::second));
    remote.label->text = "Remote data";
    remote.button->onClick.Add(mode, [] {
        if (const AppServicesHelper* services = AppServicesHelper::instance()) services->GetRemoteData();
    });
    // The rating prompts' test entries: no flow shows the star prompt.
    RectTransform* prompts = buttonRow("PromptButtons");
    const UiBuilder::LabelledButton rate = UiBuilder::TextButton(*prompts, "TestRate", Theme::Button(Theme::Color::quiet));
    rate.label->text = "Rate prompt";
    rate.button->onClick.Add(mode, [] { PopupNewRate::ForceShowToTest(); });
    const UiBuilder::LabelledButton stars = UiBuilder::TextButton(*prompts, "TestStarRate", Theme::Button(Theme::Color::quiet));
    stars.label->text = "Star prompt";
    stars.button->onClick.Add(mode, [] { PopupRate::ForceShowToTest(); });
    // Whatever the buttons leave: a long log runs on below, it never grows the panel.
    RectTransform* log = UiBuilder::Item(*panel, "Log", {-1.0f, 0.0f}, {-1.0f, 1.0f});
    mode.textLog = UiBuilder::Label(*log, Theme::Text(Type::Caption, Theme::Color::log, engine::TextAnchor::UpperLeft));
    return panel;
}

}  // namespace

DebugMode* DeveloperPanel::Build(RectTransform& root) {
    engine::GameObject* object = engine::GameObject::Create("DebugMode");
    auto* mode = object->AddComponent<DebugMode>();
    mode->debugModeToggle = engine::GameObject::Create("DebugModeToggle", &object->transform())->AddComponent<UIToggle>();
    mode->buttonDebugModeButton = TapsOnVersion(root);
    RectTransform* panel = BuildPanel(root, *mode);
    mode->debugGroup.emplace_back(&panel->gameObject());
    panel->gameObject().SetActive(DebugMode::isDebugMode);
    return mode;
}
