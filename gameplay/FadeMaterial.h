/*
 * Component for an alpha fade on one colour property; DoFade can also be called from outside and
 * replaces the fade in progress.
 */
#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/render/MeshRenderer.h"

#include <memory>
#include <string>

// Fades its renderer's own material in whenever its object is enabled.
class FadeMaterial : public engine::Component {
public:
    // Looked up on the same object when unset.
    engine::Handle<engine::MeshRenderer> meshRenderer;
    std::string colorParam = "Tint Color";
    float colorDuration = 5.0f;

    void DoFade(float startValue, float endValue, float duration);
    engine::Material* material() const { return own.get(); }

protected:
    void OnCreated() override;
    void OnEnabled() override;

private:
    // Empty when no renderer was found.
    std::shared_ptr<engine::Material> own;
    std::string fadeId;
};
