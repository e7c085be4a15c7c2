#pragma once
#include "platform/engine/Component.h"

#include <functional>

// Follows the game's state: a new state's screens start with no control
// focused; while a run is played the arrow keys steer instead of walking the
// interface, and the window is told (a held mouse then hides the cursor).
class RunWatcher : public engine::Component {
public:
    // Told each time play starts or stops; may be empty.
    std::function<void(bool playing)> onRunPlaying;

protected:
    void OnCreated() override;
};
