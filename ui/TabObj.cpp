/*
 * Places a tab page within its strip and passes its button's click on as OnSelected, with the page
 * as argument.
 */
#include "ui/TabObj.h"

void TabObj::OnCreated() {
    if (!layoutRect) layoutRect = engine::RectTransform::Of(&gameObject());
    if (engine::Button* press = button.Get()) press->onClick.Add(*this, [this] { OnSelected.Invoke(this); });
}

float TabObj::width() const {
    const engine::RectTransform* rect = layoutRect.Get();
    return rect ? rect->size().x : 0.0f;
}

TabObj* TabObj::UpdatePosition(int newIndex, const std::string&, float center, float padding) {
    index = newIndex;
    const float w = width();
    // With width 100, padding 10 and center 0, index 2 gives -(50 + 0 + 220) = -270.
    position = -(w / 2.0f + center + (w + padding) * static_cast<float>(newIndex));
    return this;
}

void TabObj::OutOfSceen(float delta) {
    if (!OnOutOfScreen.empty()) OnOutOfScreen.Invoke(delta);
}
