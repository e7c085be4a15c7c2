#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

#include <string>

namespace engine {
class Slider;
class Text;
}  // namespace engine

// A label that follows a slider: the prefix, then value x 0.05 with two decimals.
class SilderOnValueChangeSetText : public engine::Component {
public:
    engine::Handle<engine::Slider> slider;
    engine::Handle<engine::Text> text;
    std::string label;

    void Show(float value);

protected:
    void OnCreated() override;
};
