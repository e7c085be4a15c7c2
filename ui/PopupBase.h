#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/StaticInstance.h"
#include "platform/ui/Selectable.h"
#include "ui/ChildListExtend.h"
#include "ui/UIAnimStatus.h"
#include "ui/UIAnimation.h"

#include <functional>
#include <vector>

// Base of list popups with their own show animation and a static instance of
// the concrete popup class T. The back key reads `status` without an instance.
template <class T>
class PopupBase : public ChildListExtend, public engine::StaticInstance<T> {
public:
    using Callback = UIAnimation::Callback;

    // The popup's animation; its own object's UIAnimation when not set.
    engine::Handle<UIAnimation> anim;
    // Notice markers, hidden when the popup is created.
    std::vector<engine::Handle<engine::GameObject>> notices;
    // Wired by the subclass.
    engine::Handle<engine::Button> backButton;

    static T* instance() { return engine::StaticInstance<T>::instance(); }
    static void SetInstance(T* popup) { engine::StaticInstance<T>::SetInstance(popup); }

    // The instance's animation status; IsHide without instance or animation.
    static UIAnimStatus status() {
        const T* popup = instance();
        const UIAnimation* animation = popup ? popup->anim.Get() : nullptr;
        return animation ? animation->Status() : UIAnimStatus::IsHide;
    }
    static bool isAnimation() {
        const UIAnimStatus now = status();
        return now == UIAnimStatus::IsAnimationShow || now == UIAnimStatus::IsAnimationHide;
    }

    virtual void InitData() = 0;
    virtual void FillData() = 0;

    // Fills this popup first, also when the show is then dropped or finds
    // the popup shown already; the show goes to the instance's animation.
    virtual void AnimShow(Callback onStart = nullptr, Callback onCompleted = nullptr, Callback onHide = nullptr) {
        InitData();
        FillData();
        if (UIAnimation* animation = InstanceAnim()) animation->Show(onStart, onCompleted, onHide, true);
    }
    virtual void AnimHide(Callback onHide = nullptr) {
        if (UIAnimation* animation = InstanceAnim()) animation->Hide(onHide);
    }

protected:
    void OnCreated() override {
        SetInstance(static_cast<T*>(this));
        ChildListExtend::OnCreated();
        if (!anim) anim = gameObject().template GetComponent<UIAnimation>();
        for (const engine::Handle<engine::GameObject>& notice : notices)
            if (engine::GameObject* marker = notice.Get()) marker->SetActive(false);
    }

private:
    static UIAnimation* InstanceAnim() {
        T* popup = instance();
        return popup ? popup->anim.Get() : nullptr;
    }
};
