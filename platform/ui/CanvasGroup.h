#pragma once
// Alpha and input switches for an interface subtree; alphas multiply down
// the tree, and a group that does not block raycasts lets presses through.
#include "platform/engine/Component.h"

#include <memory>

namespace engine {

class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;

    std::unique_ptr<Component> Clone() const override { return std::make_unique<CanvasGroup>(*this); }
};

}  // namespace engine
