#include "gameplay/InputFactory.h"

#include "gameplay/InputController.h"
#include "gameplay/TouchCameraScript.h"
#include "gameplay/TouchPanelEventScript.h"
#include "level/LevelMaths.h"
#include "platform/engine/GameObject.h"
#include "platform/input/EventSystem.h"
#include "platform/render/Camera.h"

namespace {

// Behind every other pointer target, so HUD buttons always take their presses.
constexpr int PanelSortOrder = -1000;

// A drag of half the screen's width at the default drag speed crosses the
// whole road, five lanes, at the tuned lane spacing.
constexpr float RoadLanes = 5.0f;
float TouchWidth(float dragSpeed) {
    const float lane = LevelMaths::configs.columnNoteSpace > 0.0f ? LevelMaths::configs.columnNoteSpace : 1.0f;
    return dragSpeed > 0.0f ? 2.0f * RoadLanes * lane / dragSpeed : 0.0f;
}

// Only converts points: disabled, so it neither draws nor becomes the main
// camera. Orthographic, because a perspective camera at depth 0 maps every
// touch to one point and every drag to zero.
engine::Camera* AddConversionCamera(engine::GameObject& object) {
    auto* camera = object.AddComponent<engine::Camera>();
    camera->orthographic = true;
    camera->clearFlags = engine::CameraClearFlags::Nothing;
    camera->cullingMask = 0;
    camera->SetEnabled(false);
    return camera;
}

}  // namespace

InputFactory::Made InputFactory::Create() {
    Made made;
    made.inputController = engine::GameObject::Create("InputController");
    auto* controller = made.inputController->AddComponent<InputController>();
    controller->InputCamera = AddConversionCamera(*made.inputController);
    controller->touchWidth = TouchWidth(controller->dragSpeed);

    // Tagged before the script and the panel look for it.
    made.touchCamera = engine::GameObject::Create("TouchCamera");
    made.touchCamera->SetTag(TouchCameraScript::Tag);
    AddConversionCamera(*made.touchCamera);
    made.touchCamera->AddComponent<TouchCameraScript>();

    made.eventSystem = engine::GameObject::Create("EventSystem");
    made.eventSystem->AddComponent<engine::EventSystem>();

    made.touchPanel = engine::GameObject::Create(TouchPanelEventScript::PanelName);
    made.touchPanel->AddComponent<TouchPanelEventScript>()->sortOrder = PanelSortOrder;
    return made;
}
