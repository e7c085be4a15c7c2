#pragma once
#include "menus/missions/MissionData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

#include <string>

namespace engine {
class Button;
class Image;
class Slider;
class Text;
}  // namespace engine

// One mission row: its text, the reward, and a bar with the progress in per cent.
class MissionUI : public engine::Component {
public:
    static constexpr float CountSeconds = 0.25f;

    engine::Handle<engine::Text> description;
    engine::Handle<engine::Text> processStatus;
    engine::Handle<engine::Text> rewardValue;
    engine::Handle<engine::Slider> processSlider;
    engine::Handle<engine::Image> rewardIcon;
    engine::Handle<engine::Image> rewardIconLarge;
    engine::Handle<engine::Button> clampButton;
    engine::Handle<engine::Button> skipButton;
    MissionData data;

    void FillData(const MissionData& missionData);
    // "0%" to "100%".
    static std::string PercentText(float progress);

    void Visit(engine::FieldVisitor& v) override;
};
