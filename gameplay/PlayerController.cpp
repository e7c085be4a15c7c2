#include "gameplay/PlayerController.h"

#include "core/DataManager.h"
#include "core/GameConfig.h"
#include "core/GameStateManager.h"
#include "core/GameStatistics.h"
#include "core/StageData.h"
#include "gameplay/InputController.h"
#include "gameplay/NoteComponent.h"
#include "gameplay/PlayerMoveController.h"
#include "gameplay/RoadController.h"
#include "gameplay/RoadPiece.h"
#include "gameplay/RoadTile.h"
#include "level/LevelManager.h"
#include "level/LevelMaths.h"
#include "level/TileData.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/SameBits.h"
#include "platform/engine/StaticReset.h"
#include "platform/input/EventSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/ShapeOverlap.h"
#include "platform/tween/TweenManager.h"
#include "ui/UIProcess.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <span>

namespace {
const engine::StaticReset::Entry resetStatics{&PlayerController::ResetStatics};

constexpr const char* Tag = "PlayerController";
constexpr const char* TouchPanelName = "TouchPanel";

bool IsInState(GameState state) { return GameStateManager::CurrentState() == state; }

int LevelLastIndex() {
    const LevelMap* map = LevelManager::GetLevelMap();
    if (map == nullptr) map = LevelMaths::workingMap;
    return map ? map->levelLastIndex() : 0;
}

bool IsActionNote(NoteObjectType type) {
    const int value = static_cast<int>(type);
    return (value >= static_cast<int>(NoteObjectType::X1S) && value <= static_cast<int>(NoteObjectType::CP2)) ||
           type == NoteObjectType::X1L || type == NoteObjectType::X1N;
}

// A sphere stands in as the box around it; the road's notes are boxes.
engine::OrientedBox ShapeBox(const engine::WorldShape& shape) {
    if (const auto* box = std::get_if<engine::OrientedBox>(&shape)) return *box;
    const auto& sphere = std::get<engine::Sphere>(shape);
    return {sphere.center, glm::vec3(sphere.radius), glm::mat3(1.0f)};
}

// The row a landing note's tile lies in: its time on the road. A note on no
// tile is a row of its own.
bool LandingRow(const NoteComponent& note, float& row) {
    const RoadTile* tile = note.tileHolder.Get();
    if (!IsActionNote(note.Type()) || tile == nullptr || tile->data == nullptr) return false;
    row = tile->data->attime;
    return true;
}

// Where a sweep's box may touch anything: `asked` is the reach its query
// asks the world's list with, so that the few the world keeps near the ball
// stay as the query would leave them; `within` holds the box's own depth
// along the road. An unturned box also lies within `halfX` of `x` across it.
struct SweepReach {
    engine::Reach asked;
    engine::Reach within;
    bool unturned = false;
    float x = 0.0f;
    float halfX = 0.0f;
};

// False only when nothing the world lists for `mask` can touch the box: each
// lies beyond its reach along the road, or beyond its bounds across it by
// more than any rounding. The query would then find nothing.
bool AnyReaches(engine::LayerMask mask, const SweepReach& way) {
    engine::PhysicsWorld& world = engine::PhysicsWorld::Instance();
    const std::vector<engine::PhysicsWorld::Taking>& list = world.TakingPartNear(mask, way.asked);
    const engine::Reach* const reaches = world.reaches();
    for (const engine::PhysicsWorld::Taking& taking : list) {
        if (!reaches[taking.slot].Meets(way.within)) continue;
        if (!way.unturned) return true;
        // Notes in the lanes beside the ball's lie level with it along the road.
        const engine::Sphere bounds = engine::QuickBounds(*taking.collider);
        const float extent = bounds.radius + way.halfX;
        const float margin = 1e-3f + extent * 2e-3f + std::fabs(way.x) * 1e-5f;
        if (!(std::fabs(bounds.center.x - way.x) - extent > margin)) return true;
    }
    return false;
}

bool IsObstacleNote(NoteObjectType type) {
    const int value = static_cast<int>(type);
    return value >= static_cast<int>(NoteObjectType::O1S) && value <= static_cast<int>(NoteObjectType::O2R);
}

}  // namespace

void PlayerController::ResetStatics() {
    OnPlayerHitSuccess.Clear();
    OnPlayerStateChanged.Clear();
    OnPlayerMove.Clear();
    OnPlayerMoveStateProcessAction.Clear();
    OnPlayerMoveStateUpdate.Clear();
    levelCalls = {};
    current.Reset();
}

// --- the running level's calls ------------------------------------------------

void PlayerController::GameOver(int index) {
    if (levelCalls.gameOver) levelCalls.gameOver(index);
    else LevelManager::GameOver(index);
}

void PlayerController::GameComplete() {
    if (levelCalls.gameComplete) levelCalls.gameComplete();
    else LevelManager::GameComplete();
}

int PlayerController::GetStartIndex(float attime) {
    return levelCalls.getStartIndex ? levelCalls.getStartIndex(attime) : LevelManager::GetStartIndex(attime);
}

void PlayerController::SetCollectedStarIndex(int index) {
    if (levelCalls.setCollectedStarIndex) levelCalls.setCollectedStarIndex(index);
    else LevelManager::SetCollectedStarIndex(index);
}

// --- lifecycle ----------------------------------------------------------------

void PlayerController::OnCreated() {
    ObjectBase::OnCreated();
    current = this;
    InputController::OnPressEvent.Add(*this, [this](glm::vec2 position) { OnPointerDown(position); });
    InputController::OnReleaseEvent.Add(*this, [this](glm::vec2 position) { OnPointerUp(position); });
    InputController::OnDragEvent.Add(*this,
                                     [this](glm::vec2 position, glm::vec2 delta) { OnPointer(position, delta); });
    OnPlayerMoveStateProcessAction.Add(*this, [this](glm::vec3 position, RoadTile* tile, bool enter) {
        OnPlayerMoveStateProcess(position, tile, enter);
    });
}

void PlayerController::OnFirstFrame() {
    SetState(ObjectState::None);
    LastState = ObjectState::None;
}

void PlayerController::OnDestroyed() {
    if (current.Get() == this) current.Reset();
}

void PlayerController::Handle_StateChanged(ObjectState value) {
    switch (value) {
        case ObjectState::Idle:
            if (moveController != nullptr) moveController->HideRender(false);
            break;
        case ObjectState::DoActionPerfectLeft:
        case ObjectState::DoActionPerfectRight:
        case ObjectState::DoActionNormalLeft:
        case ObjectState::DoActionNormalRight: SetState(ObjectState::DoAction); break;
        case ObjectState::Victory:
        case ObjectState::Die:
            if (moveController != nullptr) moveController->HideRender(true);
            break;
        case ObjectState::Init:
            if (moveController != nullptr) moveController->HideRender(false);
            ResetOffset();
            SetState(ObjectState::Idle);
            PlayerMoveController::outOfRoad = false;
            break;
        default: break;
    }
    OnPlayerStateChanged.Invoke(static_cast<int>(value));
}

// --- driving the body ---------------------------------------------------------

glm::vec3 PlayerController::BodyPosition() const {
    return moveController != nullptr ? moveController->transform().position() : transform().position();
}

void PlayerController::SetSpeed(float value) {
    speed = value;
    if (moveController != nullptr) moveController->Speed = value;
}

void PlayerController::SetStartPosition(const glm::vec3& position) {
    if (moveController == nullptr) return;
    moveController->gameObject().SetActive(true);
    moveController->UpdatePosition(position, transform().forward());
    RestartSweep();
}

void PlayerController::FixXdelta(float x, bool lock) {
    isFixDeltaX = lock;
    if (moveController == nullptr) return;
    PlayerMoveController* body = moveController.Get();
    fixTween.Kill();
    fixTween = engine::TweenManager::To([body] { return body->right.x; }, [body](float v) { body->right.x = v; }, x,
                                        0.5f)
                   .SetTarget(body);
}

MoveType PlayerController::moveType() const {
    return moveController != nullptr ? moveController->State() : MoveType::None;
}

void PlayerController::SetMoveType(MoveType type) {
    if (moveController != nullptr) moveController->SetState(type);
}

void PlayerController::ResetOffset() {
    if (moveController == nullptr) return;
    moveController->right = glm::vec3(0.0f);
    moveController->Reset();
    RestartSweep();
}

void PlayerController::UpdatePlayer(float attime, float deltaTime, int ballState) {
    PlayerMoveController* body = moveController.Get();
    if (State() == ObjectState::Victory || body == nullptr) return;
    if (ballState != 2 && ballState != 3 && ballState != 4) return;
    // A long frame moves in pieces no longer than a normal frame, each with
    // the physics checks between them, so a hitch never carries the ball
    // through the tile it stands on or past a sliding tile that rides with it.
    const float frame = std::isfinite(deltaTime) ? std::max(0.0f, deltaTime) : 0.0f;
    // Mostly a frame is one piece, at the song time itself.
    if (frame <= MaxPieceTime) {
        MovePiece(*body, attime, frame, ballState);
        return;
    }
    const int pieces = std::clamp(static_cast<int>(std::ceil(frame / MaxPieceTime - 1e-4f)), 1, MaxFramePieces);
    const float piece = frame / static_cast<float>(pieces);
    for (int i = 1; i <= pieces; ++i) {
        if (i > 1) {
            if (!CheckPiece()) return;
            body = moveController.Get();
        }
        MovePiece(*body, attime - piece * static_cast<float>(pieces - i), piece, ballState);
    }
}

// False once the run has stopped, before or after the checks.
bool PlayerController::CheckPiece() {
    const auto running = [this] { return IsInState(GameState::Play) && State() != ObjectState::Victory; };
    if (!running()) return false;
    DetectContacts();
    moveController->ProbeSpots();
    return running();
}

// Inline into the frame's loop over its pieces, mostly just the one.
[[gnu::always_inline]] inline void PlayerController::MovePiece(PlayerMoveController& body, float attime,
                                                               float pieceTime, int ballState) {
    if (ballState == 4) {
        MoveOnBonusRoad(pieceTime);
        return;
    }
    MovePosition = LevelMaths::GetPositionAttime(attime);
    body.UpdateMove(MovePosition, 0.0f, pieceTime);
    OnPlayerMove.Invoke(MovePosition);
}

void PlayerController::MoveOnBonusRoad(float deltaTime) {
    const glm::vec3 body = BodyPosition();
    bool done = false;
    speed = LevelMaths::GetBonusRoadSpeed(body, done);
    if (done) {
        GameComplete();
        SetState(ObjectState::Victory);
        return;
    }
    const glm::vec3 direction = LevelMaths::configs.feverDirection;
    const float length = glm::length(direction);
    const glm::vec3 unit = length > 0.0f ? direction / length : glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 p = body + unit * speed * deltaTime;
    MovePosition = glm::vec3(0.0f, p.y, p.z);
    moveController->UpdateMove(MovePosition, p.y - body.y, deltaTime);
}

bool PlayerController::isPauseable() const {
    if (!IsInState(GameState::Play)) return false;
    const float songTime = LevelManager::GetRealtime();
    if (!(songTime < LevelManager::levelTimeEnd() && songTime > 0.05f)) return false;
    if (!(BodyPosition().y > RoadController::PreDeathHeight)) return false;
    const auto stage = DataManager::CurrentStage();
    if (stage == nullptr || stage->index != 0) return false;
    const float process = GameStatistics::Process();
    const float threshold = LevelMaths::Config().gameShowTutorialControl();
    if (!(process < threshold)) return false;
    engine::Log::InfoF(Tag, "isPauseable: {} {}", process, threshold);
    return true;
}

// --- touches ------------------------------------------------------------------

void PlayerController::OnPointerDown(glm::vec2 /*position*/) {
    if (!IsInState(GameState::Ready) && !IsInState(GameState::Pause)) return;
    const engine::EventSystem* events = engine::EventSystem::Current();
    const engine::GameObject* selected = events ? events->currentSelectedGameObject() : nullptr;
    // A press on a HUD button must never start or resume play.
    if (selected == nullptr || selected->name() != TouchPanelName) return;
    TakeSteering();
    GameStateManager::Play();
}

// The finger steers from where the ball stands when play starts: a run may
// start on a tile off the middle, and the set-up's easing of the target to
// the middle must not carry the ball off it.
void PlayerController::TakeSteering() {
    if (moveController == nullptr || moveController->isAuto() || isFixDeltaX) return;
    fixTween.Kill();
    moveController->right.x = BodyPosition().x;
}

// The target stays where the finger left it: the ball still settles under
// the finger's last place, so a quick swipe counts whole.
void PlayerController::OnPointerUp(glm::vec2 /*position*/) {
    if (moveController == nullptr || moveController->isAuto()) return;
    if (isPauseable()) GameStateManager::Pause();
}

void PlayerController::OnPointer(glm::vec2 /*position*/, glm::vec2 delta) {
    if (moveController == nullptr || moveController->isAuto()) return;
    Hold(delta);
}

void PlayerController::Hold(glm::vec2 delta) {
    if (moveController == nullptr || isFixDeltaX) return;
    // The range bounds the target, which runs ahead of the lagging ball.
    glm::vec3 aim = BodyPosition();
    aim.x = moveController->right.x;
    const float next = transform().InverseTransformPoint(aim).x + delta.x;
    // A step past the edge is dropped whole, not clipped to the edge.
    if (next >= -dragXSize && next < dragXSize) moveController->MoveDeltaX(delta.x);
}

// --- contacts -----------------------------------------------------------------

void PlayerController::OnFixedStep() { DetectContacts(); }

void PlayerController::RestartSweep() {
    hasLastSweep = false;
    landedNote = nullptr;
    if (moveController != nullptr) moveController->RestartSweep();
}

void PlayerController::DetectContacts() {
    const glm::vec3 now = BodyPosition();
    const glm::vec3 from = lastSweep;
    const bool sweep = hasLastSweep;
    lastSweep = now;
    hasLastSweep = true;
    // Notes passed while paused stay untouched.
    if (!IsInState(GameState::Play)) return;
    if (!sweep || glm::distance(from, now) > MaxSweep) {
        ContactAt(now, 0);
        return;
    }
    SweepContacts(from, now, 0, 0);
}

// Every note the ball's box touches on its straight way from `from` to `to`,
// judged in the order the box meets them: where frames and steps fall on
// the way, and how long they are, changes nothing.
int PlayerController::SweepContacts(const glm::vec3& from, const glm::vec3& to, int contactedSoFar, int depth) {
    const glm::quat rotation = transform().rotation();
    // An unturned ball's matrix is the identity, to the bit.
    const bool unturned = engine::SameBits(rotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    const glm::mat3 axes = unturned ? glm::mat3(1.0f) : glm::mat3_cast(rotation);
    const glm::vec3 half = boxSize * 0.5f;
    const glm::vec3 start = from + boxOffset;
    const glm::vec3 travel = to - from;
    // The box around the whole way, in the ball's own frame. The identity's
    // turn would only give zeros a sign, which the size drops; a way gone
    // to infinity finds nothing either way.
    const glm::vec3 reach = half + glm::abs(unturned ? travel : travel * axes) * 0.5f;
    const glm::vec3 center = start + travel * 0.5f;
    // The query weighs the notes by the sphere around its box; an unturned
    // box's own depth along the road holds all it can touch.
    // (A size's squares are its magnitude's, to the bit.)
    SweepReach way;
    way.asked = engine::Reach::Of(engine::Sphere{center, glm::length(reach)});
    way.within = unturned ? engine::Reach::Along(center.z, std::fabs(reach.z)) : way.asked;
    way.unturned = unturned;
    way.x = center.x;
    way.halfX = std::fabs(reach.x);
    // Most steps no note lies near the way: the query is not asked. A way
    // gone to infinity is, for the warning it gives; a finite sum has only
    // finite terms.
    const bool finite = std::isfinite(((center.x + center.y) + (center.z + reach.x)) + (reach.y + reach.z));
    // The query writes each answer it gives, and only those are read.
    const int found = !finite || AnyReaches(layerMask, way)
                          ? engine::Physics::OverlapBox(center, reach, std::span<engine::Collider*>(sweepColliders),
                                                        rotation, layerMask)
                          : 0;
    // A full answer may have left notes out: the halves of the way ask again.
    if (found >= static_cast<int>(sweepColliders.size()) && depth < MaxSweepSplits) {
        const glm::vec3 middle = from + travel * 0.5f;
        const int contacted = SweepContacts(from, middle, contactedSoFar, depth + 1);
        return IsInState(GameState::Play) ? SweepContacts(middle, to, contacted, depth + 1) : contacted;
    }
    // Most steps meet no note at all.
    if (found <= 0) return contactedSoFar;
    const engine::OrientedBox box{start, half, axes};
    int met = 0;
    for (int i = 0; i < found && i < static_cast<int>(sweepColliders.size()); ++i) {
        engine::Collider* collider = sweepColliders[static_cast<std::size_t>(i)];
        NoteComponent* note = collider ? collider->gameObject().GetComponent<NoteComponent>() : nullptr;
        if (note == nullptr || note->State() >= ObjectState::End) continue;
        const float at = engine::FirstTouch(box, travel, ShapeBox(collider->worldShape()));
        if (at >= 0.0f) sweepHits[static_cast<std::size_t>(met++)] = {note, at};
    }
    // Ties keep the answer's order, which is the order the notes were made in.
    // A few hits at most: sorted in place, without the buffer a library sort asks for.
    for (int i = 1; i < met; ++i) {
        const SweepHit hit = sweepHits[static_cast<std::size_t>(i)];
        int j = i;
        for (; j > 0 && hit.at < sweepHits[static_cast<std::size_t>(j - 1)].at; --j)
            sweepHits[static_cast<std::size_t>(j)] = sweepHits[static_cast<std::size_t>(j - 1)];
        sweepHits[static_cast<std::size_t>(j)] = hit;
    }
    int contacted = contactedSoFar;
    for (int i = 0; i < met && IsInState(GameState::Play); ++i) {
        NoteComponent* note = sweepHits[static_cast<std::size_t>(i)].note;
        // A note an earlier one ended is not judged.
        if (note->State() >= ObjectState::End) continue;
        if (NearerLandingMet(i, from, travel, met)) continue;
        // Judged where the ball was when it met the note, not where the step left it.
        metAt = from + travel * sweepHits[static_cast<std::size_t>(i)].at;
        contacted = JudgeOnce(*note, contacted);
        metAt.reset();
    }
    return contacted;
}

// Two tiles of one row met on one way: the ball lands on the one nearer its
// centre where it met them.
bool PlayerController::NearerLandingMet(int index, const glm::vec3& from, const glm::vec3& travel, int met) const {
    const SweepHit& hit = sweepHits[static_cast<std::size_t>(index)];
    float row = 0.0f;
    if (!LandingRow(*hit.note, row)) return false;
    const auto off = [&](const SweepHit& h) { return std::abs((from + travel * h.at).x - h.note->Position().x); };
    for (int j = 0; j < met; ++j) {
        const SweepHit& other = sweepHits[static_cast<std::size_t>(j)];
        float otherRow = 0.0f;
        if (j == index || other.note->State() >= ObjectState::End || !LandingRow(*other.note, otherRow) ||
            otherRow != row)
            continue;
        if (off(other) < off(hit) || (off(other) == off(hit) && j < index)) return true;
    }
    return false;
}

// Once per sweep: pieces of one way that overlap, or the two halves of a
// way, meet the same note.
int PlayerController::JudgeOnce(NoteComponent& note, int contactedSoFar) {
    int contacted = contactedSoFar;
    const auto seenEnd = sweepContacts.begin() + contacted;
    if (std::find(sweepContacts.begin(), seenEnd, &note) != seenEnd) return contacted;
    if (contacted < static_cast<int>(sweepContacts.size())) sweepContacts[static_cast<std::size_t>(contacted++)] = &note;
    NoteContact(note);
    return contacted;
}

int PlayerController::ContactAt(const glm::vec3& position, int contactedSoFar) {
    if (DetectNote(position, cacheNoteComponent) != ContactResult::Hit) return contactedSoFar;
    int contacted = contactedSoFar;
    for (NoteComponent* note : cacheNoteComponent) {
        if (note == nullptr || note->State() >= ObjectState::End) continue;
        contacted = JudgeOnce(*note, contacted);
    }
    return contacted;
}

ContactResult PlayerController::DetectNote(const glm::vec3& position,
                                           std::array<NoteComponent*, ContactCapacity>& notes) {
    noteCollider.fill(nullptr);
    notes.fill(nullptr);
    const int found = engine::Physics::OverlapBox(position + boxOffset, boxSize * 0.5f,
                                                  std::span<engine::Collider*>(noteCollider), transform().rotation(),
                                                  layerMask);
    bool live = false;
    for (int i = 0; i < found && i < ContactCapacity; ++i) {
        engine::Collider* collider = noteCollider[static_cast<std::size_t>(i)];
        NoteComponent* note = collider ? collider->gameObject().GetComponent<NoteComponent>() : nullptr;
        notes[static_cast<std::size_t>(i)] = note;
        // A finished note still lying under the ball never counts again.
        if (note != nullptr && note->State() < ObjectState::End) live = true;
    }
    return live ? ContactResult::Hit : ContactResult::None;
}

void PlayerController::NoteContact(NoteComponent& note) {
    // An obstacle met earlier in the same query has ended the run: what the
    // ball touched with it is not taken, and the obstacle stays the last note
    // booked, the one the run's end is put down to.
    if (!IsInState(GameState::Play)) return;
    if (float row = 0.0f; LandingRow(note, row)) {
        if (landedNote != nullptr && row == landedRow && &note != landedNote) return;
        landedRow = row;
        landedNote = &note;
    }
    RoadTile* tile = note.tileHolder.Get();
    const RoadPiece* piece = tile ? tile->parent.Get() : nullptr;
    const int segmentIndex = piece && piece->data ? piece->data->segmentIndex : 0;
    lastContactSegmentIndex = segmentIndex;
    const float perfectRange = moveController ? moveController->Configs().perfectRange : LevelMaths::configs.perfectRange;
    bool isPerfect = std::abs(metAt.value_or(BodyPosition()).x - note.Position().x) < perfectRange;
    if (note.Type() != NoteObjectType::START) {
        if (piece != nullptr && segmentIndex < LevelLastIndex()) {
            if (tile->data != nullptr) SetMoveType(tile->data->moveType);
            const glm::vec3 visual = moveController ? moveController->SubPosition() : BodyPosition();
            OnPlayerMoveStateProcessAction.Invoke(visual, tile, true);
        }
        if (IsDiamond(note.Type())) isPerfect = true;
        OnPlayerHitSuccess.Invoke(segmentIndex, note, isPerfect);
    }
    ApplyNoteType(note, segmentIndex, isPerfect);
    note.HitTaken(BodyPosition(), static_cast<int>(playerActionState), 1.0f,
                  isPerfect ? ObjectState::DoActionPerfectLeft : ObjectState::DoActionNormalLeft);
}

void PlayerController::ApplyNoteType(NoteComponent& note, int segmentIndex, bool isPerfect) {
    const NoteObjectType type = note.Type();
    if (IsActionNote(type)) {
        SetState(isPerfect ? ObjectState::DoActionPerfectLeft : ObjectState::DoActionNormalLeft);
        SetState(ObjectState::PreAction);
    } else if (type == NoteObjectType::X1D || type == NoteObjectType::XDR) {
        GameStatistics::CoinEarn += 1;
    } else if (IsObstacleNote(type)) {
        GameOver(segmentIndex);
    } else if (type == NoteObjectType::X1Star) {
        CollectStar(note);
    }
}

void PlayerController::CollectStar(NoteComponent& note) {
    GameStatistics::SetStars(GameStatistics::Stars() + 1);
    const RoadTile* tile = note.tileHolder.Get();
    const float attime = tile && tile->data ? tile->data->attime : note.attime;
    const int starIndex = GetStartIndex(attime);
    if (starIndex < 0) return;
    UIProcess::SetStar(starIndex);
    SetCollectedStarIndex(starIndex);
}

void PlayerController::ItemContactProcess(NoteComponent& note) { note.SetState(ObjectState::Die); }

void PlayerController::ObstaclesContact() { SetState(ObjectState::Die); }

void PlayerController::OnPlayerMoveStateProcess(glm::vec3 /*position*/, RoadTile* tile, bool enter) {
    if (tile == nullptr || tile->data == nullptr) return;
    const float duration = tile->data->endTime - LevelManager::GetRealtime();
    switch (tile->data->ActionType()) {
        case TileActionType::MoveForward:
            if (tile->State() == ObjectState::Die) OnPlayerMoveStateUpdate.Invoke(enter ? MoveType::Idle : MoveType::Run, duration);
            break;
        case TileActionType::None: OnPlayerMoveStateUpdate.Invoke(tile->data->moveType, duration); break;
        default: break;
    }
}
