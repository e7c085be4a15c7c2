#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace engine {
class Slider;
class Text;
}

// Sets the automatic level's difficulty and shows what the real difficulty
// is computed from. The value lives in the configuration and is written
// with the next save.
class AdminGameDiffcult : public engine::Component {
public:
    static constexpr float startCountdown = 10.0f;
    // Past the configuration's own cap, so the repair shows on the slider.
    static constexpr float sliderMax = 2.5f;

    engine::Handle<engine::Slider> slider;
    engine::Handle<engine::Text> text;
    engine::Handle<engine::Text> winScoreText, playScoreText, realDifficultText;
    bool isUpdate = false;
    float cd = startCountdown;

    // Stores the value; the slider and label show it as the configuration repairs it.
    void DataBinding(float value);
    void Visit(engine::FieldVisitor& v) override;

protected:
    void OnCreated() override;
    void OnFirstFrame() override;
    void OnLateFrame() override;

private:
    void Refresh();
    bool binding = false;
};
