/*
 * Declares a component that lends out pooled label copies for floating texts, with the defaults
 * used when a caller names no offset or time.
 */
#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <string>
#include <vector>

namespace engine {
class GameObject;
class Text;
}  // namespace engine

// Floating interface texts: a pooled label pops in, rises and fades away.
class UITextEffectManager : public engine::Component {
public:
    engine::Handle<engine::Text> text;
    int defaultFontSize = 28;
    float moveYOffset = 60.0f;
    float timeAnimation = 0.25f;
    int initialPoolSize = 10;

    // A single extra argument is the font size, where 0 means defaultFontSize; an offset has to
    // come together with a time.
    void DoAnimation(const std::string& content, glm::vec4 color, glm::vec2 startPos, int fontSize = 0) {
        DoAnimation(content, color, startPos, moveYOffset, timeAnimation, fontSize);
    }
    void DoAnimation(const std::string& content, glm::vec4 color, glm::vec2 startPos, float offsetY, float time,
                     int fontSize = 0);
    int freeCount() const { return static_cast<int>(free.size()); }

protected:
    void OnFirstFrame() override;

private:
    engine::GameObject* Take();
    void Recycle(engine::GameObject* label);
    // Idle labels; one in use is absent until its fade ends.
    std::vector<engine::Handle<engine::GameObject>> free;
};
