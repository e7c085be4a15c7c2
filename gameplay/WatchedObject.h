#pragma once
// Companions that watch a road object up their parent chain find it again in
// a copy of the tree by its distance from their own object.
#include "gameplay/ObjectBase.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace WatchedObject {

// Parents between a component's object and the watched one, or -1 when the
// watched object is not among them.
inline int DepthAbove(const engine::Component& self, const ObjectBase* watched) {
    if (watched == nullptr) return -1;
    int depth = 0;
    for (const engine::Transform* t = &self.transform(); t != nullptr; t = t->parent(), ++depth) {
        if (t == &watched->transform()) return depth;
    }
    return -1;
}

inline ObjectBase* AtDepth(const engine::Component& self, int depth) {
    const engine::Transform* t = &self.transform();
    for (int i = 0; i < depth && t != nullptr; ++i) t = t->parent();
    return t ? t->gameObject().GetComponent<ObjectBase>() : nullptr;
}

// Child positions from `root` down to `target`; none when `target` is not in
// root's tree (so a handle to an outside object is kept as it is).
inline std::optional<std::vector<int>> PathBelow(const engine::Transform& root, const engine::Transform* target) {
    std::vector<int> path;
    for (const engine::Transform* t = target; t != nullptr; t = t->parent()) {
        if (t == &root) {
            std::reverse(path.begin(), path.end());
            return path;
        }
        path.push_back(t->GetSiblingIndex());
    }
    return std::nullopt;
}

inline engine::GameObject* AtPath(engine::Transform& root, const std::vector<int>& path) {
    engine::Transform* t = &root;
    for (const int index : path) {
        t = t->GetChild(index);
        if (t == nullptr) return nullptr;
    }
    return &t->gameObject();
}

}  // namespace WatchedObject
