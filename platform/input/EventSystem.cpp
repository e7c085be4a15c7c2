/*
 * Every enabled system adds a step to the application's input stage, but only the one Current()
 * picks routes touches. Process follows a single finger: Press picks the target, Follow sends it
 * drags and Release ends the press. The target is chosen once, so it keeps receiving events after
 * the finger has left its rect. Handlers may destroy the target or the system, which is why both
 * are held by Handle and looked up again before further use.
 */
#include "platform/input/EventSystem.h"

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/StaticReset.h"
#include "platform/input/PointerTarget.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace engine {
namespace {

// Enabled instances in the order they were enabled; the last live one leads.
std::vector<Handle<EventSystem>>& Enabled() {
    static std::vector<Handle<EventSystem>> enabled;
    return enabled;
}

EventSystem::Overlay& OverlaySlot() {
    static EventSystem::Overlay overlay;
    return overlay;
}

// Initialised at static initialisation; the callback empties both function statics, so no handle
// or overlay outlives a reset.
const bool registered = [] {
    StaticReset::Register([] {
        Enabled().clear();
        OverlaySlot() = nullptr;
    });
    return true;
}();

// The result points into the list passed in, so it is valid only while that list is unchanged.
const Touch* FindFinger(const std::vector<Touch>& touches, int fingerId) {
    const auto found = std::find_if(touches.begin(), touches.end(),
                                    [fingerId](const Touch& touch) { return touch.fingerId == fingerId; });
    return found == touches.end() ? nullptr : &*found;
}

const Touch* FirstBegan(const std::vector<Touch>& touches) {
    const auto found = std::find_if(touches.begin(), touches.end(),
                                    [](const Touch& touch) { return touch.phase == TouchPhase::Began; });
    return found == touches.end() ? nullptr : &*found;
}

bool Lifted(TouchPhase phase) { return phase == TouchPhase::Ended || phase == TouchPhase::Canceled; }

}  // namespace

EventSystem* EventSystem::Current() {
    (void)registered;
    const auto& enabled = Enabled();
    // Walking backwards skips dead and inactive systems, so the one enabled before the leader
    // takes over when the leader drops out.
    for (auto it = enabled.rbegin(); it != enabled.rend(); ++it) {
        EventSystem* system = it->Get();
        if (system != nullptr && system->isActiveAndEnabled()) return system;
    }
    return nullptr;
}

void EventSystem::SetOverlay(Overlay overlay) { OverlaySlot() = std::move(overlay); }

GameObject* EventSystem::currentSelectedGameObject() const { return selected.Get(); }

void EventSystem::SetSelectedGameObject(GameObject* object) { selected = object; }

PointerTarget* EventSystem::RaycastTarget(glm::vec2 screenPoint) {
    PointerTarget* best = nullptr;
    // Creation order: on a tie the later target is drawn on top and wins.
    for (PointerTarget* target : GameObject::FindObjectsOfType<PointerTarget>()) {
        if (!target->enabled() || !target->Contains(screenPoint)) continue;
        // With sort orders 1, 3, 3, 2 in creation order the third target is kept: 3 >= 3 replaces
        // the second, and 2 >= 3 fails.
        if (best == nullptr || target->sortOrder >= best->sortOrder) best = target;
    }
    return best;
}

void EventSystem::OnEnabled() {
    Enabled().push_back(Handle<EventSystem>(this));
    const Handle<EventSystem> self(this);
    // Captures a handle instead of this, so the step reads null once the system is destroyed.
    systemId = Application::Instance().AddSystem(FrameStage::Input, [self] {
        EventSystem* system = self.Get();
        // No finger and no press to finish: nothing to route, which is most frames.
        const std::vector<Touch>& touches = Input::touches();
        // An empty list still goes through while pressed, since Process must notice that the
        // finger is gone and release it.
        if (system == nullptr || (touches.empty() && !system->pressed)) return;
        if (system == Current()) system->Process(touches);
    });
}

void EventSystem::OnDisabled() { Unregister(); }

void EventSystem::OnDestroyed() { Unregister(); }

void EventSystem::Unregister() {
    // Both disabling and destroying come here; the zero id keeps a second call from removing the
    // step twice.
    if (systemId != 0) Application::Instance().RemoveSystem(systemId);
    systemId = 0;
    const Handle<EventSystem> self(this);
    std::erase_if(Enabled(), [&self](const Handle<EventSystem>& handle) { return handle == self || !handle; });
    // A press in flight is forgotten: nobody is left to finish it.
    pressed = false;
    dragging = false;
    pressTarget.Reset();
}

void EventSystem::Process(const std::vector<Touch>& touches) {
    const Handle<EventSystem> self(this);
    if (pressed) {
        const Touch* followed = FindFinger(touches, fingerId);
        // A Began for the followed id means its end was never seen. The old press is released
        // first, then the code below can press the new touch in the same frame.
        if (followed == nullptr || followed->phase == TouchPhase::Began) {
            // Vanished without an end, or down again: finish the press where it was.
            Release(Touch{fingerId, lastPosition, glm::vec2(0.0f), TouchPhase::Ended});
        } else if (Lifted(followed->phase)) {
            Release(*followed);
            return;
        } else {
            Follow(*followed);
            return;
        }
    }
    // The release above runs handlers that may destroy this system, so the handle is tested before
    // any member is read.
    if (!self || !isActiveAndEnabled()) return;
    // Only a Began starts a press: a second finger already down when the followed one lifts is not
    // taken over.
    if (const Touch* began = FirstBegan(touches)) Press(*began);
}

// Reads the press state and then advances lastPosition, so call it once per event and before that
// state is cleared; a second call would give a zero delta.
PointerEventData EventSystem::MakeData(glm::vec2 position) {
    PointerEventData data;
    data.pointerId = fingerId;
    data.position = position;
    data.pressPosition = pressPosition;
    data.delta = position - lastPosition;
    data.dragging = dragging;
    PointerTarget* target = pressTarget.Get();
    data.pointerPress = target != nullptr ? &target->gameObject() : nullptr;
    lastPosition = position;
    return data;
}

void EventSystem::Press(const Touch& touch) {
    // Landed on the interface: elsewhere than the last target, which must
    // not read as pressed again (a button over the touch panel is no panel).
    if (OverlaySlot() && OverlaySlot()(touch.position)) {
        selected = nullptr;
        return;
    }
    // Set even when no target is hit, so the finger is still followed and others cannot press
    // meanwhile.
    pressed = true;
    dragging = false;
    fingerId = touch.fingerId;
    pressPosition = lastPosition = touch.position;
    PointerTarget* target = RaycastTarget(touch.position);
    pressTarget = target;
    selected = target != nullptr ? &target->gameObject() : nullptr;
    const PointerEventData data = MakeData(touch.position);
    if (target != nullptr) target->OnPointerDown(data);
}

void EventSystem::Follow(const Touch& touch) {
    // Must be read before MakeData overwrites lastPosition.
    const bool moved = touch.position != lastPosition;
    // Measured from the press, not from the last frame. With a threshold of 10, a press at x = 100
    // moving to 106 and then 112 starts the drag at 112 (12 >= 10); OnBeginDrag and OnDrag both
    // run that frame with a delta of 6.
    const bool startsDrag = !dragging && glm::length(touch.position - pressPosition) >= dragThreshold;
    if (startsDrag) dragging = true;
    const PointerEventData data = MakeData(touch.position);
    PointerTarget* target = pressTarget.Get();
    if (target == nullptr || !target->isActiveAndEnabled()) return;
    const Handle<EventSystem> self(this);
    if (startsDrag) target->OnBeginDrag(data);
    // The begin may have taken the target, or this system, away.
    if (!self) return;
    target = pressTarget.Get();
    if (dragging && moved && target != nullptr && target->isActiveAndEnabled()) target->OnDrag(data);
}

void EventSystem::Release(const Touch& touch) {
    // Kept aside because the flag is cleared before OnEndDrag is decided.
    const bool wasDragging = dragging;
    const PointerEventData data = MakeData(touch.position);
    PointerTarget* target = pressTarget.Get();
    pressed = false;
    dragging = false;
    pressTarget.Reset();
    // Locals only from here: the handlers may destroy this system.
    const Handle<PointerTarget> held(target);
    if (target == nullptr || !target->isActiveAndEnabled()) return;
    target->OnPointerUp(data);
    // Looked up again, as OnPointerUp may have destroyed the target.
    target = held.Get();
    if (wasDragging && target != nullptr && target->isActiveAndEnabled()) target->OnEndDrag(data);
}

}  // namespace engine
