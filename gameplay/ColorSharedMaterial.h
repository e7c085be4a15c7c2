#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Subscription.h"
#include "platform/render/Gradient.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

#include <functional>
#include <memory>

// A mesh that follows the stage theme through its own material instance.
class ColorSharedMaterial : public engine::Cloneable<ColorSharedMaterial> {
public:
    // The renderer on the object itself when unset.
    engine::Handle<engine::MeshRenderer> meshRenderer;
    bool highlightChanged = true;
    bool mainChanged = false;
    engine::ColorGradient gradient;
    // The renderer's own material instance and this one's tween id, taken when it wakes.
    std::shared_ptr<engine::Material> sharedMaterial;
    long long objectId = -1;

    void DOColor(const glm::vec4& end, float animationTime, float delayTime, std::function<void()> onStart = {},
                 std::function<void()> onDone = {});
    void DOGradientColor(float duration);

    void Visit(engine::FieldVisitor& v) override {
        v("meshRenderer", meshRenderer, engine::FieldVisitor::Need::Optional);
    }

protected:
    void OnCreated() override;
    void OnFirstFrame() override;

private:
    void Follow(const glm::vec4& main, const glm::vec4& highlight, float time, float delay);
    std::string TweenId() const { return "ColorSharedMaterial@" + std::to_string(objectId); }

    engine::NotCloned<engine::Subscription> listening;
};
