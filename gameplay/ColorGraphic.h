#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Subscription.h"
#include "platform/ui/Graphic.h"

#include <functional>
#include <optional>
#include <string_view>

// An interface graphic that follows the stage theme: it fades to the
// highlight (or the main) colour at every theme change and keeps the alpha
// it was made with.
class ColorGraphic : public engine::Cloneable<ColorGraphic> {
public:
    // The graphic on the object itself when unset.
    engine::Handle<engine::Graphic> obj;
    float timeAnimation = 0.25f;
    bool highlightChanged = true;
    bool mainChanged = false;
    float originalAlpha = 1.0f;

    void SetColor(const glm::vec4& color, float animationTime, float delayTime, std::function<void()> onStart = {},
                  std::function<void()> onDone = {});
    // "#rgb", "#rgba", "#rrggbb", "#rrggbbaa" or a colour name; anything else does nothing.
    void SetColor(std::string_view html);
    void SetAlpha(float alpha) { SetAlpha(alpha, timeAnimation); }
    void SetAlpha(float alpha, float animationTime);

    static std::optional<glm::vec4> ParseHtml(std::string_view html);

    void Visit(engine::FieldVisitor& v) override { v("obj", obj, engine::FieldVisitor::Need::Optional); }

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnFirstFrame() override;

private:
    bool Followed(const glm::vec4& main, const glm::vec4& highlight, glm::vec4& out) const;

    engine::NotCloned<engine::Subscription> listening;
};
