#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Transform.h"

#include <glm/vec3.hpp>

#include <vector>

class TouchableItem;

// A destructible scenery object made of debris children.
class TouchableObject : public engine::Component {
public:
    // The debris pieces; the direct children when left empty at Init.
    std::vector<engine::Handle<engine::GameObject>> Children;

    // Gives every child an item, a body and a collider, and puts it at rest.
    void Init();
    void AddChildComponent(engine::GameObject& child);
    void ResetChildren();
    void Explotion(float force, const glm::vec3& position, float radius);
    // The ball touched `item` at `point`.
    void ContactDetection(TouchableItem& item, const glm::vec3& point);

private:
    std::vector<TouchableItem*> LiveItems() const;
};
