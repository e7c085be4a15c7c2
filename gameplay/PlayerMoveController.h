#pragma once
#include "core/GenericObjectBase.h"
#include "level/JumpData.h"
#include "level/MoveType.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/physics/LayerMask.h"

#include <glm/vec3.hpp>

#include <array>
#include <optional>

namespace engine {
class CharacterController;
class Collider;
}
class GameplayConfigs;
class MoveActionSpot;
class RoadSegmentData;

// The ball's body: runs toward the road point of the song clock, follows the
// steering target, falls onto the tiles or flies a jump arc, and takes the
// jump spots the road lays out.
class PlayerMoveController : public GenericObjectBase<MoveType> {
public:
    // Below the pre-death height: the running level stops streaming.
    static inline bool outOfRoad = false;
    // Landing point, under the body.
    static inline engine::Event<glm::vec3> OnJumpEnd;

    // Scene values. Null configs read the level maths' tuning.
    const GameplayConfigs* configs = nullptr;
    engine::Handle<engine::GameObject> Render;
    engine::Handle<engine::GameObject> subRender;
    engine::Handle<engine::GameObject> groupFx;
    engine::Handle<engine::GameObject> jumpTrailFx;
    engine::Handle<engine::GameObject> jumpEndFx;
    engine::LayerMask groundContact = engine::LayerMask::Everything();
    float bodyRadius = 0.5f;
    glm::vec3 endDirection{0.0f, 0.2f, 1.0f};
    float subRenderHideY = 10.0f;
    float smoothX = 5.0f;
    glm::vec3 scaleDown{1.2f, 0.6f, 1.2f};
    bool _isAuto = false;
    float autoSpeed = 30.0f;

    // The run.
    bool grounded = false;
    glm::vec3 moveDirection{0.0f};
    glm::vec3 moveDestination{0.0f};
    glm::vec3 right{1.0f, 0.0f, 0.0f};
    float Speed = 0.0f;
    float subRenderBaseY = 0.0f;
    glm::vec3 jumppos{0.0f};
    float deltaz = 0.0f;
    float currentRight = 0.0f;
    const RoadSegmentData* target = nullptr;
    bool isJumpEnd = false;
    int physicContactCount = 0;
    JumpData jumpData3D;
    float jumpDuration = -1.0f;
    float jumpTime = -1.0f;
    glm::vec3 jumpStart{0.0f};
    glm::vec3 jumpEnd{0.0f};
    float jumpStartTime = 0.0f;

    engine::CharacterController* controller() const { return characterController; }
    const GameplayConfigs& Configs() const;
    bool isAuto() const;
    bool IsJumping() const { return jumpTime >= 0.0f && jumpTime <= jumpDuration; }
    MoveActionSpot* moveActionSpot() const;

    // One frame's motion; the second form moves by a share of a long frame.
    void UpdateMove(const glm::vec3& parentTransform, float offsetY);
    void UpdateMove(const glm::vec3& parentTransform, float offsetY, float frameTime);
    // An arc of the foot from launch to target over the road's z, taking
    // duration on the song clock. While an arc lands where this one leaves,
    // this one waits for that landing.
    void Jump(const glm::vec3& launch, const glm::vec3& target, float duration, float startTime);
    // Moves the steering target by x along the body's right: the finger's
    // travel adds up, so the ball goes where the finger took it.
    void MoveDeltaX(float x);
    void SetDeltaX(float x) { right.x = x; }
    void Reset();
    void MoveReady();
    void MoveHide();
    void HideRender(bool v);
    void JumpAnimate(float duration);
    void MoveToEnd();
    void UpdatePosition(const glm::vec3& pos, const glm::vec3& forward);
    glm::vec3 RenderPosition() const;
    glm::vec3 SubPosition() const;
    glm::vec3 Position() const;

    // One physics step's spot probe, swept from the previous probe point.
    void ProbeSpots();
    // Forget the sweep origin after the body was placed, so no sweep spans it.
    void RestartSweep();

    void RoadController_OnNoteTargetChanged(const RoadSegmentData* segmentData);

    static void ResetStatics();

protected:
    void OnCreated() override;
    void OnFixedStep() override;

private:
    void Steer(float frameTime, bool automatic);
    void UpdateVertical(float frameTime);
    void StartArc(const glm::vec3& launch, const glm::vec3& target, float duration, float startTime);
    void Land();
    void UpdateEffects();
    void CheckHeights();
    bool ProbeAt(const glm::vec3& point);
    bool NearWay(const glm::vec3& from, const glm::vec3& to, float distance);
    void TakeSpot(MoveActionSpot& spot);
    engine::Routine DelayTarget(const RoadSegmentData* segment, float delay);

    engine::CharacterController* characterController = nullptr;
    std::array<engine::Collider*, 1> contactColliders{};
    engine::Handle<MoveActionSpot> spotFound;
    // The next jump, taken while the arc before it was still coming down.
    struct QueuedJump {
        glm::vec3 launch{0.0f};
        glm::vec3 target{0.0f};
        float duration = 0.0f;
        float startTime = 0.0f;
    };
    std::optional<QueuedJump> queuedJump;
    glm::vec3 lastProbe{0.0f};
    bool hasLastProbe = false;
    bool deathReported = false;
};
