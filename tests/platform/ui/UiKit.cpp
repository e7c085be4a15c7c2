#include "UiKit.h"

#include "platform/engine/Log.h"

namespace uikit {

void UiKitTest::SetUp() {
    engine::StaticReset::ResetAll();
    engine::Log::SetConsole(false);
    engine::TweenManager::Install();
    engine::Screen::SetSize(1080, 1920);
    engine::GameObject* object = engine::GameObject::Create("Canvas");
    root = object->AddComponent<engine::RectTransform>();
    canvas = object->AddComponent<engine::Canvas>();
    engine::UiSystem::Build();
}

void UiKitTest::TearDown() {
    engine::StaticReset::ResetAll();
    engine::Log::SetConsole(true);
}

// Each step is set as the frame's input and handed to the interface's input
// stage directly: a frame without a backend would clear the touches first.
void UiKitTest::Gesture(const std::vector<glm::vec2>& path) {
    for (std::size_t i = 0; i < path.size(); ++i) {
        const engine::TouchPhase phase = i == 0 ? engine::TouchPhase::Began
                                         : i + 1 == path.size() ? engine::TouchPhase::Ended
                                                                : engine::TouchPhase::Moved;
        Touch(phase, path[i]);
        engine::UiSystem::ProcessInput();
    }
    engine::Input::SetFrame({});
}

}  // namespace uikit
