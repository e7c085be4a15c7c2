#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Subscription.h"
#include "platform/render/Material.h"

#include <memory>
#include <string>
#include <vector>

// Tints a material's colour property with the road colour of the reached
// segment: entry `index` of its own list (wrapped), faded over the change's time.
class MaterialColorChange : public engine::Component {
public:
    std::shared_ptr<engine::Material> material;
    std::string colorParam = "Tint";
    bool immediate = false;
    std::vector<glm::vec4> colors;

    void OnColorChanged(int index, float fadeDuration);

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    engine::Subscription listening;
    std::string propertyID;
};
