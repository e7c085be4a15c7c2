/*
 * Turns the first touch, or a steering axis, into static press, drag and release events. A touch
 * that begins sets the state to Press; in the same frame the press event is raised, the state
 * moves to PressDone and a first drag of zero length follows. Later frames raise drags until the
 * touch ends. The slider feeds dragSpeed, which scales touch drags but not key steering.
 */
#include "gameplay/InputController.h"

#include "core/GameStateManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/StaticReset.h"
#include "platform/input/Input.h"
#include "ui/UISlider.h"

namespace {
const engine::StaticReset::Entry resetStatics{&InputController::ResetStatics};

}  // namespace

InputController* InputController::controller() { return instance(); }

void InputController::ResetStatics() {
    OnPressEvent.Clear();
    OnReleaseEvent.Clear();
    OnDragEvent.Clear();
    isActive = true;
}

void InputController::SetState(MouseState next) {
    _lastState = _currentState;
    _currentState = next;
}

// With dragMaxSpeed at 3, a slider value of 50 gives 1.5 and 100 gives 3; the result is not
// clamped.
void InputController::ApplySliderValue(float percent) { dragSpeed = percent / 100.0f * dragMaxSpeed; }

void InputController::SetScaleSlider(UISlider* slider) {
    scaleSlider = slider;
    BindSlider();
}

void InputController::BindSlider() {
    // Three callers reach this, so a slider that is already bound is skipped; otherwise it would
    // get a second listener.
    if (!scaleSlider || boundSlider.Get() == scaleSlider.Get()) return;
    boundSlider = scaleSlider;
    ApplySliderValue(scaleSlider->Value());
    // The slider keeps its listeners for ever: hold this controller weakly.
    const engine::Handle<InputController> self(this);
    scaleSlider->OnChangedAction([self](float value) {
        if (InputController* live = self.Get()) live->ApplySliderValue(value);
    });
}

void InputController::OnCreated() {
    SetInstance(this);
    _lastState = _currentState = MouseState::Release;
    BindSlider();
}

// Scenes built in code link the slider after the component is added.
void InputController::OnFirstFrame() { BindSlider(); }

void InputController::OnFrame() {
    if (!isActive) return;
    if (const float axis = engine::Input::SteerAxis(); axis != 0.0f) SteerByKeys(axis);
    if (engine::Input::touchCount() != 0) FollowTouch();
}

[[gnu::noinline]] void InputController::FollowTouch() {
    const engine::Touch touch = engine::Input::GetTouch(0);
    const bool ended = touch.phase == engine::TouchPhase::Ended;
    if (touch.phase == engine::TouchPhase::Began) {
        SetState(MouseState::Press);
    } else if (_currentState == MouseState::Release) {
        // This touch began while the controller was not following, for example with isActive
        // false. It raises no press or drag, but its end still raises a release at the stored
        // position.
        if (ended) ReleaseStep();
        return;
    }
    FitCamera();
    MousePosition = ToWorld(touch.position);
    if (_currentState == MouseState::Press && _lastState != MouseState::Press) PressStep();
    TouchStep();
    // A cancelled touch is no release: the state waits for the next touch.
    if (ended) ReleaseStep();
}

// A finger on the screen steers alone; keys move the same steering target.
[[gnu::noinline]] void InputController::SteerByKeys(float axis) {
    if (_currentState != MouseState::Release) return;
    if (GameStateManager::CurrentState() != GameState::Play) return;
    // A full axis of 1 over a frame of 0.02 s moves 1 * 7 * 1 * 0.02 = 0.14 world units.
    const float step = axis * keyLanesPerSecond * laneWidth * engine::Time::deltaTime();
    OnDragEvent.Invoke(MousePosition, glm::vec2(step, 0.0f));
}

void InputController::PressStep() {
    OnPressEvent.Invoke(MousePosition);
    // The drag starts here, so TouchStep in this same frame sees a zero delta and not the jump
    // from the previous touch.
    LastMousePosition = MousePosition;
    SetState(MouseState::PressDone);
}

void InputController::TouchStep() {
    MouseDelta = MousePosition - LastMousePosition;
    LastMousePosition = MousePosition;
    OnDragEvent.Invoke(MousePosition, MouseDelta * dragSpeed);
}

void InputController::ReleaseStep() {
    SetState(MouseState::Release);
    OnReleaseEvent.Invoke(MousePosition);
    LastMousePosition = MousePosition;
}

void InputController::FitCamera() const {
    if (InputCamera == nullptr || !(touchWidth > 0.0f)) return;
    // orthographicSize is half the view's height: a touchWidth of 10 at aspect 0.5 gives 10, a
    // view 20 high and 10 wide.
    InputCamera->orthographicSize = touchWidth * 0.5f / InputCamera->aspect();
}

glm::vec2 InputController::ToWorld(glm::vec2 screen) const {
    if (InputCamera == nullptr) {
        if (!warnedNoCamera) engine::Log::Warning("InputController", "No input camera: touches stay in pixels");
        warnedNoCamera = true;
        return screen;
    }
    const glm::vec3 world = InputCamera->ScreenToWorldPoint(glm::vec3(screen, 0.0f));
    return {world.x, world.y};
}
