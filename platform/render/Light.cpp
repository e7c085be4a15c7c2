/*
 * Searches the objects afresh on each call, so the list reflects which lights are enabled now.
 */
#include "platform/render/Light.h"

#include "platform/engine/GameObject.h"

namespace engine {

std::vector<Light*> Light::allLights() {
    std::vector<Light*> lights = GameObject::FindObjectsOfType<Light>();
    std::erase_if(lights, [](const Light* light) { return !light->enabled(); });
    return lights;
}

}  // namespace engine
