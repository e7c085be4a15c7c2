#pragma once
#include "core/BaseSingleton.h"
#include "platform/engine/Event.h"

// Per-frame broadcaster for code that is not a component.
class UpdateManager : public BaseSingleton<UpdateManager> {
public:
    using UpdateDelegate = engine::Event<float>;
    static UpdateDelegate OnUpdate;

protected:
    void OnFrame() override;
};
