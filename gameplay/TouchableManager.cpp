/*
 * Fans reset and explosion calls out to the scenery objects gathered by Init. Until Init has run
 * the list is empty, and both calls do nothing.
 */
#include "gameplay/TouchableManager.h"

#include "gameplay/TouchableObject.h"
#include "platform/engine/GameObject.h"

TouchableManager* TouchableManager::Instance() { return instance(); }

void TouchableManager::OnCreated() { SetInstance(this); }

void TouchableManager::Init() {
    // Emptied first, so that a second Init rebuilds the list instead of doubling it.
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
