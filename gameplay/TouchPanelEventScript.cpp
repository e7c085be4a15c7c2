/*
 * Republishes the panel's pointer input as static events that listeners can hear without knowing
 * the panel. Press, release and drag arrive as callbacks, while OnFrame repeats the pointer's
 * position for as long as PointerStart is set. The down and held events carry screen points; the
 * drag events carry world points from the touch camera.
 */
#include "gameplay/TouchPanelEventScript.h"

#include "gameplay/TouchCameraScript.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "platform/input/EventSystem.h"
#include "platform/input/Input.h"

namespace {
const engine::StaticReset::Entry resetStatics{&TouchPanelEventScript::ResetStatics};

constexpr const char* LogTag = "TouchPanelEventScript";

glm::vec3 ScreenPoint(glm::vec2 position) { return {position.x, position.y, 0.0f}; }

}  // namespace

// The events belong to the class and outlive a panel, so their listeners have to be cleared
// explicitly.
void TouchPanelEventScript::ResetStatics() {
    OnPointerDownHandle.Clear();
    OnPointerHandle.Clear();
    OnDragHandle.Clear();
    OnDragEndHandle.Clear();
    OnDragBeginHandle.Clear();
}

void TouchPanelEventScript::OnCreated() {
    // A camera assigned beforehand is kept, and the tag search is skipped.
    if (touchCamera != nullptr) return;
    engine::GameObject* tagged = engine::GameObject::FindWithTag(TouchCameraScript::Tag);
    if (tagged == nullptr) {
        engine::Log::Error(LogTag, "Cannot find TouchCamera in Scene.");
        return;
    }
    touchCamera = tagged->GetComponent<TouchCameraScript>();
    if (touchCamera == nullptr) engine::Log::Error(LogTag, "The TouchCamera object has no TouchCameraScript.");
}

void TouchPanelEventScript::OnFrame() {
    // Nothing to report until a finger is down: OnPointerDown wakes it.
    if (!PointerStart) {
        RestFrames(true);
        return;
    }
    const engine::EventSystem* system = engine::EventSystem::Current();
    // With no current event system, the first touch stands in for the pointer.
    const glm::vec2 position = system != nullptr ? system->pointerPosition()
                                                 : engine::Input::GetTouch(0).position;
    OnPointerHandle.Invoke(ScreenPoint(position));
}

void TouchPanelEventScript::OnPointerDown(const engine::PointerEventData& data) {
    EventTrigger::OnPointerDown(data);
    OnPointerDownHandle.Invoke(ScreenPoint(data.position));
    // Drag begin is raised on the press itself, so listeners get it even if the finger never
    // moves.
    OnDragBeginHandle.Invoke(WorldOf(data.position));
    // Frames resume only on the change from up to down; a second press while held finds them
    // already running.
    if (!PointerStart) RestFrames(false);
    PointerStart = true;
    HoldDetectCountdown = HoldDetectedTime;
}

void TouchPanelEventScript::OnPointerUp(const engine::PointerEventData& data) {
    EventTrigger::OnPointerUp(data);
    // Frames are not rested here: the next OnFrame sees the flag cleared and does it. Drag end
    // follows each release, dragged or not.
    PointerStart = false;
    OnDragEndHandle.Invoke(WorldOf(data.position));
}

void TouchPanelEventScript::OnDrag(const engine::PointerEventData& data) {
    EventTrigger::OnDrag(data);
    OnDragHandle.Invoke(WorldOf(data.position));
}

glm::vec3 TouchPanelEventScript::WorldOf(glm::vec2 screen) const {
    // Without a touch camera (already reported) the screen point is all there is.
    if (touchCamera == nullptr) return ScreenPoint(screen);
    return touchCamera->GetPositionInWorld(ScreenPoint(screen));
}
