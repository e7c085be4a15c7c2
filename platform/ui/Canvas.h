#pragma once
// The root of an interface tree. A root canvas lays its tree out at the
// reference resolution (1080 x 1920, portrait) scaled to the screen, by
// width, by height or between the two. Every frame the interface system
// lays out each canvas, builds one draw list and hands it to the renderer.
#include "platform/engine/Component.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <vector>

namespace engine {

class Canvas : public Component {
public:
    glm::vec2 referenceResolution{1080.0f, 1920.0f};
    // 0 scales by width, 1 by height, between blends the two.
    float matchWidthOrHeight = 0.5f;
    // Above 0, the root is never shorter than this in reference units: a
    // window much wider than tall scales the interface down until what a
    // tall screen lays out fits its height.
    float minimumHeight = 0.0f;
    // Higher is drawn later (on top) and hit first.
    int sortingOrder = 0;

    std::unique_ptr<Component> Clone() const override { return std::make_unique<Canvas>(*this); }

    // Pixels per reference unit for a screen size.
    float ScaleFactorFor(glm::vec2 screen) const;
    float scaleFactor() const;
    bool isRootCanvas() const;
    // Sizes and places the root to the screen, then runs the layout; skipped
    // while nothing it reads has changed since a pass that changed nothing.
    void UpdateLayout();

    // The topmost canvas above (or on) an object.
    static Canvas* RootCanvasOf(const GameObject& object);
    // Enabled root canvases in drawing order.
    static std::vector<Canvas*> RootCanvases();
    // The same into a list kept by the caller, which each frame's layout reuses.
    static void RootCanvases(std::vector<Canvas*>& roots);

protected:
    void OnCreated() override;

private:
    struct Sizing {
        glm::vec2 screen{0.0f};
        glm::vec2 referenceResolution{0.0f};
        float matchWidthOrHeight = 0.0f;
        float minimumHeight = 0.0f;
        bool root = false;
        bool operator==(const Sizing&) const = default;
    };

    Sizing sizing_;
    glm::vec3 scaleSeen_{0.0f};
    LayoutRecord record_;
};

// Clips the drawing and the presses of its children to its rectangle.
class Mask : public Component {
public:
    bool showMaskGraphic = true;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Mask>(*this); }
};

}  // namespace engine
