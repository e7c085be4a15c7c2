#pragma once
#include "platform/engine/GameObject.h"

// Get-or-add of a component.
class ComponentExtend {
public:
    // The object's component of type T, added when it has none.
    template <class T>
    static T* Get(engine::GameObject& go) {
        if (T* found = go.GetComponent<T>()) return found;
        return go.AddComponent<T>();
    }
};
