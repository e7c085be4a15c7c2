#pragma once
#include "gameplay/ContactResult.h"
#include "gameplay/ObjectBase.h"
#include "gameplay/PlayerActionState.h"
#include "level/MoveType.h"
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"
#include "platform/physics/LayerMask.h"
#include "platform/tween/TweenHandle.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <functional>
#include <optional>

namespace engine {
class Collider;
}
class NoteComponent;
class PlayerMoveController;
class RoadTile;

// The ball as the game sees it: touch turns into play, pause and steering;
// the song clock drives the body; each physics step judges the notes met.
class PlayerController : public ObjectBase {
public:
    static constexpr int ContactCapacity = 2;
    // A sweep longer than this is a placement, not a run.
    static constexpr float MaxSweep = 12.0f;
    // Enough pieces for a long hitch at full speed; beyond it a sweep thins out.
    static constexpr int MaxSweepPieces = 32;
    // Notes one sweep's box around its way takes in; a way that holds more is
    // swept in halves, this many times over at most.
    static constexpr int SweepCapacity = 16;
    static constexpr int MaxSweepSplits = 4;
    // A frame longer than this moves the ball in pieces of at most this length;
    // enough pieces for the longest frame the engine lets through.
    static constexpr float MaxPieceTime = 1.0f / 60.0f;
    static constexpr int MaxFramePieces = 24;

    // (segmentIndex, note, isPerfect) for every contacted note but START.
    static inline engine::Event<int, NoteComponent&, bool> OnPlayerHitSuccess;
    static inline engine::Event<int> OnPlayerStateChanged;
    static inline engine::Event<glm::vec3> OnPlayerMove;
    static inline engine::Event<glm::vec3, RoadTile*, bool> OnPlayerMoveStateProcessAction;
    static inline engine::Event<MoveType, float> OnPlayerMoveStateUpdate;

    // The running level's calls; empty ones go to the level itself. Tests
    // replace them to watch the ball's verdicts.
    struct LevelCalls {
        std::function<void(int)> gameOver;
        std::function<void()> gameComplete;
        std::function<int(float)> getStartIndex;
        std::function<void(int)> setCollectedStarIndex;
    };
    static inline LevelCalls levelCalls;
    static void GameOver(int index);
    static void GameComplete();
    static int GetStartIndex(float attime);
    static void SetCollectedStarIndex(int index);

    // Scene values.
    engine::Handle<PlayerMoveController> moveController;
    engine::LayerMask layerMask = engine::LayerMask::Everything();
    glm::vec3 boxSize{1.0f, 1.0f, 0.5f};
    glm::vec3 boxOffset{0.0f, 0.5f, 0.0f};
    float dragXSize = 2.5f;

    // The run.
    float speed = 0.0f;
    PlayerActionState playerActionState = PlayerActionState::HoldDrag;
    bool isFixDeltaX = false;
    int lastContactSegmentIndex = 0;
    glm::vec3 MovePosition{0.0f};
    std::array<NoteComponent*, ContactCapacity> cacheNoteComponent{};

    // The one in the scene, or null.
    static PlayerController* Current() { return current.Get(); }

    void SetSpeed(float value);
    void SetStartPosition(const glm::vec3& position);
    void FixXdelta(float x, bool lock);
    MoveType moveType() const;
    void SetMoveType(MoveType type);
    void ResetOffset();
    void UpdatePlayer(float attime, float deltaTime, int ballState);
    bool isPauseable() const;

    ContactResult DetectNote(const glm::vec3& position, std::array<NoteComponent*, ContactCapacity>& notes);
    void NoteContact(NoteComponent& note);
    void ItemContactProcess(NoteComponent& note);
    void ObstaclesContact();
    // One physics step's contacts: every note the ball's box met on its way
    // from the previous step's body position, in the order it met them.
    void DetectContacts();
    void RestartSweep();

    void OnPointerDown(glm::vec2 position);
    void OnPointerUp(glm::vec2 position);
    void OnPointer(glm::vec2 position, glm::vec2 delta);
    void Hold(glm::vec2 delta);
    void OnPlayerMoveStateProcess(glm::vec3 position, RoadTile* tile, bool enter);

    static void ResetStatics();

protected:
    void OnCreated() override;
    void OnFirstFrame() override;
    void OnFixedStep() override;
    void OnDestroyed() override;
    void Handle_StateChanged(ObjectState value) override;

private:
    glm::vec3 BodyPosition() const;
    int ContactAt(const glm::vec3& position, int contactedSoFar);
    int SweepContacts(const glm::vec3& from, const glm::vec3& to, int contactedSoFar, int depth);
    bool NearerLandingMet(int index, const glm::vec3& from, const glm::vec3& travel, int met) const;
    int JudgeOnce(NoteComponent& note, int contactedSoFar);
    void ApplyNoteType(NoteComponent& note, int segmentIndex, bool isPerfect);
    void CollectStar(NoteComponent& note);
    void MoveOnBonusRoad(float deltaTime);
    // `body` is the move controller, looked up once a frame.
    void MovePiece(PlayerMoveController& body, float attime, float pieceTime, int ballState);
    void TakeSteering();
    // What a physics step between two pieces of a long frame finds.
    bool CheckPiece();

    static inline engine::Handle<PlayerController> current;
    std::array<engine::Collider*, ContactCapacity> noteCollider{};
    // Notes met during one sweep, so that overlapping pieces judge each once.
    // Only those the sweep has met so far are read, so nothing clears it.
    std::array<NoteComponent*, ContactCapacity * MaxSweepPieces> sweepContacts{};
    struct SweepHit {
        NoteComponent* note = nullptr;
        // The share of the way at which the box first touches it.
        float at = 0.0f;
    };
    std::array<engine::Collider*, SweepCapacity> sweepColliders{};
    std::array<SweepHit, SweepCapacity> sweepHits{};
    // Where the ball stood on its way when it met the note being judged.
    std::optional<glm::vec3> metAt;
    // The row of the last landing: a ball comes down on one tile of a row,
    // and its box's edge over the next lane's tile is no second landing.
    float landedRow = 0.0f;
    NoteComponent* landedNote = nullptr;
    glm::vec3 lastSweep{0.0f};
    bool hasLastSweep = false;
    engine::TweenHandle fixTween;
};
