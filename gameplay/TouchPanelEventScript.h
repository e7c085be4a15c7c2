#pragma once
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"
#include "platform/input/EventTrigger.h"

#include <glm/vec3.hpp>

class TouchCameraScript;

// The full-screen interface panel "TouchPanel": runs its scene-bound entries,
// then republishes pointer and drag events as static events with world
// positions from the touch camera.
class TouchPanelEventScript : public engine::EventTrigger {
public:
    static constexpr const char* PanelName = "TouchPanel";

    // Raising an event without listeners is safe, so none needs a
    // placeholder handler.
    static inline engine::Event<glm::vec3> OnPointerDownHandle;
    static inline engine::Event<glm::vec3> OnPointerHandle;
    static inline engine::Event<glm::vec3> OnDragHandle;
    static inline engine::Event<glm::vec3> OnDragEndHandle;
    static inline engine::Event<glm::vec3> OnDragBeginHandle;

    engine::Handle<TouchCameraScript> touchCamera;
    bool PointerStart = false;
    float HoldDetectedTime = 0.16f;
    float HoldDetectCountdown = 0.0f;

    void OnPointerDown(const engine::PointerEventData& data) override;
    void OnPointerUp(const engine::PointerEventData& data) override;
    void OnDrag(const engine::PointerEventData& data) override;

    static void ResetStatics();

protected:
    void OnCreated() override;
    void OnFrame() override;

private:
    glm::vec3 WorldOf(glm::vec2 screen) const;
};
