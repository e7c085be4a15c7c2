#pragma once
#include "core/GameState.h"
#include "level/MoveType.h"
#include "platform/engine/Component.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TrailRenderer.h"

#include <glm/vec3.hpp>

#include <cstdint>

#include <map>
#include <string>
#include <vector>

// A ball skin's animation driver: booleans and a trigger per game state and
// move state. Each trigger starts a clip of the skin's look: "Idle" bobs and
// breathes on the menus, "Hide" shrinks the ball away while a stage loads,
// "Reset" brings it back, "Roll" spins it and "Jump" squashes it into the
// jump and stretches it out. "Preview" turns the ball on the spot.
class PlayerAnimator : public engine::Cloneable<PlayerAnimator> {
public:
    // The skin's trails, which the ball's effects take over when it is worn.
    std::vector<engine::Handle<engine::ParticleSystem>> normalTrails;
    engine::Handle<engine::GameObject> jumpTrailsTransform;
    std::vector<engine::Handle<engine::TrailRenderer>> jumpTrails;
    MoveType lastMove = MoveType::None;
    std::string lastTrigger;
    std::map<std::string, bool> booleans;
    // Spin speed while rolling and jumping, degrees per second.
    float rollSpeed = 360.0f;
    // Turn on the spot while previewed, degrees per second.
    float previewTurnSpeed = 45.0f;

    // The idle bob: height and one breath's length.
    static constexpr float BobHeight = 0.18f;
    static constexpr float BobPeriod = 1.6f;
    static constexpr float BreatheShare = 0.05f;
    static constexpr float HideTime = 0.2f;
    static constexpr float ShowTime = 0.35f;

    // The clip the skin is in: the trigger that started it ("" before any).
    const std::string& Clip() const { return clip; }
    float ClipTime() const { return clipTime; }
    // The skin's scale and offset from its rest place at a clip's time: what
    // each frame draws. Pure, so that a pose does not hang on the frame rate.
    glm::vec3 ScaleAt(float time) const;
    glm::vec3 OffsetAt(float time) const;
    bool VisibleAt(float time) const;
    // The share of its size the ball has grown back to (or shrunk to).
    float AppearAt(float time) const;

    void OnPlayerStateChanged(GameState current, GameState last);
    void OnPlayerMoveStateUpdate(MoveType type, float duration);
    bool Bool(const std::string& name) const;
    // Moves the look on by dt seconds of game time.
    void Step(float dt);

    void Visit(engine::FieldVisitor& v) override {
        v("normalTrails", normalTrails), v("jumpTrailsTransform", jumpTrailsTransform), v("jumpTrails", jumpTrails);
    }

protected:
    void OnCreated() override;
    void OnFrame() override;

private:
    void Trigger(const std::string& name);
    // Sets the state's booleans, and its trigger when `triggers`.
    void ApplyState(GameState current, bool triggers);
    void Play(const std::string& name);
    void ShowRenderers(bool on);

    // The clips whose pose differs, told apart once when a clip begins
    // rather than by its name on every frame.
    enum class ClipKind : std::uint8_t { Other, Idle, Hide, Roll, Jump };
    // Read every frame: the booleans' two that the pose asks for, kept with them.
    void SetBool(const std::string& name, bool value);

    std::string clip;
    ClipKind clipKind = ClipKind::Other;
    bool preview = false;
    bool init = false;
    float clipTime = 0.0f;
    // The size share the ball had when the clip began: it grows back from it.
    float entryScale = 1.0f;
    bool shown = true;
};
