#include "ui/UIInGame.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/StaticReset.h"

engine::Handle<UIInGame> UIInGame::instanceHandle;

namespace {
const bool registered = [] {
    engine::StaticReset::Register(&UIInGame::ResetStatics);
    return true;
}();
}  // namespace

void UIInGame::ResetStatics() {
    (void)registered;
    instanceHandle.Reset();
}

void UIInGame::OnCreated() {
    instanceHandle = this;
    if (!anim) anim = gameObject().GetComponent<UIAnimation>();
}

UIAnimation* UIInGame::Anim() {
    UIInGame* self = instance();
    if (self == nullptr) return nullptr;
    // The animation may be added after this component.
    if (!self->anim) self->anim = self->gameObject().GetComponent<UIAnimation>();
    return self->anim.Get();
}

void UIInGame::Show() {
    if (UIAnimation* animation = Anim()) animation->Show(nullptr, nullptr, false);
}

void UIInGame::Hide() {
    if (UIAnimation* animation = Anim()) animation->Hide(nullptr);
}

UIAnimStatus UIInGame::Status() {
    const UIAnimation* animation = Anim();
    return animation ? animation->Status() : UIAnimStatus::IsHide;
}
