#pragma once
// Sprites that flash and transforms that pulse on the beats the menu's
// music analysis finds; they listen only while enabled.
#include "core/GameState.h"
#include "gameplay/QualityManager.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Subscription.h"
#include "platform/render/SpriteRenderer.h"

#include <glm/vec4.hpp>

#include <vector>

// Whether a beat counts in the current state and quality.
bool BeatAllowed(GameState onlyBeatOn, Quality onlyDoThan);

class UIOnBeatColor : public engine::Component {
public:
    // Flash by alpha from the beat strength instead of by colour.
    bool useBeatDataToAlpha = true;
    float scaleBeatDataToAlpha = 0.5f;
    std::vector<engine::Handle<engine::SpriteRenderer>> spriteOnBeats;
    glm::vec4 startColor{1.0f};
    // Its alpha caps the strength-driven alpha.
    glm::vec4 endColor{1.0f};
    GameState onlyBeatOn = GameState::None;
    Quality onlyDoThan = Quality::Low;

    // data: the beat's spectrum peak.
    void OnRhythmHandle(float data);
    // One colour flash of every sprite without the gates.
    void DoColor();

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    engine::Subscription beat;
};

class UIOnBeatScale : public engine::Component {
public:
    std::vector<engine::Handle<engine::GameObject>> transformsOnBeat;
    float scaleFrom = 1.0f;
    float scaleTo = 1.05f;
    float timeAnimation = 0.35f;
    GameState onlyBeatOn = GameState::None;
    Quality onlyDoThan = Quality::Low;
    // The next one to pulse.
    int indexOnBeat = 0;

    void OnRhythmHandle(float data);

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    engine::Subscription beat;
};
