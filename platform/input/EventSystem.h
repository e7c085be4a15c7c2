#pragma once
// Routes the first finger to pointer targets. The enabled instance created
// last is Current(); it runs in the frame's input stage, right after the
// backend's touches are set, so targets hear a press before any update.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/input/Input.h"
#include "platform/input/PointerEventData.h"

#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>

namespace engine {

class GameObject;
class PointerTarget;

class EventSystem : public Component {
public:
    // Null when no event system is enabled.
    static EventSystem* Current();

    // The object under the last press; kept until a press lands elsewhere
    // (on nothing or on the overlay, which clear it).
    GameObject* currentSelectedGameObject() const;
    void SetSelectedGameObject(GameObject* object);

    // Where the followed finger is (or was last), screen pixels.
    glm::vec2 pointerPosition() const { return lastPosition; }
    bool pointerDown() const { return pressed; }

    // The topmost active, enabled target under the point, or null.
    static PointerTarget* RaycastTarget(glm::vec2 screenPoint);

    // Presses the overlay claims (the interface over the game) reach no
    // target here; null clears it.
    using Overlay = std::function<bool(glm::vec2 screenPoint)>;
    static void SetOverlay(Overlay overlay);

    // Movement in pixels past which a press becomes a drag.
    float dragThreshold = 10.0f;

    // One step over this frame's touches; the input stage calls it.
    void Process(const std::vector<Touch>& touches);

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    void Press(const Touch& touch);
    void Follow(const Touch& touch);
    void Release(const Touch& touch);
    PointerEventData MakeData(glm::vec2 position);
    void Unregister();

    Handle<GameObject> selected;
    Handle<PointerTarget> pressTarget;
    bool pressed = false;
    bool dragging = false;
    int fingerId = 0;
    glm::vec2 pressPosition{0.0f};
    glm::vec2 lastPosition{0.0f};
    std::uint64_t systemId = 0;
};

}  // namespace engine
