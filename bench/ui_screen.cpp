// Laying out and building the draw list of a 200-element screen (a scroll
// list of 50 rows, each a panel, an icon, a label and a button) per frame,
// the per-frame check of a settled screen placed by anchors alone, and the
// GL draw calls the desktop pass makes for it. With a window (Xvfb or
// SDL's offscreen driver) the list is also drawn and the real calls counted.
#include "platform/desktop/DesktopBackend.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Paths.h"
#include "platform/engine/StaticReset.h"
#include "platform/input/Screen.h"
#include "platform/render/UiBatch.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "ui/UIArt.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using engine::RectTransform;

// 4 elements a row: panel, icon, label, button (with its label).
void BuildScreen(int rows) {
    engine::GameObject* object = engine::GameObject::Create("Canvas");
    RectTransform* root = object->AddComponent<RectTransform>();
    object->AddComponent<engine::Canvas>();
    RectTransform* view = RectTransform::Create("View", root);
    view->Stretch();
    view->gameObject().AddComponent<engine::Mask>();
    view->gameObject().AddComponent<engine::Image>()->color = {0.05f, 0.05f, 0.1f, 1.0f};
    auto* scroll = view->gameObject().AddComponent<engine::ScrollRect>();
    RectTransform* content = RectTransform::Create("Content", view);
    content->SetAnchorMin({0, 1});
    content->SetAnchorMax({1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, 0});
    scroll->content = content;
    auto* column = content->gameObject().AddComponent<engine::VerticalLayoutGroup>();
    column->spacing = 12;
    column->padding = {24, 24, 24, 24};
    column->childForceExpandHeight = false;
    content->gameObject().AddComponent<engine::ContentSizeFitter>()->verticalFit =
        engine::ContentSizeFitter::FitMode::PreferredSize;
    const auto panel = UIArt::Panel();
    const auto button = UIArt::Button();
    const auto icon = UIArt::Icon(UIArt::iconInfo);
    for (int i = 0; i < rows; ++i) {
        RectTransform* row = RectTransform::Create("Row", content);
        row->gameObject().AddComponent<engine::LayoutElement>()->preferredHeight = 140;
        auto* back = row->gameObject().AddComponent<engine::Image>();
        back->sprite = panel;
        back->type = engine::Image::Type::Sliced;
        back->color = UIArt::panelColor;
        auto* line = row->gameObject().AddComponent<engine::HorizontalLayoutGroup>();
        line->padding = {24, 24, 20, 20};
        line->spacing = 24;
        line->childForceExpandWidth = false;
        RectTransform* iconRect = RectTransform::Create("Icon", row);
        iconRect->gameObject().AddComponent<engine::LayoutElement>()->preferredWidth = 96;
        iconRect->gameObject().AddComponent<engine::Image>()->sprite = icon;
        RectTransform* labelRect = RectTransform::Create("Label", row);
        labelRect->gameObject().AddComponent<engine::LayoutElement>()->flexibleWidth = 1;
        auto* label = labelRect->gameObject().AddComponent<engine::Text>();
        label->text = "Song number " + std::to_string(i) + " - a tune";
        label->fontSize = 40;
        label->alignment = engine::TextAnchor::MiddleLeft;
        RectTransform* buttonRect = RectTransform::Create("Play", row);
        buttonRect->gameObject().AddComponent<engine::LayoutElement>()->preferredWidth = 220;
        auto* play = buttonRect->gameObject().AddComponent<engine::Image>();
        play->sprite = button;
        play->type = engine::Image::Type::Sliced;
        play->color = UIArt::accentColor;
        buttonRect->gameObject().AddComponent<engine::Button>()->targetGraphic = play;
        RectTransform* playLabel = RectTransform::Create("Label", buttonRect);
        playLabel->Stretch();
        auto* text = playLabel->gameObject().AddComponent<engine::Text>();
        text->text = "Play";
        text->fontSize = 40;
        text->alignment = engine::TextAnchor::MiddleCenter;
    }
}

void Prepare() {
    engine::StaticReset::ResetAll();
    engine::Screen::SetSize(1080, 1920);
    engine::Paths::SetResourcesPath(GAME_RESOURCES_DIR);
}

// A screen placed by anchors alone, like the in-game overlay: 50 rows of a
// panel, an icon and a label, and a bar whose fill follows a value.
engine::RectTransform* BuildPlainScreen(int rows) {
    engine::GameObject* object = engine::GameObject::Create("Canvas");
    RectTransform* root = object->AddComponent<RectTransform>();
    object->AddComponent<engine::Canvas>();
    for (int i = 0; i < rows; ++i) {
        RectTransform* row = RectTransform::Create("Row", root);
        row->SetAnchorMin({0.5f, 1.0f - (i + 0.5f) / static_cast<float>(rows)});
        row->SetAnchorMax({0.5f, 1.0f - (i + 0.5f) / static_cast<float>(rows)});
        row->SetSizeDelta({1000, 30});
        row->gameObject().AddComponent<engine::Image>()->color = UIArt::panelColor;
        RectTransform* icon = RectTransform::Create("Icon", row);
        icon->SetAnchorMin({0.0f, 0.5f});
        icon->SetAnchorMax({0.0f, 0.5f});
        icon->SetAnchoredPosition({40, 0});
        RectTransform* label = RectTransform::Create("Label", row);
        label->Stretch();
        label->gameObject().AddComponent<engine::Text>()->text = "Row " + std::to_string(i);
    }
    RectTransform* bar = RectTransform::Create("Bar", root);
    bar->SetSizeDelta({760, 30});
    RectTransform* fill = RectTransform::Create("Fill", bar);
    fill->Stretch();
    return fill;
}

// The per-frame layout of a settled screen: every frame only finds that
// nothing it reads has changed, or (with 1) that the bar's fill moved.
void SettledLayout150(benchmark::State& state) {
    Prepare();
    RectTransform* fill = BuildPlainScreen(50);
    const bool moving = state.range(0) != 0;
    std::vector<engine::Canvas*> roots;
    engine::Canvas::RootCanvases(roots);
    for (engine::Canvas* canvas : roots) canvas->UpdateLayout();
    float value = 0.0f;
    for (auto _ : state) {
        if (moving) {
            value = value >= 1.0f ? 0.0f : value + 0.01f;
            fill->SetAnchorMax({value, 1.0f});
        }
        for (engine::Canvas* canvas : roots) canvas->UpdateLayout();
    }
    benchmark::DoNotOptimize(fill->transform().localPosition());
    engine::StaticReset::ResetAll();
}
BENCHMARK(SettledLayout150)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void LayoutAndDrawList200(benchmark::State& state) {
    Prepare();
    BuildScreen(50);
    engine::UiSystem::Build();  // glyphs into the atlas once
    for (auto _ : state) benchmark::DoNotOptimize(engine::UiSystem::Build().quadCount());
    const engine::UiDrawList& list = engine::UiSystem::Build();
    state.counters["quads"] = list.quadCount();
    // The desktop pass makes one GL draw call per batch.
    state.counters["gl_draw_calls"] = static_cast<double>(list.batches().size());
    engine::StaticReset::ResetAll();
}
BENCHMARK(LayoutAndDrawList200)->Unit(benchmark::kMicrosecond);

void DrawnFrame200(benchmark::State& state) {
    Prepare();
    if (std::getenv("DISPLAY") == nullptr) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    auto backend = std::make_unique<engine::DesktopBackend>();
    if (!backend->Init()) {
        state.SkipWithError("no window for GL drawing");
        return;
    }
    engine::Application& app = engine::Application::Instance();
    app.SetBackend(std::move(backend));
    BuildScreen(50);
    app.RunFrame();
    for (auto _ : state) benchmark::DoNotOptimize(app.RunFrame());
    state.counters["gl_draw_calls"] = engine::UiSystem::lastDrawCalls();
    app.Reset();
    engine::StaticReset::ResetAll();
}
BENCHMARK(DrawnFrame200)->Unit(benchmark::kMillisecond);

}  // namespace
