#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <string>

namespace engine {
class SceneText;
}

// Floating texts in the scene: a pooled copy of the template rises from where
// it is spawned and goes back to the pool.
class SceneTextEffectManager : public engine::Component {
public:
    engine::Handle<engine::SceneText> sceneText;
    float moveYOffset = 1.0f;
    float timeAnimation = 0.25f;
    int initialPoolSize = 10;

    engine::SceneText* DoAnimation(const std::string& text, glm::vec4 color, glm::vec3 startPos) {
        return DoAnimation(text, color, startPos, moveYOffset, timeAnimation);
    }
    // startPos is local to this object; the text rises by offsetY. Null where
    // nothing is drawn: no word is spawned there.
    engine::SceneText* DoAnimation(const std::string& text, glm::vec4 color, glm::vec3 startPos, float offsetY,
                                   float time);

protected:
    void OnFirstFrame() override;
};
