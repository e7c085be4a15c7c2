/*
 * Finds the text, image and gradient on its own object where none were wired, then registers text
 * and image with UIAccentColorManager, which paints them.
 */
#include "ui/UIAccentColor.h"

#include "platform/engine/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/UIAccentColorManager.h"

// A mark paints a text, an image or both, with or without a gradient.
void UIAccentColor::Visit(engine::FieldVisitor& v) {
    using Need = engine::FieldVisitor::Need;
    v("text", text, Need::Optional), v("image", image, Need::Optional), v("gradient", gradient, Need::Optional);
}

void UIAccentColor::OnCreated() {
    if (!text) text = gameObject().GetComponent<engine::Text>();
    if (!image) image = gameObject().GetComponent<engine::Image>();
    if (!gradient) gradient = gameObject().GetComponent<UIGradient>();
}

// An element the object lacks arrives as null, which Add ignores. The gradient goes with the image
// only.
void UIAccentColor::OnFirstFrame() {
    UIAccentColorManager::Add(text.Get(), alpha);
    UIAccentColorManager::Add(image.Get(), alpha, gradient.Get());
}
