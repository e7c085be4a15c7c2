#pragma once
#include "core/BaseSingleton.h"
#include "core/FrameEvent.h"

// Per-frame broadcaster for code that is not a component.
class UpdateManager : public BaseSingleton<UpdateManager> {
public:
    using UpdateDelegate = FrameEvent<UpdateManager, float>;
    static UpdateDelegate OnUpdate;
    // A listener joined OnUpdate.
    void WakeFrames() const { RestFrames(false); }

protected:
    void OnFrame() override;
};
