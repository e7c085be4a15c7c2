/*
 * Holds the menu's gradients and the camera and pictures they colour, with a static event and
 * gradient that can be read without the instance. Fill the camera, pictures and gradients before
 * the first frame, when gradient 0 is put up; if one of them is missing, a change has no effect.
 */
#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"
#include "platform/render/Camera.h"
#include "platform/render/Gradient.h"
#include "platform/ui/Image.h"
#include "platform/engine/StaticInstance.h"

#include <functional>
#include <vector>

// The menu background's colour: a gradient per choice, its last colour on
// the background pictures and its first behind them, on the camera.
class UIBackgroundColor : public engine::Component, public engine::StaticInstance<UIBackgroundColor> {
public:
    std::unique_ptr<engine::Component> Clone() const override { return nullptr; }
    using BackgroundColorUpdate = engine::Event<glm::vec4>;
    static inline BackgroundColorUpdate OnBackgroundColorUpdate;
    // A copy of the gradient last put up: later edits to colorGradients do not reach it.
    static inline engine::ColorGradient CurrentColorGradient;

    engine::Handle<engine::Camera> cameraColor;
    std::vector<engine::Handle<engine::Image>> spriteRenders;
    std::vector<engine::ColorGradient> colorGradients;
    bool onlyOneColor = false;
    // -1 stands for no choice yet.
    int currentIndex = -1;

    static void Set(int index);
    void Set(int index, float timeAnimation, float timeDelay, std::function<void()> onDone);
    void Next(float timeAnimation);
    static void ResetStatics();

protected:
    void OnCreated() override;
    void OnFirstFrame() override;

private:
    void Change(int index, float timeAnimation, float timeDelay, std::function<void()> onDone);
};
