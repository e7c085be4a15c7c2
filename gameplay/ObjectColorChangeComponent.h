#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Subscription.h"
#include "platform/render/SpriteRenderer.h"

#include <vector>

// A sprite that takes the road colour of the reached segment from its own
// list (wrapped), faded over the change's time.
class ObjectColorChangeComponent : public engine::Component {
public:
    std::unique_ptr<engine::Component> Clone() const override {
        auto copy = std::make_unique<ObjectColorChangeComponent>();
        copy->colors = colors;
        copy->setWhiteColor = setWhiteColor;
        return copy;
    }
    engine::Handle<engine::SpriteRenderer> Sprite;
    bool setWhiteColor = false;
    std::vector<glm::vec4> colors;

    void OnColorChanged(int index, float fadeDuration);

protected:
    void OnFirstFrame() override;

private:
    engine::Subscription listening;
};
