#pragma once
// Companions that watch a road object up their parent chain find it again in
// a copy of the tree by its distance from their own object.
#include "gameplay/ObjectBase.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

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

}  // namespace WatchedObject
