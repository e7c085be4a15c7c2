#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "ui/UIGradient.h"

#include <memory>

namespace engine {
class Image;
class Text;
}  // namespace engine

// Marks a text or image to be painted in the interface's accent.
class UIAccentColor : public engine::Component {
public:
    int alpha = 200;
    engine::Handle<engine::Text> text;
    engine::Handle<engine::Image> image;
    engine::Handle<UIGradient> gradient;

    void Visit(engine::FieldVisitor& v) override;
    // Row templates carry marks: a copy marks its own element.
    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<UIAccentColor>(*this); }

protected:
    void OnCreated() override;
    void OnFirstFrame() override;
};
