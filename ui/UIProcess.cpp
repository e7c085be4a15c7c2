/*
 * Drives the in-game progress display from events of the play statistics and the level manager.
 * Progress values go through SetProcess, which updates the bar, the gauge and the percent text
 * together; new totals or star positions go through Init, which returns the display to zero and
 * lays the markers out again. Reached markers have two exclusive sources chosen by isUpdateStars:
 * the star count by way of SetCheckPoint, or collected indexes by way of SetStar. Init has to run
 * before either of them, because it hides the reached markers again.
 */
#include "ui/UIProcess.h"

#include "platform/engine/Application.h"
#include "platform/engine/FieldVisitor.h"
#include "core/GameStatistics.h"
#include "level/LevelManager.h"
#include "platform/engine/StaticReset.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiTween.h"
#include "ui/TransformExtend.h"

#include <cmath>

int UIProcess::currentCheckPoint = -1;

namespace {
const engine::StaticReset::Entry resetStatics{&UIProcess::ResetStatics};

void SetActive(const engine::Handle<engine::GameObject>& handle, bool active) {
    if (engine::GameObject* object = handle.Get()) object->SetActive(active);
}

// A dead or empty handle becomes a null transform, which the callers pass straight on to the pulse
// helper.
engine::Transform* TransformOf(const engine::Handle<engine::GameObject>& handle) {
    engine::GameObject* object = handle.Get();
    return object ? &object->transform() : nullptr;
}
}  // namespace

void UIProcess::ResetStatics() {
    currentCheckPoint = -1;
}

void UIProcess::OnCreated() {
    UIAnimation::OnCreated();
    // The static SetStar and ProcessValueTransform reach the display through this instance and do
    // nothing, or answer null, without one.
    SetInstance(this);
    GameStatistics::OnProcessChanged.Add(*this, [this](float value) { SetProcess(value, 0.25f); });
    // The total itself does not affect the layout, since Init ignores its first argument; the
    // markers go to the default steps.
    GameStatistics::OnTotalProcessChanged.Add(*this, [this](float value) {
        const std::vector<float> steps(std::begin(DefaultSteps), std::end(DefaultSteps));
        Init(value, &steps);
    });
    GameStatistics::OnStarsChanged.Add(*this, [this](int stars) {
        // A count becomes the index of the last reached marker, so 3 stars give index 2. A count
        // of 0 is ignored, and clearing the markers is left to Init.
        if (stars > 0 && isUpdateStars) SetCheckPoint(stars - 1, 0.125f);
    });
    LevelManager::OnProcessStarsChanged.Add(*this, [this](const std::vector<float>& positions, const std::vector<int>& collected) {
        Init(static_cast<float>(positions.size()), &positions);
        // Stars collected earlier are put back after Init has hidden them; SetStar ignores them
        // while the markers follow the star count.
        for (int index : collected) SetStar(index);
    });
}

engine::GameObject* UIProcess::ProcessValueTransform() {
    UIProcess* self = instance();
    return self ? self->processValueTransform.Get() : nullptr;
}

void UIProcess::SetStar(int checkPointIndex) {
    UIProcess* self = instance();
    if (self == nullptr || self->isUpdateStars) return;
    // Indexes come from level data and may exceed the number of markers in the interface; those
    // are dropped.
    if (checkPointIndex < 0 || checkPointIndex >= static_cast<int>(self->checkPointComplete.size())) return;
    engine::GameObject* mark = self->checkPointComplete[static_cast<std::size_t>(checkPointIndex)].Get();
    if (mark != nullptr && !mark->activeSelf()) mark->SetActive(true);
}

void UIProcess::Init(float /*maxValue*/, const std::vector<float>* checkPointSteps) {
    currentCheckPoint = -1;
    // Does nothing if the last value was already 0. Without steps or markers, this reset of the
    // value is all Init does.
    SetProcess(0.0f, 0.25f);
    if (checkPointSteps == nullptr || checkPointDefault.empty() || checkPointComplete.empty()) return;
    engine::Slider* bar = processSlider.Get();
    for (std::size_t i = 0; i < checkPointDefault.size(); ++i) {
        // With five markers and three steps, the plain markers at indexes 3 and 4 are hidden.
        if (i >= checkPointSteps->size()) {
            SetActive(checkPointDefault[i], false);
            continue;
        }
        if (engine::GameObject* mark = checkPointDefault[i].Get(); bar != nullptr && mark != nullptr) {
            if (engine::RectTransform* rect = engine::RectTransform::Of(mark)) {
                const float step = (*checkPointSteps)[i];
                // Equal minimum and maximum anchors pin the marker to one point: a step of 0.3
                // puts it at 30 % of its parent's width. The horizontal offset is then zeroed so
                // nothing shifts it off that point, while the vertical offset is kept.
                rect->SetAnchorMin(glm::vec2(step, 0.5f));
                rect->SetAnchorMax(glm::vec2(step, 0.5f));
                rect->SetAnchoredPosition({0.0f, rect->anchoredPosition().y});
            }
        }
        SetActive(checkPointDefault[i], isShowCheckPoints);
        if (i < checkPointComplete.size()) SetActive(checkPointComplete[i], false);
    }
}

void UIProcess::SetProcess(float endValue, float timeAnimation) {
    // An unchanged value returns early, so repeated events do not restart the glide or the pulse.
    // As lastProcess begins at 0, a first value of 0 leaves the display as it was.
    if (endValue == lastProcess) return;
    // Where nothing is drawn the bar and the dial only need to end where a
    // seen one settles; the glide, the turn and the pulse show and nothing more.
    if (!engine::Application::FramesShown()) {
        if (engine::Slider* bar = processSlider.Get()) bar->SetValue(endValue);
        if (engine::Image* circle = processCircle.Get()) circle->fillAmount = endValue;
        if (engine::Text* number = processValue.Get())
            number->text = std::to_string(static_cast<int>(std::floor(endValue * 100.0f))) + "%";
        lastProcess = endValue;
        return;
    }
    if (engine::Slider* bar = processSlider.Get()) {
        // The previous glide is ended first, so two tweens never drive the same bar.
        engine::TweenManager::Kill(bar, true);
        engine::UiTween::Value(*bar, endValue, timeAnimation);
    }
    if (engine::Image* circle = processCircle.Get()) {
        engine::TweenManager::Kill(circle, true);
        engine::UiTween::FillAmount(*circle, endValue, timeAnimation);
        if (engine::GameObject* handle = processCircleHandle.Get()) {
            engine::TweenManager::Kill(handle, true);
            // A full gauge is one whole turn in the negative direction: 0.25 turns the handle to
            // -90 degrees.
            TransformExtend::DoRotateZ(&handle->transform(), endValue * -360.0f, timeAnimation, 0.01f);
        }
    }
    if (engine::Text* number = processValue.Get()) {
        // Rounding down keeps "100%" for a finished level: 0.427 reads "42%" and 0.999 still reads
        // "99%".
        number->text = std::to_string(static_cast<int>(std::floor(endValue * 100.0f))) + "%";
        TransformExtend::DoScale(TransformOf(processValueTransform), 1.0f, 1.5f, timeAnimation, 0.0f, true);
    }
    lastProcess = endValue;
}

void UIProcess::SetCheckPoint(int checkPoint, float timeAnimation) {
    if (checkPointDefault.empty() || checkPointComplete.empty() || checkPoint == currentCheckPoint ||
        !isShowCheckPoints)
        return;
    // Stored before the loop, which compares against it. Going from 0 to 2 shows markers 0, 1 and
    // 2 but pulses marker 2 alone; a lower value hides the later ones again.
    currentCheckPoint = checkPoint;
    for (std::size_t i = 0; i < checkPointComplete.size(); ++i) {
        const int at = static_cast<int>(i);
        SetActive(checkPointComplete[i], at <= currentCheckPoint);
        if (at == currentCheckPoint)
            TransformExtend::DoScale(TransformOf(checkPointComplete[i]), 1.0f, 1.2f, timeAnimation, at * 0.1f, true);
    }
}

void UIProcess::Visit(engine::FieldVisitor& v) {
    using Need = engine::FieldVisitor::Need;
    // This override replaces the base visit, so the inherited fields have to be passed on
    // explicitly.
    UIAnimation::Visit(v);
    v("processValue", processValue), v("processValueTransform", processValueTransform);
    v("processSlider", processSlider);
    // A bar or a circular gauge: the gauge is left out where the bar is used.
    v("processCircle", processCircle, Need::Optional), v("processCircleHandle", processCircleHandle, Need::Optional);
    v("checkPointDefault", checkPointDefault), v("checkPointComplete", checkPointComplete);
}
