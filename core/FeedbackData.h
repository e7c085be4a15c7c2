#pragma once
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"

#include <glm/vec3.hpp>

// What may travel with a feedback state; all zero when nothing was sent.
struct FeedbackData {
    int i = 0;
    float f = 0.0f;
    glm::vec3 v3{0.0f};
    // The transform's object: a record can outlive it, and a handle then
    // reads as null where a bare transform pointer would dangle.
    engine::Handle<engine::GameObject> tf;

    engine::Transform* Tf() const {
        engine::GameObject* object = tf.Get();
        return object ? &object->transform() : nullptr;
    }
};
