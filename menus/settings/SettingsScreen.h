#pragma once
#include "menus/settings/PopupSetting.h"

namespace engine {
class RectTransform;
}

// The settings popup over the main screen: the music and vibration switches,
// the graphics, audio-delay and drag-sensitivity sliders with their step
// buttons, and the language choice.
class SettingsScreen {
public:
    static PopupSetting* Build(engine::RectTransform& root);
};
