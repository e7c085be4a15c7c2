#include "ui/UILoadGame.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/StaticReset.h"
#include "platform/tween/TweenManager.h"
#include "ui/ComponentExtend.h"

#include <algorithm>
#include <cmath>

float UILoadGame::currentProcess = 0.0f;
engine::Handle<UILoadGame> UILoadGame::instanceHandle;

namespace {
constexpr float StepWhenUnknown = 0.05f;
constexpr float ShowScaleSeconds = 0.25f;

const bool registered = [] {
    engine::StaticReset::Register(&UILoadGame::ResetStatics);
    return true;
}();
}  // namespace

void UILoadGame::ResetStatics() {
    (void)registered;
    currentProcess = 0.0f;
    instanceHandle.Reset();
}

void UILoadGame::OnCreated() {
    instanceHandle = this;
    if (!anim) {
        anim = ComponentExtend::Get<UIAnimation>(gameObject());
        // The loader hosts its roll-back routines here: it stays active.
        anim->hideAtStart = false;
        anim->hideAtEnd = false;
    }
}

// 32-bit maths on purpose: 0.1 + 0.6 x 0.5 is 0.39999998 and shows 39.
void UILoadGame::Process(float start, float end, float process, const std::string& status) {
    currentProcess = process == -1.0f ? currentProcess + StepWhenUnknown : start + (end - start) * process;
    UILoadGame* self = instance();
    if (currentProcess < 0.0f || self == nullptr) return;
    const float percent = std::floor(currentProcess * 100.0f);
    // The screen never shows 100: the label keeps its last text.
    if (percent < 100.0f) self->percentLabel = std::to_string(static_cast<int>(percent));
    self->statusLabel = status.empty() ? std::string(DefaultStatus) : status;
    self->processSlider = currentProcess;
}

void UILoadGame::SetStatus(const std::string& status) {
    if (UILoadGame* self = instance()) self->statusLabel = status;
}

void UILoadGame::ResetView() {
    currentProcess = 0.0f;
    UILoadGame* self = instance();
    if (self == nullptr) return;
    self->percentLabel.assign(1, '0');  // not = "0": g++ 12 at -O3 warns falsely (-Wrestrict)
    self->statusLabel.clear();
    self->processSlider = 0.0f;
}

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
    ResetView();
    if (screen) screen->Show(nullptr, std::move(onDone), true);
}

void UILoadGame::Hide() {
    UILoadGame* self = instance();
    if (UIAnimation* screen = self ? self->anim.Get() : nullptr) screen->Hide(nullptr);
}

engine::Routine UILoadGame::DoRollBack(Callback onDone, bool autoHide, std::string status) {
    while (RollBackStep(onDone, autoHide, status)) co_await engine::NextFrame();
}

bool UILoadGame::RollBackStep(const Callback& onDone, bool autoHide, const std::string& status) {
    UILoadGame* self = instance();
    if (currentProcess <= 0.0f) {
        if (self) self->statusLabel = status;
        if (autoHide) Init(false, onDone);
        return false;
    }
    // 10 % of the value per frame, but at least 0.01, so the end comes soon.
    currentProcess -= std::max(currentProcess * 0.1f, 0.01f);
    if (self == nullptr) return true;
    if (currentProcess * 100.0f >= 0.0f) {
        self->percentLabel = std::to_string(static_cast<int>(std::lround(currentProcess * 100.0f)));
        if (!status.empty()) self->statusLabel = status;
        self->processSlider = currentProcess;
    } else {
        self->percentLabel = "!?";
    }
    return true;
}
