#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

#include <string>

namespace engine {
class Button;
class InputField;
}
class UISlider;

// Hands the developer panel's preview slider, segment-index field and jump
// button to the running level, which is built after the panel. The level
// writes the index it reaches into its own text; the field shows it while
// nobody types in it.
class LevelPreviewControls : public engine::Component {
public:
    engine::Handle<UISlider> previewProcess;
    engine::Handle<engine::InputField> goIndexInputField;
    engine::Handle<engine::Button> playIndexButton;

    void Visit(engine::FieldVisitor& v) override;

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    std::string shown;
};
