#pragma once
#include <functional>
#include <string>

namespace engine {
class SceneText;
}

// Floating texts in the scene.
class SceneTextExtend {
public:
    // Sets the text and moves its world y to yOffset (an absolute height).
    static void DoMoveY(engine::SceneText* sceneText, const std::string& text, float yOffset = 1.0f,
                        float timeAnimation = 0.25f, std::function<void()> actionOnDone = nullptr);
};
