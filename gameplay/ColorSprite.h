#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Subscription.h"
#include "platform/render/SpriteRenderer.h"

#include <glm/vec4.hpp>

// A sprite that follows the stage theme: it fades to the highlight (or the
// main) colour at every theme change and keeps the alpha it was made with.
class ColorSprite : public engine::Component {
public:
    engine::Handle<engine::SpriteRenderer> obj;
    float timeAnimation = 0.25f;
    bool highlightChanged = true;
    bool mainChanged = false;
    float originalAlpha = 1.0f;

    void SetColor(const glm::vec4& color, float animationTime, float delayTime);
    void SetColor(const glm::vec4& color) { SetColor(color, timeAnimation, 0.0f); }
    void SetAlpha(float alpha, float animationTime = 0.0f);

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnFirstFrame() override;

private:
    // The followed colour with the kept alpha; false when following nothing.
    bool Followed(const glm::vec4& main, const glm::vec4& highlight, glm::vec4& out) const;

    engine::Subscription listening;
};
