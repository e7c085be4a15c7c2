#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <vector>

// A shape made of the local positions of some objects, copied onto others.
class ShapeTransform : public engine::Component {
public:
    std::vector<engine::Handle<engine::GameObject>> posList;

    int totalPos() const { return static_cast<int>(posList.size()); }
    // Object i takes the local position of shape point i, for every i below
    // both lengths; a missing list changes nothing.
    ShapeTransform* SetChildPos(const std::vector<engine::GameObject*>* transforms) {
        if (transforms == nullptr) return this;
        const std::size_t n = std::min(transforms->size(), posList.size());
        for (std::size_t i = 0; i < n; ++i) {
            engine::GameObject* target = (*transforms)[i];
            const engine::GameObject* point = posList[i].Get();
            if (target == nullptr || point == nullptr) continue;
            // A rectangle's local position follows its anchored one at each
            // layout, so between rectangles the anchored position is copied.
            engine::RectTransform* rect = engine::RectTransform::Of(target);
            const engine::RectTransform* from = engine::RectTransform::Of(point);
            if (rect != nullptr && from != nullptr) rect->SetAnchoredPosition3D(from->anchoredPosition3D());
            else target->transform().SetLocalPosition(point->transform().localPosition());
        }
        return this;
    }
};
