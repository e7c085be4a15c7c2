#pragma once
#include "platform/engine/Component.h"

#include <functional>

// The program's --auto: the game plays every run by itself. Its automatic
// player steers, and a tap on the touch panel starts each run once the level
// is ready; the menus are left to the input script or a person.
class AutoPlayer : public engine::Component {
public:
    // Delivers one tap on the touch panel.
    std::function<void()> tapPanel;

protected:
    void OnCreated() override;
    void OnFirstFrame() override;
    void OnFrame() override;
};
