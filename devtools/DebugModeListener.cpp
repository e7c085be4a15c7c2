/*
 * Relays the static developer-mode event to an object's own two events: it subscribes at creation
 * and replays the current flag on the first frame, because a value set before subscribing would
 * otherwise be missed.
 */
#include "devtools/DebugModeListener.h"

#include "devtools/DebugMode.h"
#include "platform/engine/Handle.h"

void DebugModeListener::OnCreated() {
    const engine::Handle<DebugModeListener> self(this);
    DebugMode::OnDebugModeChanged.Add(*this, [self](bool isOn) {
        if (DebugModeListener* me = self.Get()) me->OnDebugModeChanged(isOn);
    });
}

void DebugModeListener::OnFirstFrame() { OnDebugModeChanged(DebugMode::isDebugMode); }

void DebugModeListener::OnDebugModeChanged(bool isOn) {
    if (isOn) isOnEvent.Invoke();
    else isOffEvent.Invoke();
}
