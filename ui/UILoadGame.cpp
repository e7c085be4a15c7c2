/*
 * Keeps one progress value in a static and mirrors it onto the loading screen, if there is one.
 * Process raises or sets the value, and DoRollBack runs it down a frame at a time through
 * RollBackStep before hiding the screen. The value changes even without a screen, so code that
 * polls it still sees progress. Init shows or hides through the UIAnimation that OnCreated has
 * found or added.
 */
#include "ui/UILoadGame.h"

#include "platform/engine/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/Time.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "services/LocalizedManager.h"

#include <algorithm>
#include <cmath>
#include <memory>

float UILoadGame::currentProcess = 0.0f;

namespace {
constexpr float StepWhenUnknown = 0.05f;
constexpr float ShowScaleSeconds = 0.25f;

const engine::StaticReset::Entry resetStatics{&UILoadGame::ResetStatics};
}  // namespace

void UILoadGame::ResetStatics() {
    currentProcess = 0.0f;
}

// An anim that is already set wins, then one found on the object. The two flags below are changed
// only on an animation added here, so one that was set up beforehand keeps its own.
void UILoadGame::OnCreated() {
    SetInstance(this);
    if (anim) return;
    if ((anim = gameObject().GetComponent<UIAnimation>())) return;
    anim = gameObject().AddComponent<UIAnimation>();
    // A screen without a set-up animation stays active, so routines hosted on it keep running.
    anim->hideAtStart = false;
    anim->hideAtEnd = false;
}

void UILoadGame::SetText(const engine::Handle<engine::Text>& label, const std::string& text) {
    if (engine::Text* shown = label.Get()) shown->text = text;
}

std::string UILoadGame::statusText() const { return statusLabel ? statusLabel->text : std::string(); }
std::string UILoadGame::percentText() const { return percentLabel ? percentLabel->text : std::string(); }
float UILoadGame::sliderValue() const { return processSlider ? processSlider->value() : 0.0f; }

// 32-bit maths on purpose: 0.1 + 0.6 x 0.5 is 0.39999998 and shows 39.
void UILoadGame::Process(float start, float end, float process, const std::string& status) {
    // -1 is compared exactly, so callers must pass that very value. Process(0.5, 1, 0.5) stores
    // 0.75 and shows 75%; a following -1 step brings it to about 0.8.
    currentProcess = process == -1.0f ? currentProcess + StepWhenUnknown : start + (end - start) * process;
    UILoadGame* self = instance();
    // The value is stored before this check, so a negative one is kept but not drawn.
    if (currentProcess < 0.0f || self == nullptr) return;
    // Rounds down, so 0.999 shows 99.
    const float percent = std::floor(currentProcess * 100.0f);
    // The screen never shows 100: the label keeps its last text.
    if (percent < 100.0f) SetText(self->percentLabel, std::to_string(static_cast<int>(percent)) + "%");
    // An empty status becomes the default text here, so blanking the line takes SetStatus or
    // ResetView.
    SetText(self->statusLabel, status.empty() ? LocalizedManager::Key(DefaultStatusKey) : status);
    if (engine::Slider* bar = self->processSlider.Get()) bar->SetValueWithoutNotify(currentProcess);
}

void UILoadGame::SetStatus(const std::string& status) {
    if (UILoadGame* self = instance()) SetText(self->statusLabel, status);
}

void UILoadGame::ResetView() {
    currentProcess = 0.0f;
    UILoadGame* self = instance();
    if (self == nullptr) return;
    SetText(self->percentLabel, "0%");
    SetText(self->statusLabel, "");
    if (engine::Slider* bar = self->processSlider.Get()) bar->SetValueWithoutNotify(0.0f);
}

// onDone is handed to the animation, so it does not run when there is no screen or no anim.
// DoRollBack tests for both before it relies on the callback.
void UILoadGame::Init(bool show, Callback onDone) {
    UILoadGame* self = instance();
    if (self == nullptr) return;
    UIAnimation* screen = self->anim.Get();
    if (!show) {
        if (screen) screen->Hide(std::move(onDone));
        return;
    }
    engine::Transform& transform = self->transform();
    engine::TweenManager::To([&transform] { return transform.localScale(); },
                             [&transform](glm::vec3 scale) { transform.SetLocalScale(scale); }, glm::vec3(1.0f),
                             ShowScaleSeconds)
        .SetTarget(self);
    // Reset before the show, so the screen does not appear with the last load's numbers.
    ResetView();
    if (screen) screen->Show(nullptr, std::move(onDone), true);
}

void UILoadGame::Hide() {
    UILoadGame* self = instance();
    if (UIAnimation* screen = self ? self->anim.Get() : nullptr) screen->Hide(nullptr);
}

engine::Routine UILoadGame::DoRollBack(Callback onDone, bool autoHide, std::string status) {
    while (RollBackStep(status)) co_await engine::NextFrame();
    // The caller hears of the end once, whatever becomes of the hide.
    auto reported = std::make_shared<bool>(false);
    // The animation may hold its copy of this callback after the routine has ended, so the flag is
    // shared rather than a local.
    auto report = [reported, onDone] {
        if (*reported) return;
        *reported = true;
        if (onDone) onDone();
    };
    // Looked up again, since the screen may have gone during the frames above.
    UILoadGame* self = instance();
    if (self) SetText(self->statusLabel, status);
    UIAnimation* screen = self ? self->anim.Get() : nullptr;
    if (!autoHide || screen == nullptr || screen->Status() == UIAnimStatus::IsHide) {
        // Nobody waits for this hide, so it gets no callback; the report follows directly.
        if (autoHide) Init(false, nullptr);
        report();
        co_return;
    }
    Init(false, report);
    // Unscaled time lets the wait run out even while the game's time scale is 0.
    const double start = engine::Time::unscaledTime();
    while (!*reported && engine::Time::unscaledTime() - start < HideWaitSeconds) co_await engine::NextFrame();
    // Does nothing if the hide has already reported.
    report();
}

bool UILoadGame::RollBackStep(const std::string& status) {
    if (currentProcess <= 0.0f) return false;
    // 10 % of the value per frame, but at least 0.01, so the end comes soon.
    currentProcess -= std::max(currentProcess * 0.1f, 0.01f);
    UILoadGame* self = instance();
    if (self == nullptr) return true;
    if (currentProcess * 100.0f >= 0.0f) {
        // Rounds to nearest, unlike Process: 0.496 shows 50% here and 49% there.
        SetText(self->percentLabel, std::to_string(static_cast<int>(std::lround(currentProcess * 100.0f))) + "%");
        if (!status.empty()) SetText(self->statusLabel, status);
        if (engine::Slider* bar = self->processSlider.Get()) bar->SetValueWithoutNotify(currentProcess);
    } else {
        // The last step usually lands just below 0. The bar and status then keep what they showed,
        // and the next call returns false.
        SetText(self->percentLabel, "!?");
    }
    return true;
}

void UILoadGame::Visit(engine::FieldVisitor& v) {
    using Need = engine::FieldVisitor::Need;
    // Without one the screen takes (or adds) its own object's.
    v("anim", anim, Need::Optional);
    v("statusLabel", statusLabel), v("percentLabel", percentLabel), v("processSlider", processSlider);
}
