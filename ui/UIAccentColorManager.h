#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/StaticInstance.h"
#include "ui/Theme.h"
#include "ui/UIGradient.h"

#include <glm/vec4.hpp>

#include <string>
#include <vector>

namespace engine {
class Image;
class Text;
}  // namespace engine

// One element painted in the accent.
struct SetColor {
    engine::Handle<engine::Image> image;
    engine::Handle<engine::Text> text;
    int alpha = 255;
    engine::Handle<UIGradient> gradient;

    SetColor(engine::Image* image, int alpha, UIGradient* gradient);
    SetColor(engine::Text* text, int alpha, UIGradient* gradient);
};

// Keeps one accent colour and gradient for the whole interface and paints
// every registered text and image in them. The instance is the one made last.
class UIAccentColorManager : public engine::Component, public engine::StaticInstance<UIAccentColorManager> {
public:
    static constexpr glm::vec4 defaultAccent = Theme::Color::stageAccent;

    glm::vec4 accentColor = defaultAccent;
    ColorGradient accentGradient = ColorGradient::Default();

    static inline std::vector<SetColor> images;
    static inline std::vector<SetColor> texts;
    // The default while there is no manager or its colour is all zero.
    static glm::vec4 AccentColor();
    // Taken only with a manager, for a colour that differs and is not all zero.
    static void SetAccentColor(const glm::vec4& color);
    static ColorGradient AccentGradient();
    static void SetAccentGradient(const ColorGradient& gradient);

    // Registered once per element, painted at once.
    static void Add(engine::Text* text, int alpha = 255, UIGradient* gradient = nullptr);
    static void Add(engine::Image* image, int alpha = 255, UIGradient* gradient = nullptr);
    // Repaints every element; an all-zero colour keeps the accent.
    static void UpdateColor(const glm::vec4& color);
    // A rich-text colour tag in the accent around str.
    static std::string AccentToString(const std::string& str, int alpha = 255);

    static void ResetStatics();

protected:
    void OnCreated() override;
    void OnFirstFrame() override;

private:
    static void Paint(const SetColor& element);
};
