/*
 * Holds handles to the scenery objects and passes group calls on to them, through one shared
 * instance.
 */
#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/StaticInstance.h"

#include <glm/vec3.hpp>

#include <vector>

class TouchableObject;

// Reaches every destructible scenery object below it at once.
class TouchableManager : public engine::Component, public engine::StaticInstance<TouchableManager> {
public:
    // The last created instance.
    static TouchableManager* Instance();

    void Init();
    void ResetEnvironment();
    void Explotion(float force, const glm::vec3& position, float radius);

    const std::vector<engine::Handle<TouchableObject>>& objects() const { return touchables; }


protected:
    void OnCreated() override;

private:
    // These do not keep the objects alive: an entry can turn null and stay listed, so test each
    // one before use.
    std::vector<engine::Handle<TouchableObject>> touchables;
};
