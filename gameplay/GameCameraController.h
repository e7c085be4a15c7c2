#pragma once
#include "core/BaseSingleton.h"
#include "core/GameState.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/CameraStateSet.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/Handle.h"

#include <string>

class RoadSegmentData;

// The camera rig as the running level and the ball see it: the brain on the
// real camera, the in-game virtual camera and the named set-ups. It plays a
// set-up per game state, keeps damping off while a level is built, and kicks
// the field of view when the ball lands after a long note. Without a rig in
// the scene the static calls only record.
class GameCameraController : public engine::Cloneable<GameCameraController, BaseSingleton<GameCameraController>> {
public:
    engine::Handle<engine::CameraBrain> brain;
    engine::Handle<engine::VirtualCamera> playCam;
    engine::Handle<engine::CameraStateSet> animator;

    float m_DampingX = 0.0f, m_DampingY = 0.0f, m_DampingZ = 0.0f;
    float m_HorizontalDamping = 0.0f, m_VerticalDamping = 0.0f, m_DeadZoneWidth = 0.0f;
    float playFieldOfView = 80.0f;
    float zoomPercent = 0.1f;
    float timeIn = 0.35f;
    float timeOut = 0.65f;

    static void SetEnable(bool on);
    static void PlayState(const std::string& state);

    void SetDamping(float transposerX, float transposerY, float transposerZ, float horizontalDamping,
                    float verticalDamping, float deadZoneWidth);
    // The narrowest view a landing gives: `playFieldOfView` times this.
    static constexpr float MinZoomShare = 0.5f;
    float ZoomInOf(float gapSeconds) const;

    static bool IsEnabled() { return enabled; }
    static const std::string& CurrentState() { return currentState; }
    static void ResetStatics();

    void Visit(engine::FieldVisitor& v) override {
        using Need = engine::FieldVisitor::Need;
        v("brain", brain, Need::Optional), v("playCam", playCam, Need::Optional), v("animator", animator, Need::Optional);
    }

protected:
    void OnInstanceCreated() override;
    void OnFirstFrame() override;

private:
    void GameStateManager_OnStateChanged(GameState current, GameState last);
    void OnJumpEnd(const RoadSegmentData* segment);
    void SetFieldOfView(float value);
    float FieldOfView() const;

    static inline bool enabled = true;
    static inline std::string currentState;
};
