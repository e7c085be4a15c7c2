#include "ui/UIAnimation.h"

#include "platform/engine/GameObject.h"
#include "ui/UIManager.h"

#include <algorithm>
#include <utility>

namespace {
void AddOnce(std::vector<engine::Handle<UIAnimation>>& list, UIAnimation* element) {
    const engine::Handle<UIAnimation> handle(element);
    if (std::find(list.begin(), list.end(), handle) == list.end()) list.push_back(handle);
}
}  // namespace

void UIAnimation::Show(Callback onStart, Callback onCompleted, bool playback) {
    Show(std::move(onStart), std::move(onCompleted), nullptr, playback);
}

void UIAnimation::Show(Callback onStart, Callback onCompleted, Callback onHide, bool /*playback*/) {
    onHideCompleted = std::move(onHide);
    if (status != UIAnimStatus::IsHide) return;
    Register();
    SetStatus(UIAnimStatus::IsAnimationShow);
    gameObject().SetActive(true);
    if (onStart) onStart();
    SetStatus(UIAnimStatus::IsShow);
    if (onCompleted) onCompleted();
}

void UIAnimation::Hide(Callback onCompleted) {
    if (status != UIAnimStatus::IsShow) return;
    Register();
    SetStatus(UIAnimStatus::IsAnimationHide);
    SetStatus(UIAnimStatus::IsHide);
    if (onCompleted) onCompleted();
    if (onHideCompleted) std::exchange(onHideCompleted, nullptr)();
    gameObject().SetActive(!hideAtEnd);
}

void UIAnimation::SetStatus(UIAnimStatus value) {
    if (value == status) return;
    status = value;
    OnStatusChanged.Invoke(value);
}

void UIAnimation::Register() {
    switch (navigation) {
        case NavigationType::Screen:
            AddOnce(UIManager::ScreenList, this);
            UIManager::CurScreen = this;
            break;
        case NavigationType::Popup:
            AddOnce(UIManager::PopupList, this);
            UIManager::CurPopup = this;
            break;
        default: AddOnce(UIManager::OtherList, this); break;
    }
}
