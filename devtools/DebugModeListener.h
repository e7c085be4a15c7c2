#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

// Lets any object follow developer mode: isOnEvent or isOffEvent runs at its
// first frame and on every set of the flag.
class DebugModeListener : public engine::Component {
public:
    engine::Event<> isOnEvent;
    engine::Event<> isOffEvent;

    void OnDebugModeChanged(bool isOn);

protected:
    void OnCreated() override;
    void OnFirstFrame() override;
};
