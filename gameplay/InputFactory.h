#pragma once

namespace engine {
class GameObject;
}

// Builds the game scene's input: the orthographic input camera with the
// InputController, the camera tagged "TouchCamera", the event system and the
// full-screen panel "TouchPanel".
class InputFactory {
public:
    struct Made {
        engine::GameObject* inputController = nullptr;
        engine::GameObject* touchCamera = nullptr;
        engine::GameObject* eventSystem = nullptr;
        engine::GameObject* touchPanel = nullptr;
    };

    static Made Create();
};
