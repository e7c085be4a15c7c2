#include "menus/settings/SettingsScreen.h"

#include "menus/settings/PopupSetting.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiBuilder.h"
#include "ui/Theme.h"
#include "ui/UIAnimation.h"
#include "ui/UILocalizedText.h"
#include "ui/UISlider.h"
#include "ui/UIToggle.h"

#include <string>
#include <string_view>

namespace {

using engine::Anchor;
using engine::RectTransform;
using engine::UiBuilder;
using Type = Theme::Type;
using Gap = Theme::Gap;

constexpr float BoxWidth = 940.0f;
constexpr float LineHeight = 110.0f;
constexpr float CaptionHeight = 70.0f;
constexpr float StepSide = 100.0f;
constexpr glm::vec2 SwitchSize{220.0f, 90.0f};

// One slider of the popup: its bounds and steps in raw units, and how its
// value reads.
struct SliderSpec {
    const char* name;
    const char* key;
    const char* less;
    const char* more;
    float min, max, start, step;
    float scale;
    const char* format;
    const char* unit;
};

// The graphics level is named by the quality manager's own label.
constexpr SliderSpec GraphicSpec{"GraphicSlider", "base_Graphics", "GraphicLess", "GraphicMore", 0, 3, 0, 1, 1, "", ""};
// Milliseconds on the control, seconds for the music.
constexpr SliderSpec LatencySpec{"LatencySlider", "base_Latency", "LatencyLess", "LatencyMore", 0, 400, 0, 5, 0.001f,
                                 "#0.000", " s"};
// Half of the fastest drag is the tuned default.
constexpr SliderSpec DragSpec{"DragSlider", "base_Sensitivity", "DragLess", "DragMore", 10, 100, 50, 5, 1, "#0", " %"};

engine::StackStyle LineStyle() {
    engine::StackStyle style = Theme::Stack(Gap::Small, Gap::None, engine::TextAnchor::MiddleLeft);
    style.expandAcross = false;
    return style;
}

RectTransform* Line(RectTransform& column, const std::string& name, float height) {
    RectTransform* line = UiBuilder::Item(column, name, {engine::FromContent, height}, {1.0f, engine::FromContent});
    UiBuilder::Row(*line, LineStyle());
    return line;
}

// A label showing the text of a localisation key.
UILocalizedText* Caption(RectTransform& line, const char* name, const char* key, float width, Type type,
                         glm::vec4 color, engine::TextAnchor alignment) {
    const glm::vec2 flexible = width < 0.0f ? glm::vec2(1.0f, engine::FromContent) : glm::vec2(0.0f, engine::FromContent);
    RectTransform* rect = UiBuilder::Item(line, name, {width, CaptionHeight}, flexible);
    UiBuilder::Label(*rect, Theme::Text(type, color, alignment));
    auto* text = rect->gameObject().AddComponent<UILocalizedText>();
    text->SetKey(key);
    return text;
}

// A square button of the line, named after what it does.
engine::Button* StepButton(RectTransform& line, std::string_view name, char32_t glyph) {
    engine::Button* button = UiBuilder::IconButton(line, name, {Anchor::Left, {StepSide, StepSide}},
                                                   Theme::RoundButton(glyph, Theme::Color::quiet));
    UiBuilder::Ask(*RectTransform::Of(&button->gameObject()), {StepSide, StepSide}, {0.0f, 0.0f});
    return button;
}

// A press anywhere on the line's height moves the knob; the track is thin.
UISlider* SliderControl(RectTransform& line, const SliderSpec& spec) {
    RectTransform* rect = UiBuilder::Item(line, spec.name, {engine::FromContent, LineHeight}, {1.0f, engine::FromContent});
    UiBuilder::Panel(*rect, Theme::Plain(Theme::Color::clear, true));
    // The knob's travel is inset by half the knob: at either end it stays
    // on its line, clear of the step buttons.
    constexpr float knobWidth = 56.0f;
    RectTransform* slide = UiBuilder::Node(*rect, "Slide", {Anchor::Stretch, {}, {}, {knobWidth / 2.0f, 0.0f}});
    RectTransform* track = UiBuilder::Node(*slide, "Track", {Anchor::StretchMiddle, {0.0f, 24.0f}});
    const engine::BarStyle bar = Theme::Bar(Theme::Color::accent);
    UiBuilder::Panel(*track, {bar.sprite, bar.back, false});
    RectTransform* fill = UiBuilder::Node(*track, "Fill");
    UiBuilder::Panel(*fill, {bar.sprite, bar.fill, false});
    // The slider moves its anchors to the value; centred on it.
    RectTransform* knob = UiBuilder::Node(*slide, "Knob", {Anchor::StretchLeft, {knobWidth, 0.0f}, {}, {0.0f, 18.0f}});
    knob->SetPivot({0.5f, 0.5f});
    UiBuilder::Panel(*knob, Theme::Panel(Theme::Color::text, false));
    auto* slider = rect->gameObject().AddComponent<engine::Slider>();
    slider->fillRect = fill;
    slider->handleRect = knob;
    slider->minValue = spec.min;
    slider->maxValue = spec.max;
    slider->wholeNumbers = true;
    slider->SetValueWithoutNotify(spec.start);
    // Takes the control made above, and the value stored under its name.
    auto* control = rect->gameObject().AddComponent<UISlider>();
    control->scaleValue = spec.scale;
    control->valueFormat = spec.format;
    control->valueName = spec.unit;
    control->toUpper = false;
    return control;
}

// The caption line with the value, then the slider between its step buttons.
UISlider* SliderBlock(RectTransform& column, const SliderSpec& spec, engine::Text*& value) {
    RectTransform* caption = Line(column, std::string(spec.name) + "Caption", CaptionHeight);
    Caption(*caption, "Name", spec.key, engine::FromContent, Type::Body, Theme::Color::text, engine::TextAnchor::MiddleLeft);
    RectTransform* shown = UiBuilder::Item(*caption, "Status", {260.0f, CaptionHeight}, {0.0f, engine::FromContent});
    value = UiBuilder::Label(*shown, Theme::Text(Type::Body, Theme::Color::second, engine::TextAnchor::MiddleRight));
    RectTransform* line = Line(column, std::string(spec.name) + "Line", LineHeight);
    engine::Button* less = StepButton(*line, spec.less, Theme::Glyph::remove);
    UISlider* slider = SliderControl(*line, spec);
    engine::Button* more = StepButton(*line, spec.more, Theme::Glyph::add);
    const engine::Handle<UISlider> target = slider;
    const float step = spec.step;
    less->onClick.Add(*slider, [target, step] { PopupSetting::Step(target.Get(), -step); });
    more->onClick.Add(*slider, [target, step] { PopupSetting::Step(target.Get(), step); });
    return slider;
}

// A switch whose "On" part shows while on, with its state named over it.
template <class ToggleType>
ToggleType* Switch(RectTransform& column, const char* name, const char* key, bool startOn) {
    RectTransform* line = Line(column, std::string(name) + "Line", LineHeight);
    Caption(*line, "Name", key, engine::FromContent, Type::Body, Theme::Color::text, engine::TextAnchor::MiddleLeft);
    RectTransform* rect = UiBuilder::Item(*line, name, SwitchSize, {0.0f, 0.0f});
    UiBuilder::Panel(*rect, Theme::Panel(Theme::Color::track, true));
    auto* toggle = rect->gameObject().AddComponent<engine::Toggle>();
    toggle->graphic = UiBuilder::Panel(*UiBuilder::Node(*rect, "On"), Theme::Panel(Theme::Color::accent, false));
    toggle->SetIsOnWithoutNotify(startOn);
    RectTransform* status = UiBuilder::Node(*rect, "Status");
    UiBuilder::Label(*status, Theme::Text(Type::Body));
    auto* label = status->gameObject().AddComponent<UILocalizedText>();
    // Takes the control made above, and the state stored under its name.
    auto* control = rect->gameObject().AddComponent<ToggleType>();
    control->status = label;
    return control;
}

void BuildHeader(RectTransform& column, PopupSetting& popup) {
    RectTransform* line = Line(column, "Header", LineHeight);
    Caption(*line, "Title", "base_Settings", engine::FromContent, Type::Heading, Theme::Color::accent,
            engine::TextAnchor::MiddleLeft);
    popup.closeButton = StepButton(*line, PopupSetting::CloseName, Theme::Glyph::close);
}

void BuildLanguage(RectTransform& column, PopupSetting& popup) {
    RectTransform* line = Line(column, "LanguageLine", LineHeight);
    Caption(*line, "Name", "base_Language", engine::FromContent, Type::Body, Theme::Color::text, engine::TextAnchor::MiddleLeft);
    popup.languagePrevious = StepButton(*line, "LanguagePrevious", Theme::Glyph::previous);
    RectTransform* name = UiBuilder::Item(*line, "Language", {300.0f, CaptionHeight}, {0.0f, engine::FromContent});
    popup.languageName = UiBuilder::Label(*name, Theme::Text(Type::Body, Theme::Color::second));
    popup.languageNext = StepButton(*line, "LanguageNext", Theme::Glyph::next);
}

void BuildControls(RectTransform& column, PopupSetting& popup) {
    popup.musicToggle = Switch<UIToggle>(column, PopupSetting::MusicName.data(), "base_Music", true);
    popup.vibrationToggle = Switch<UIVibrate>(column, PopupSetting::VibrationName.data(), "base_Vibration", false);
    engine::Text* graphicValue = nullptr;
    popup.graphicSlider = SliderBlock(column, GraphicSpec, graphicValue);
    popup.graphicSlider->autoUpdateStatus = false;
    popup.qualityStatus = graphicValue->gameObject().AddComponent<UILocalizedText>();
    engine::Text* latencyValue = nullptr;
    popup.latencySlider = SliderBlock(column, LatencySpec, latencyValue);
    popup.latencySlider->valueText = latencyValue;
    engine::Text* dragValue = nullptr;
    popup.dragSlider = SliderBlock(column, DragSpec, dragValue);
    popup.dragSlider->valueText = dragValue;
    BuildLanguage(column, popup);
}

}  // namespace

PopupSetting* SettingsScreen::Build(RectTransform& root) {
    RectTransform* rect = UiBuilder::Node(root, "PopupSetting");
    // Built asleep: every control and the popup wake together once wired,
    // the controls reading their stored values then.
    rect->gameObject().SetActive(false);
    UiBuilder::Panel(*rect, Theme::Plain(Theme::Color::dim, true));
    // First on its object, so it links the drag input before the hide at start.
    auto* popup = rect->gameObject().AddComponent<PopupSetting>();
    UIAnimation* anim = UIAnimation::AddFade(rect->gameObject());
    anim->navigation = UIAnimation::NavigationType::Popup;
    anim->timeAnimationIn = 0.2f;
    anim->timeAnimationOut = 0.175f;
    popup->anim = anim;

    RectTransform* box = UiBuilder::Node(*rect, "Box", {Anchor::Centre, {BoxWidth, 0.0f}});
    UiBuilder::Panel(*box, Theme::Panel());
    UiBuilder::Column(*box, Theme::Stack(Gap::Small, Gap::Large));
    UiBuilder::FitHeight(*box);
    BuildHeader(*box, *popup);
    BuildControls(*box, *popup);
    rect->gameObject().SetActive(true);
    return popup;
}
