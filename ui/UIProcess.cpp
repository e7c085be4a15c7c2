#include "ui/UIProcess.h"

#include "core/GameStatistics.h"
#include "platform/engine/StaticReset.h"

int UIProcess::currentCheckPoint = -1;
engine::Handle<UIProcess> UIProcess::instanceHandle;

namespace {
const bool registered = [] {
    engine::StaticReset::Register(&UIProcess::ResetStatics);
    return true;
}();
}  // namespace

void UIProcess::ResetStatics() {
    (void)registered;
    currentCheckPoint = -1;
    instanceHandle.Reset();
}

void UIProcess::OnCreated() {
    instanceHandle = this;
    GameStatistics::OnProcessChanged.Add(*this, [this](float value) { SetProcess(value); });
    GameStatistics::OnTotalProcessChanged.Add(*this, [this](float) { Init(); });
    GameStatistics::OnStarsChanged.Add(*this, [this](int stars) {
        if (stars > 0 && isUpdateStars) SetCheckPoint(stars - 1);
    });
}

void UIProcess::SetStar(int checkPointIndex) {
    UIProcess* self = instance();
    if (self == nullptr || self->isUpdateStars) return;
    if (checkPointIndex < 0 || checkPointIndex >= static_cast<int>(self->checkPointComplete.size())) return;
    engine::GameObject* mark = self->checkPointComplete[static_cast<std::size_t>(checkPointIndex)].Get();
    if (mark != nullptr && !mark->activeSelf()) mark->SetActive(true);
}

void UIProcess::Init() {
    currentCheckPoint = -1;
    SetProcess(0.0f);
    for (const auto& handle : checkPointComplete) {
        if (engine::GameObject* mark = handle.Get()) mark->SetActive(false);
    }
}

void UIProcess::SetProcess(float endValue) { lastProcess = endValue; }

void UIProcess::SetCheckPoint(int checkPoint) {
    if (checkPoint == currentCheckPoint || !isShowCheckPoints) return;
    currentCheckPoint = checkPoint;
    for (std::size_t i = 0; i < checkPointComplete.size(); ++i) {
        if (engine::GameObject* mark = checkPointComplete[i].Get()) {
            mark->SetActive(static_cast<int>(i) <= currentCheckPoint);
        }
    }
}
