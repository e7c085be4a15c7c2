#include "UiKit.h"

namespace uikit {

// The loop's input stage reads Input as the test set it: a system placed
// first in that stage hands each step over.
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
