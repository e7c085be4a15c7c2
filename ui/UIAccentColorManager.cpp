/*
 * Holds the lists of accented texts and images and repaints them when the accent colour or
 * gradient changes. Add stores an element and paints it at once, with or without a manager; the
 * setters store a new value on the manager and run UpdateColor, which sends both lists through
 * Paint. An all-zero colour serves as the mark for "none given" throughout, so it can't be used as
 * an accent.
 */
#include "ui/UIAccentColorManager.h"

#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/ColorExtend.h"

#include <algorithm>

namespace {
// The lists are static and outlive any manager, so their clearing is registered here, during
// static initialisation.
const engine::StaticReset::Entry resetStatics{&UIAccentColorManager::ResetStatics};

// Exact test on all four channels: opaque black (0, 0, 0, 1) is not all zero and counts as a real
// colour.
bool AllZero(const glm::vec4& color) { return color == glm::vec4(0.0f); }
}  // namespace

SetColor::SetColor(engine::Image* image, int alpha, UIGradient* gradient)
    : image(image), alpha(alpha), gradient(gradient) {}
SetColor::SetColor(engine::Text* text, int alpha, UIGradient* gradient) : text(text), alpha(alpha), gradient(gradient) {}

void UIAccentColorManager::ResetStatics() {
    images.clear();
    texts.clear();
}

void UIAccentColorManager::OnCreated() {
    SetInstance(this);
}

// Zero keeps the stored accent. The repaint reaches elements that were added before this manager
// existed and so were painted in the defaults.
void UIAccentColorManager::OnFirstFrame() { UpdateColor(glm::vec4(0.0f)); }

glm::vec4 UIAccentColorManager::AccentColor() {
    const UIAccentColorManager* manager = instance();
    return manager && !AllZero(manager->accentColor) ? manager->accentColor : defaultAccent;
}

void UIAccentColorManager::SetAccentColor(const glm::vec4& color) {
    UIAccentColorManager* manager = instance();
    // Compared with the accent in effect, not with the field: while the field is all zero, setting
    // the default colour changes nothing.
    if (manager == nullptr || AllZero(color) || color == AccentColor()) return;
    manager->accentColor = color;
    UpdateColor(color);
}

ColorGradient UIAccentColorManager::AccentGradient() {
    const UIAccentColorManager* manager = instance();
    return manager && !manager->accentGradient.keys.empty() ? manager->accentGradient : ColorGradient::Default();
}

void UIAccentColorManager::SetAccentGradient(const ColorGradient& gradient) {
    UIAccentColorManager* manager = instance();
    if (manager == nullptr || gradient.keys.empty() || gradient == manager->accentGradient) return;
    manager->accentGradient = gradient;
    // The colour stays as it is; the call is made for its repaint.
    UpdateColor(glm::vec4(0.0f));
}

void UIAccentColorManager::Paint(const SetColor& element) {
    engine::Graphic* graphic = element.image ? static_cast<engine::Graphic*>(element.image.Get())
                                             : static_cast<engine::Graphic*>(element.text.Get());
    if (graphic == nullptr) return;
    // With a gradient the graphic itself turns white and the element's alpha is not used; it
    // counts only in the plain branch.
    if (UIGradient* gradient = element.gradient.Get()) {
        graphic->color = glm::vec4(1.0f);
        gradient->effectGradient = AccentGradient();
    } else {
        graphic->color = ColorExtend::SetAlpha(AccentColor(), element.alpha);
    }
}

void UIAccentColorManager::Add(engine::Text* text, int alpha, UIGradient* gradient) {
    if (text == nullptr) return;
    // A second Add of the same text is dropped whole, so the alpha and gradient of the first one
    // stay.
    if (std::any_of(texts.begin(), texts.end(), [text](const SetColor& s) { return s.text.Get() == text; })) return;
    texts.emplace_back(text, alpha, gradient);
    Paint(texts.back());
}

void UIAccentColorManager::Add(engine::Image* image, int alpha, UIGradient* gradient) {
    if (image == nullptr) return;
    if (std::any_of(images.begin(), images.end(), [image](const SetColor& s) { return s.image.Get() == image; })) return;
    images.emplace_back(image, alpha, gradient);
    Paint(images.back());
}

void UIAccentColorManager::UpdateColor(const glm::vec4& color) {
    engine::Log::InfoF("UIAccentColorManager", "UpdateColor - images: {}- texts: {}", images.size(), texts.size());
    if (UIAccentColorManager* manager = instance(); manager && !AllZero(color)) manager->accentColor = color;
    for (const SetColor& element : images) Paint(element);
    for (const SetColor& element : texts) Paint(element);
}

std::string UIAccentColorManager::AccentToString(const std::string& str, int alpha) {
    return "<color=#" + ColorExtend::ConverterColor(AccentColor(), alpha) + ">" + str + "</color>";
}
