#include "gameplay/TouchableManager.h"

#include "gameplay/TouchableObject.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/StaticReset.h"

namespace {

const bool registered = [] {
    engine::StaticReset::Register(&TouchableManager::ResetStatics);
    return true;
}();

}  // namespace

TouchableManager* TouchableManager::Instance() { return instance.Get(); }

void TouchableManager::ResetStatics() {
    (void)registered;
    instance.Reset();
}

void TouchableManager::OnCreated() { instance = this; }

void TouchableManager::Init() {
    touchables.clear();
    for (TouchableObject* object : gameObject().GetComponentsInChildren<TouchableObject>(true)) {
        touchables.emplace_back(object);
    }
}

void TouchableManager::ResetEnvironment() {
    for (const auto& object : touchables) {
        if (object) object->ResetChildren();
    }
}

void TouchableManager::Explotion(float force, const glm::vec3& position, float radius) {
    for (const auto& object : touchables) {
        if (object) object->Explotion(force, position, radius);
    }
}
