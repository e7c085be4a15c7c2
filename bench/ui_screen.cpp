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
#include "platform/ui/UiBuilder.h"
#include "ui/Theme.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using engine::RectTransform;

// 4 elements a row: panel, icon, label, button (with its label).
void BuildScreen(int rows) {
    using engine::UiBuilder;
    engine::GameObject* object = engine::GameObject::Create("Canvas");
    RectTransform* root = object->AddComponent<RectTransform>();
    object->AddComponent<engine::Canvas>();
    RectTransform* view = UiBuilder::Node(*root, "View");
    view->gameObject().AddComponent<engine::Mask>();
    UiBuilder::Panel(*view, Theme::Plain(Theme::Color::backdrop, true));
    auto* scroll = view->gameObject().AddComponent<engine::ScrollRect>();
    RectTransform* content = UiBuilder::Node(*view, "Content", {engine::Anchor::StretchTop});
    scroll->content = content;
    UiBuilder::Column(*content, Theme::Stack(Theme::Gap::Tight, Theme::Gap::Small));
    UiBuilder::FitHeight(*content);
    const engine::PanelStyle panel = Theme::Panel();
    const engine::IconStyle icon = Theme::Icon(Theme::Glyph::info, Theme::Type::Title);
    const engine::TextStyle text = Theme::Text(Theme::Type::Body, Theme::Color::text, engine::TextAnchor::MiddleLeft);
    engine::ButtonStyle button = Theme::Button(Theme::Color::accent);
    engine::StackStyle line = Theme::Stack(Theme::Gap::Small, Theme::Gap::Small, engine::TextAnchor::MiddleLeft);
    for (int i = 0; i < rows; ++i) {
        RectTransform* row = UiBuilder::Node(*content, "Row");
        UiBuilder::Ask(*row, {-1, 140});
        UiBuilder::Panel(*row, panel);
        UiBuilder::Row(*row, line);
        UiBuilder::Icon(*UiBuilder::Item(*row, "Icon", {96, -1}), icon);
        UiBuilder::Label(*UiBuilder::Item(*row, "Label", {-1, -1}, {1, -1}), text, "Song number " + std::to_string(i) + " - a tune");
        RectTransform* play = UiBuilder::TextButton(*row, "Play", button, "Play").button->gameObject().GetComponent<RectTransform>();
        UiBuilder::Ask(*play, {220, -1}, {0, -1});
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
    using engine::Anchor;
    using engine::UiBuilder;
    engine::GameObject* object = engine::GameObject::Create("Canvas");
    RectTransform* root = object->AddComponent<RectTransform>();
    object->AddComponent<engine::Canvas>();
    for (int i = 0; i < rows; ++i) {
        RectTransform* row = UiBuilder::Node(*root, "Row", {Anchor::Centre, {1000, 30}});
        const float at = 1.0f - (static_cast<float>(i) + 0.5f) / static_cast<float>(rows);
        row->SetAnchors({0.5f, at}, {0.5f, at});
        UiBuilder::Panel(*row, Theme::Plain(Theme::Color::panel));
        UiBuilder::Node(*row, "Icon", {Anchor::Left, {100, 100}, {40, 0}});
        UiBuilder::Label(*UiBuilder::Node(*row, "Label"), Theme::Text(Theme::Type::Body), "Row " + std::to_string(i));
    }
    RectTransform* bar = UiBuilder::Node(*root, "Bar", {Anchor::Centre, {760, 30}});
    return UiBuilder::Node(*bar, "Fill");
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
