#pragma once
// A directional light: shines along its transform's +Z. The shadow settings
// are kept for the game to read and set; no shadow maps are drawn (the game
// puts soft contact shadows under what needs one).
#include "platform/engine/Component.h"

#include <glm/vec4.hpp>

#include <memory>
#include <vector>

namespace engine {

enum class LightShadows { None, Hard, Soft };
enum class ShadowResolution { FromQualitySettings, Low, Medium, High, VeryHigh };

class Light : public Component {
public:
    // The lit shader takes this many; further lights are left out.
    static constexpr int maxLights = 4;

    Light() = default;
    Light(const Light& other) = default;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Light>(*this); }

    // Enabled lights on active objects, in creation order.
    static std::vector<Light*> allLights();

    glm::vec4 color{1.0f};
    float intensity = 1.0f;
    LightShadows shadows = LightShadows::None;
    float shadowStrength = 1.0f;
    ShadowResolution shadowResolution = ShadowResolution::FromQualitySettings;
};

}  // namespace engine
