#pragma once
#include "core/GameState.h"
#include "platform/engine/Component.h"

// Sends the publisher's start-up steps of a first run: loading starts once
// the save is loaded, and ends when the start-up hands over to the menu.
// The run's own steps are sent by the play statistics.
class CorvantaLogListener : public engine::Component {
protected:
    void OnCreated() override;

private:
    static void OnStateChanged(GameState current, GameState last);
};
