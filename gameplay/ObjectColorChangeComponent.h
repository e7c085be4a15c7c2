#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Subscription.h"
#include "platform/render/SpriteRenderer.h"

#include <vector>

// A sprite that takes the road colour of the reached segment from its own
// list (wrapped), faded over the change's time.
class ObjectColorChangeComponent : public engine::Cloneable<ObjectColorChangeComponent> {
public:
    // The sprite on the object itself when unset.
    engine::Handle<engine::SpriteRenderer> Sprite;
    bool setWhiteColor = false;
    std::vector<glm::vec4> colors;

    void OnColorChanged(int index, float fadeDuration);

    void Visit(engine::FieldVisitor& v) override { v("Sprite", Sprite, engine::FieldVisitor::Need::Optional); }

protected:
    void OnFirstFrame() override;

private:
    engine::NotCloned<engine::Subscription> listening;
};
