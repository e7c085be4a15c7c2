#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/StaticInstance.h"
#include "ui/UIAnimStatus.h"

#include <string_view>

class UIAnimation;
class UILocalizedText;
class UISlider;
class UIToggle;
class UIVibrate;
namespace engine {
class Button;
class Text;
}  // namespace engine

// The settings popup of the main screen. Its controls keep their values
// under their own object names; the popup hands them to the managers that
// read them (music, graphics quality, vibration, drag input), so that a
// stored setting is in force from the start, before the popup is ever opened.
class PopupSetting : public engine::Component, public engine::StaticInstance<PopupSetting> {
public:
    // Object names: the preferences the controls keep and what a script taps.
    static constexpr std::string_view OpenName = "Setting";
    static constexpr std::string_view CloseName = "SettingClose";
    static constexpr std::string_view MusicName = "MusicToggle";
    static constexpr std::string_view VibrationName = "VibrationToggle";
    static constexpr std::string_view GraphicName = "GraphicSlider";
    static constexpr std::string_view LatencyName = "LatencySlider";
    static constexpr std::string_view DragName = "DragSlider";

    engine::Handle<UIAnimation> anim;
    engine::Handle<UIToggle> musicToggle;
    engine::Handle<UIVibrate> vibrationToggle;
    engine::Handle<UISlider> graphicSlider;
    engine::Handle<UILocalizedText> qualityStatus;
    // Raw value in milliseconds, scaled to seconds.
    engine::Handle<UISlider> latencySlider;
    // Raw value in percent of the fastest drag.
    engine::Handle<UISlider> dragSlider;
    engine::Handle<engine::Text> languageName;
    engine::Handle<engine::Button> closeButton;
    engine::Handle<engine::Button> languagePrevious;
    engine::Handle<engine::Button> languageNext;

    // Nothing without a popup.
    static void Show();
    static void Hide();
    // IsHide without a popup.
    static UIAnimStatus Status();

    // Moves a slider by step raw units, as a player's change.
    static void Step(UISlider* slider, float step);

    void Visit(engine::FieldVisitor& v) override;

protected:
    void OnCreated() override;
    void OnFirstFrame() override;
    void OnEnabled() override;

private:
    void LinkManagers();
    // The drag input is made after the screens.
    void LinkInput();
    void ShowLanguage();
    static bool PressBack();
};
