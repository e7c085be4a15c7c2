#pragma once
#include "gameplay/MouseState.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"
#include "platform/render/Camera.h"
#include "platform/engine/StaticInstance.h"

#include <glm/vec2.hpp>

class UISlider;

// Reads the first touch each frame and raises press, drag and release in
// world units through InputCamera. The player controller starts play, pauses
// and steers from these events.
class InputController : public engine::Component, public engine::StaticInstance<InputController> {
public:
    static inline engine::Event<glm::vec2> OnPressEvent;
    static inline engine::Event<glm::vec2> OnReleaseEvent;
    // (world position, delta since the last drag x dragSpeed)
    static inline engine::Event<glm::vec2, glm::vec2> OnDragEvent;
    static inline bool isActive = true;

    // The last created instance; null once it is gone.
    static InputController* controller();

    MouseState state() const { return _currentState; }
    MouseState lastState() const { return _lastState; }
    // The current state moves to the last state.
    void SetState(MouseState next);

    // Must be orthographic: a perspective camera at depth 0 maps every touch
    // to the same point and every drag to zero.
    engine::Camera* InputCamera = nullptr;
    // World width that a finger travel across the whole screen's width stands
    // for (before dragSpeed), whatever the window's size and shape: the input
    // camera is fitted to it each frame. 0 leaves the camera's own scale.
    float touchWidth = 0.0f;
    // Optional sensitivity slider, value in percent.
    engine::Handle<UISlider> scaleSlider;

    glm::vec2 MousePosition{0.0f};
    glm::vec2 LastMousePosition{0.0f};
    glm::vec2 MouseDelta{0.0f};
    float dragSpeed = 1.5f;
    float dragMaxSpeed = 3.0f;
    // Tap tolerance; kept for the scene, the game does not read it.
    float ClickRadius = 0.2f;
    // Keys and a gamepad steer as a drag does while a run is played, at a
    // fixed pace in lanes a second: the same travel at any frame rate.
    float keyLanesPerSecond = 7.0f;
    static constexpr float laneWidth = 1.0f;

    // dragSpeed from a slider value in percent.
    void ApplySliderValue(float percent);
    // Links a sensitivity slider made after this controller and follows it at once.
    void SetScaleSlider(UISlider* slider);

    static void ResetStatics();

protected:
    void OnCreated() override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void BindSlider();
    // Apart from OnFrame, which most frames leaves with no key steering and
    // no finger down: a steering axis that is not 0, and the first finger.
    void SteerByKeys(float axis);
    void FollowTouch();
    void PressStep();
    void TouchStep();
    void ReleaseStep();
    glm::vec2 ToWorld(glm::vec2 screen) const;
    void FitCamera() const;

    MouseState _lastState = MouseState::Release;
    MouseState _currentState = MouseState::Release;
    engine::Handle<UISlider> boundSlider;
    mutable bool warnedNoCamera = false;

};
