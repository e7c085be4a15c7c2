#pragma once
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"

#include <string>

// One entry of an object-template catalogue: a key and the scene object that
// is cloned for it.
template <class T>
struct ObjectTemplateData {
    std::string name;
    T type{};
    engine::Handle<engine::GameObject> template_;

    ObjectTemplateData() = default;
    ObjectTemplateData(T key, engine::GameObject* templateObject)
        : name(templateObject ? templateObject->name() : "None"), type(key), template_(templateObject) {}
};
