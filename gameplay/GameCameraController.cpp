/*
 * Drives the camera rig from game states and landings. Handled states play a named set-up, change
 * the damping or do both; OnFirstFrame stores the play camera's settings, which Ready puts back
 * after Idle, LoadGame or Init has zeroed the damping. A landing on a segment with visual
 * vibration tweens the field of view to the value from ZoomInOf and then back to playFieldOfView.
 */
#include "gameplay/GameCameraController.h"

#include "core/GameStateManager.h"
#include "gameplay/RoadController.h"
#include "level/RoadSegmentData.h"
#include "platform/engine/StaticReset.h"
#include "platform/tween/TweenManager.h"

#include <algorithm>

namespace {
// The enabled flag and the state name are static and outlive a rig, so they need a reset of their
// own.
const engine::StaticReset::Entry resetStatics{[] { GameCameraController::ResetStatics(); }};
}

void GameCameraController::SetEnable(bool on) {
    enabled = on;
    if (GameCameraController* rig = Instance())
        if (engine::CameraBrain* brain = rig->brain.Get()) brain->SetEnabled(on);
}

void GameCameraController::PlayState(const std::string& state) {
    currentState = state;
    if (GameCameraController* rig = Instance())
        if (engine::CameraStateSet* states = rig->animator.Get()) states->Play(state);
}

void GameCameraController::ResetStatics() {
    enabled = true;
    currentState.clear();
}

void GameCameraController::OnInstanceCreated() {
    GameStateManager::Listen(StatePhase::Scenery, *this,
                             [this](GameState current, GameState last) { GameStateManager_OnStateChanged(current, last); });
    RoadController::OnJumpEnd.Add(*this, [this](const RoadSegmentData* segment) { OnJumpEnd(segment); });
}

// Takes the camera's values as they stand, so it has to run before damping is first zeroed;
// otherwise zeros would be stored as the play settings. Without a play camera the defaults remain.
void GameCameraController::OnFirstFrame() {
    engine::VirtualCamera* camera = playCam.Get();
    if (camera == nullptr) return;
    m_DampingX = camera->transposer.m_XDamping;
    m_DampingY = camera->transposer.m_YDamping;
    m_DampingZ = camera->transposer.m_ZDamping;
    m_HorizontalDamping = camera->composer.m_HorizontalDamping;
    m_VerticalDamping = camera->composer.m_VerticalDamping;
    m_DeadZoneWidth = camera->composer.m_DeadZoneWidth;
    playFieldOfView = camera->m_FieldOfView;
}

void GameCameraController::SetDamping(float transposerX, float transposerY, float transposerZ,
                                      float horizontalDamping, float verticalDamping, float deadZoneWidth) {
    engine::VirtualCamera* camera = playCam.Get();
    if (camera == nullptr) return;
    camera->transposer.m_XDamping = transposerX;
    camera->transposer.m_YDamping = transposerY;
    camera->transposer.m_ZDamping = transposerZ;
    camera->composer.m_HorizontalDamping = horizontalDamping;
    camera->composer.m_VerticalDamping = verticalDamping;
    camera->composer.m_DeadZoneWidth = deadZoneWidth;
}

void GameCameraController::GameStateManager_OnStateChanged(GameState current, GameState) {
    switch (current) {
    case GameState::None: PlayState("None"); break;
    case GameState::Idle:
    case GameState::LoadGame:
        SetDamping(0, 0, 0, 0, 0, 0);
        SetEnable(true);
        PlayState("Idle");
        break;
    case GameState::Init:
        SetDamping(0, 0, 0, 0, 0, 0);
        SetEnable(true);
        break;
    case GameState::Ready:
        PlayState("Ready");
        // Removes what a landing kick may have left in the view before play starts.
        SetFieldOfView(playFieldOfView);
        SetDamping(m_DampingX, m_DampingY, m_DampingZ, m_HorizontalDamping, m_VerticalDamping, m_DeadZoneWidth);
        break;
    case GameState::Play: PlayState("Play"); break;
    case GameState::WaitComplete: PlayState("GameComplete"); break;
    case GameState::Shop: PlayState("Shop"); break;
    // Other states leave the set-up, damping and view as they are.
    default: break;
    }
}

// A long gap would narrow the view to nothing or turn it inside out: the
// kick stays between half and one and a half times the play view.
float GameCameraController::ZoomInOf(float gapSeconds) const {
    // With a view of 80 and a zoomPercent of 0.1, a gap of 2 seconds gives 64; a gap of 7 would
    // give 24 and is held at 40.
    const float wanted = playFieldOfView * (1.0f - zoomPercent * gapSeconds);
    return std::clamp(wanted, playFieldOfView * MinZoomShare, playFieldOfView * (2.0f - MinZoomShare));
}

float GameCameraController::FieldOfView() const {
    const engine::VirtualCamera* camera = playCam.Get();
    return camera ? camera->m_FieldOfView : playFieldOfView;
}

void GameCameraController::SetFieldOfView(float value) {
    if (engine::VirtualCamera* camera = playCam.Get()) camera->m_FieldOfView = value;
}

void GameCameraController::OnJumpEnd(const RoadSegmentData* segment) {
    // Such a landing also leaves a kick already in progress alone.
    if (segment == nullptr || segment->visualVibration <= 0 || zoomPercent == 0.0f) return;
    const float zoomIn = ZoomInOf(segment->deltaTimeWithPrev);
    // Stops a zoom-in still running under this object; with the view reset below, the new kick
    // starts from the play view and not from halfway.
    engine::TweenManager::Kill(&gameObject());
    SetFieldOfView(playFieldOfView);
    // The tween callbacks may run after the rig is gone, so they hold a handle and test it instead
    // of using this.
    engine::Handle<GameCameraController> self(this);
    const auto get = [self] { return self.Get() ? self->FieldOfView() : 0.0f; };
    const auto set = [self](float value) {
        if (self.Get()) self->SetFieldOfView(value);
    };
    // Copied because the completion callback starts the way back later and must not read members
    // of the rig then.
    const float back = playFieldOfView;
    const float out = timeOut;
    // The way back is created only on completion, so the two tweens follow each other: 0.35
    // seconds in and 0.65 out with the default times.
    engine::TweenManager::To(get, set, zoomIn, timeIn)
        .SetEase(engine::Ease::InCubic)
        .SetTarget(&gameObject())
        .OnComplete([get, set, back, out] { engine::TweenManager::To(get, set, back, out).SetEase(engine::Ease::OutCubic); });
}
