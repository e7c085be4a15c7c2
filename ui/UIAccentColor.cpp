#include "ui/UIAccentColor.h"

#include "platform/engine/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/UIAccentColorManager.h"

void UIAccentColor::Visit(engine::FieldVisitor& v) { v("text", text), v("image", image), v("gradient", gradient); }

void UIAccentColor::OnCreated() {
    if (!text) text = gameObject().GetComponent<engine::Text>();
    if (!image) image = gameObject().GetComponent<engine::Image>();
    if (!gradient) gradient = gameObject().GetComponent<UIGradient>();
}

void UIAccentColor::OnFirstFrame() {
    UIAccentColorManager::Add(text.Get(), alpha);
    UIAccentColorManager::Add(image.Get(), alpha, gradient.Get());
}
