#pragma once
#include "platform/engine/Component.h"

#include <map>
#include <random>
#include <string>

// Plays the character's clips from the player's states: run, ready, idle,
// a random strike on every contact, the jump at the end and the fall. Its
// own look answers each trigger with a short pulse.
class CharactorAnimationController : public engine::Cloneable<CharactorAnimationController> {
public:
    static constexpr float EndJumpSpeed = 0.53199995f;
    static constexpr float PulseTime = 0.2f;
    static constexpr float PulseScale = 0.3f;

    // The animator's state as the clips read it.
    std::string lastTrigger;
    std::string baseLayerState;
    std::map<std::string, float> floats;

    void OnPlayerStateChanged(int state);

protected:
    void OnCreated() override;
    void OnFrame() override;

private:
    void Trigger(const std::string& name);

    std::minstd_rand pick_{31};
    float pulse_ = 0.0f;
    float baseScale_ = 1.0f;
};
