#pragma once
#include "core/GameState.h"
#include "platform/engine/Component.h"

#include <string>
#include <vector>

// Sets the camera animator's triggers from the game states: the main menu,
// loading, in game and the result.
class CameraAnimator : public engine::Component {
public:
    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<CameraAnimator>(); }
    // Triggers set so far, the newest last.
    std::vector<std::string> anim;

    // "" for states that set none.
    static const char* TriggerFor(GameState state);
    void OnStateChanged(GameState current);

protected:
    void OnFirstFrame() override;
};
