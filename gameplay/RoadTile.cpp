/*
 * Places, sizes and animates one tile, passes its state changes on to the note it carries, and
 * returns it to the pool. Init takes position and direction from the tile's data, DoAction is
 * forwarded to the note, and Die may start the jump bounce before the note is let go. Sink and
 * bounce move the render transform and are registered on its game object, which is how DoSink and
 * Stop find and end them.
 */
#include "gameplay/RoadTile.h"

#include "gameplay/NoteComponent.h"
#include "gameplay/ObjectPool.h"
#include "gameplay/RoadLook.h"
#include "gameplay/RoadPiece.h"
#include "level/LevelMaths.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/tween/TweenManager.h"

#include <cmath>
#include <exception>

namespace {
constexpr float SinkDuration = 0.1f;
}

engine::BoxCollider* RoadTile::boxCollider() const { return box_.Of(gameObject()); }

void RoadTile::SetSize(const glm::vec2& size, bool jump) {
    isJump = jump;
    engine::BoxCollider* box = boxCollider();
    if (box == nullptr) return;
    // The height is kept as it was, and so is the length when overideSizeZ is set.
    box->SetSize(glm::vec3(size.x, box->size().y, overideSizeZ ? box->size().z : size.y));
    // A tile without data counts as solid; cross jumps, hidden renders and traps have their
    // collider switched off.
    const bool solid = data == nullptr || (data->moveType != MoveType::CrossJump && !data->isHideRender &&
                                           data->ActionType() != TileActionType::Trap);
    box->SetEnabled(solid);
    RoadLook::FitTile(*this, size.x * LevelMaths::configs.columnNoteSpace, size.y);
}

void RoadTile::DoSink(const glm::vec3& position, float maxY, float maxDistance, bool force) {
    if (isJump) return;
    engine::Transform& visual = renderTransform();
    // Ends a sink or bounce still running, since two tweens would both write the render's y. It
    // comes before the distance test, so tiles out of reach are affected too.
    engine::TweenManager::Kill(&visual.gameObject());
    const glm::vec3 here = transform().position();
    // Measured on the ground plane, ignoring height: offsets of 3 in x and 4 in z give 5, which a
    // maxDistance of 5 already leaves out unless force is set.
    const float distance = std::hypot(here.x - position.x, here.z - position.z);
    if (distance >= maxDistance && !force) return;
    if (!BounceSeen()) return;
    engine::Transform* target = &visual;
    // Starts from the render's current height: from 0 with a maxY of 0.3 it goes down to -0.3, and
    // the second yoyo loop brings it back.
    engine::TweenManager::To([target] { return target->localPosition().y; },
                             [target](float y) {
                                 glm::vec3 p = target->localPosition();
                                 p.y = y;
                                 target->SetLocalPosition(p);
                             },
                             -maxY, SinkDuration)
        .SetLoops(2, engine::LoopType::Yoyo)
        .SetTarget(&visual.gameObject());
}

void RoadTile::JumpAnimate() {
    engine::Transform* target = &renderTransform();
    engine::TweenManager::To([target] { return target->localPosition().y; },
                             [target](float y) {
                                 glm::vec3 p = target->localPosition();
                                 p.y = y;
                                 target->SetLocalPosition(p);
                             },
                             bounceHeight, bounceDuration)
        .SetLoops(2, engine::LoopType::Yoyo)
        .SetTarget(&target->gameObject());
}

// With disableRow the whole row is left to the parent piece; a tile without a piece falls back to
// its own note. A type of -1 matches whatever note is carried.
void RoadTile::DisableNote(bool disableRow, int type) {
    if (disableRow) {
        if (RoadPiece* piece = parent.Get()) {
            piece->DisableNotes(type);
            return;
        }
    }
    NoteComponent* carried = note.Get();
    if (carried != nullptr && (type == -1 || static_cast<int>(carried->Type()) == type)) {
        carried->EnableCollition(false);
    }
}

void RoadTile::Stop(bool isKill) {
    if (!isKill) return;
    engine::TweenManager::Kill(&gameObject());
    engine::TweenManager::Kill(&renderTransform().gameObject());
}

void RoadTile::GC() {
    // The visuals go back before the tile, so its list is empty by the time the tile can be
    // reused. The piece's tile list is not touched here; RemoveParent does that.
    for (auto it = renderObjects.rbegin(); it != renderObjects.rend(); ++it) ObjectPool::Recycle(it->Get());
    renderObjects.clear();
    ObjectPool::Recycle(&gameObject());
}

void RoadTile::RemoveParent() {
    try {
        if (RoadPiece* piece = parent.Get()) std::erase(piece->tiles, engine::Handle<RoadTile>(this));
        transform().SetParent(nullptr, true);
    } catch (const std::exception& error) {
        engine::Log::Error("RoadTile", std::string("RemoveParent: ") + error.what());
    }
}

bool RoadTile::BounceSeen() const {
    if (engine::Application::FramesShown()) return true;
    const engine::Transform& visual = renderTransform();
    // Without a separate render the bounce moves the tile itself, so it counts even when no frame
    // is shown.
    if (&visual == &transform()) return true;
    // A note that dies with its tile leaves the render before the bounce's
    // first step; one that stays, or anything else switched on, rides it.
    const NoteComponent* leaving = note.Get();
    // From here on leaving is set only for a note that goes away with the tile. If that note is
    // the sole active child the answer is false; a second active child makes it true.
    if (leaving != nullptr && !(leaving->State() == ObjectState::Die && leaving->dieGC && !leaving->noteNeverDie))
        leaving = nullptr;
    for (const engine::Transform* child : visual.children()) {
        if (child == nullptr || !child->gameObject().activeSelf()) continue;
        if (leaving == nullptr || &child->gameObject() != &leaving->gameObject()) return true;
    }
    return false;
}

void RoadTile::AttachRender(engine::Handle<engine::GameObject>& slot, engine::GameObject* visual) {
    slot = visual;
    if (visual != nullptr) visual->transform().SetParent(&renderTransform(), false);
}

void RoadTile::SetNormalRender(engine::GameObject* visual) { AttachRender(normalRender, visual); }
void RoadTile::SetHightLightRender(engine::GameObject* visual) { AttachRender(highLightRender, visual); }
void RoadTile::SetFakeRender(engine::GameObject* visual) { AttachRender(fakeRender, visual); }

void RoadTile::Handle_StateChanged(ObjectState value) {
    switch (value) {
        case ObjectState::Init:
            if (data != nullptr) {
                transform().SetPosition(data->position);
                // A zero forward gives LookAt no direction, so the rotation is left as it is.
                if (data->forward != glm::vec3(0.0f)) transform().LookAt(data->position + data->forward);
            }
            gameObject().SetActive(true);
            // An interrupted sink or bounce can leave the render off its rest height. A tile that
            // is its own render is skipped, as this would undo the position just set.
            if (engine::Transform& visual = renderTransform(); &visual != &transform())
                visual.SetLocalPosition(glm::vec3(0.0f));
            if (NoteComponent* carried = note.Get()) carried->SetState(ObjectState::Init);
            break;
        case ObjectState::DoAction:
            if (NoteComponent* carried = note.Get()) carried->SetState(ObjectState::DoAction);
            break;
        case ObjectState::Die:
            // BounceSeen and the fallback in DisableNote both read note, so the handle is cleared
            // only after them.
            if (data != nullptr && data->moveType == MoveType::Jump && BounceSeen()) JumpAnimate();
            DisableNote(true, static_cast<int>(NoteObjectType::X1L));
            note = nullptr;
            break;
        default: break;
    }
}
