#pragma once
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/StaticInstance.h"
#include "ui/UIAnimation.h"

#include <vector>

namespace engine {
class Image;
class Slider;
class Text;
}  // namespace engine

// The in-game progress display: a bar or a circular gauge, a percent
// number, and star markers at the level's star checkpoints, each with a
// plain and a reached look. It follows the play statistics for the progress
// and the star count, and the running level for where the stars sit.
class UIProcess : public UIAnimation, public engine::StaticInstance<UIProcess> {
public:
    engine::Handle<engine::Text> processValue;
    // The part that pulses when the number changes.
    engine::Handle<engine::GameObject> processValueTransform;
    engine::Handle<engine::Slider> processSlider;
    engine::Handle<engine::Image> processCircle;
    engine::Handle<engine::GameObject> processCircleHandle;
    bool isShowCheckPoints = true;
    std::vector<engine::Handle<engine::GameObject>> checkPointDefault;
    std::vector<engine::Handle<engine::GameObject>> checkPointComplete;
    // true: reached markers follow the star count; false: the collected star indexes.
    bool isUpdateStars = true;
    // Last progress value shown.
    float lastProcess = 0.0f;

    // Last reached marker; -1 at load and after every Init.
    static int currentCheckPoint;
    static constexpr float DefaultSteps[3] = {0.3f, 0.6f, 1.0f};

    static engine::GameObject* ProcessValueTransform();
    // Marks one marker as reached while markers follow the star indexes.
    static void SetStar(int checkPointIndex);

    // Resets the bar and lays the markers out at the steps (fractions of the bar).
    void Init(float maxValue, const std::vector<float>* checkPointSteps);
    void SetProcess(float endValue, float timeAnimation);
    // Markers 0 to checkPoint are shown as reached.
    void SetCheckPoint(int checkPoint, float timeAnimation);

    void Visit(engine::FieldVisitor& v) override;

    static void ResetStatics();

protected:
    void OnCreated() override;

private:
};
