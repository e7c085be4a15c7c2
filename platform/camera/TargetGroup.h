#pragma once
// Several transforms seen as one target: the weighted centre of the members
// that are alive and active. Members are slots, so a road can keep filling
// the same few with the objects ahead of the ball.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"

#include <glm/vec3.hpp>

#include <vector>

namespace engine {

class TargetGroup : public Component {
public:
    struct Target {
        Handle<GameObject> target;
        float weight = 1.0f;
    };

    std::vector<Target> m_Targets;

    // The own position when no member counts.
    glm::vec3 Centre() const;
    bool IsEmpty() const;
};

}  // namespace engine
