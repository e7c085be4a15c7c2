#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"
#include "platform/render/Camera.h"
#include "platform/render/Gradient.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/engine/StaticInstance.h"

#include <functional>
#include <vector>

// The stage theme: one gradient per stage. Its first colour is the main
// colour (the sky behind the road), its last the highlight colour; the theme
// followers fade to one of the two whenever the theme changes.
class ColorManager : public engine::Component, public engine::StaticInstance<ColorManager> {
public:
    using ColorChanged = engine::Event<glm::vec4, glm::vec4, float, float>;
    static inline ColorChanged OnColorChanged;

    // The theme asset's list, taken at creation.
    std::vector<engine::ColorGradient> colorTheme;
    engine::Handle<engine::Camera> cameraBackgound;
    std::vector<engine::Handle<engine::SpriteRenderer>> sprites;

    std::vector<engine::ColorGradient> gradients;
    std::vector<glm::vec4> mainColors;
    std::vector<glm::vec4> highlightColors;
    int currentIndex = 0;

    static inline glm::vec4 MainColor{0.1f, 0.15f, 0.3f, 1.0f};
    static inline glm::vec4 HighlightColor{1.0f};

    static void Set(int index);
    void Set(int index, float timeAnimation, float timeDelay, std::function<void()> onDone);
    void Next(float timeAnimation);
    static void SetNext(float timeAnimation);
    const engine::ColorGradient* CurrentGradient() const;

    // Takes the theme's gradients and their two colours each (called at
    // creation; again when the theme list is filled in later).
    void TakeTheme();
    static void ResetStatics();

protected:
    void OnCreated() override;

private:
};
