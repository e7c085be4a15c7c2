#pragma once
// What a pointer target hears about the finger it is following. Positions are
// screen pixels with the origin at the bottom left, like engine::Input.
#include <glm/vec2.hpp>

namespace engine {

class GameObject;

struct PointerEventData {
    int pointerId = 0;
    glm::vec2 position{0.0f};
    // Where the finger went down.
    glm::vec2 pressPosition{0.0f};
    // Movement since the last event of this pointer.
    glm::vec2 delta{0.0f};
    bool dragging = false;
    // The object that received the press; null when the press hit nothing.
    GameObject* pointerPress = nullptr;
};

}  // namespace engine
