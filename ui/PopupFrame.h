#pragma once
// The frame the rating and feedback popups share: a dimmed backdrop that
// fades in and a centred box with a column of content.
#include "platform/ui/UiStyle.h"

#include <string>
#include <string_view>

namespace engine {
class RectTransform;
}
class UIAnimation;

struct PopupFrame {
    engine::RectTransform* backdrop = nullptr;
    engine::RectTransform* column = nullptr;
    UIAnimation* anim = nullptr;

    static PopupFrame Make(engine::RectTransform& root, std::string_view name, const std::string& titleKey, float width);
    // A row of buttons at the bottom of the column.
    static engine::RectTransform* ButtonRow(engine::RectTransform& column);
};
