#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "ui/UIAnimStatus.h"
#include "ui/UIAnimation.h"

// The in-game overlay over the running level. The screen manager shows it
// once loading has finished and hides it when the run ends.
class UIInGame : public engine::Component {
public:
    // Its own object's UIAnimation when not set.
    engine::Handle<UIAnimation> anim;

    static UIInGame* instance() { return instanceHandle.Get(); }
    // Each does nothing without an overlay.
    static void Show();
    static void Hide();
    // IsHide without an overlay.
    static UIAnimStatus Status();

    static void ResetStatics();

protected:
    void OnCreated() override;

private:
    static UIAnimation* Anim();

    static engine::Handle<UIInGame> instanceHandle;
};
