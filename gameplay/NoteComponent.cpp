/*
 * Runs a note's life from set-up to its return to the object pool. State changes arrive in
 * Handle_StateChanged: Init makes the note solid and visible again, Die and Pass start the delayed
 * recycling, and some states are passed on to the tile that holds it. HitTaken drives those states
 * from the remaining HP, and dieGC decides whether the note is recycled at all.
 */
#include "gameplay/NoteComponent.h"

#include "gameplay/ObjectPool.h"
#include "gameplay/RoadTile.h"
#include "platform/engine/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/tween/TweenManager.h"

#include <exception>

glm::vec3 NoteComponent::Position() const { return transform().position(); }

engine::BoxCollider* NoteComponent::boxCollider() const { return box_.Of(gameObject()); }

void NoteComponent::HitTaken(const glm::vec3& /*playerPosition*/, int /*playerAction*/, float dame, ObjectState hitRs) {
    // The hit's own state is raised first in either case. With HP 1 and dame 1 Die follows; with
    // HP 3 the note keeps 2 and goes through HitTaken to PreAction.
    HP -= dame;
    SetState(hitRs);
    if (HP <= 0.0f) {
        SetState(ObjectState::Die);
        return;
    }
    SetState(ObjectState::HitTaken);
    SetState(ObjectState::PreAction);
}

void NoteComponent::DelayGC(float delay) {
    if (!dieGC) return;
    if (delay <= 0.0f) {
        GC();
        return;
    }
    // A wait already running is dropped, so a note that passes and then dies counts its delay
    // afresh from the death.
    engine::TweenManager::Kill(this);
    const engine::Handle<NoteComponent> self(this);
    engine::TweenManager::DelayedCall(delay, [self] {
        if (NoteComponent* me = self.Get()) me->GC();
    }, true).SetTarget(this);
}

void NoteComponent::GC() {
    if (!dieGC) return;
    try {
        engine::TweenManager::Kill(this);
        ObjectPool::Recycle(&gameObject());
    } catch (const std::exception& error) {
        engine::Log::Error("NoteComponent", std::string("GC: ") + error.what());
    }
}

void NoteComponent::EnableCollition(bool on) {
    if (engine::BoxCollider* box = boxCollider()) box->SetEnabled(on);
}

void NoteComponent::UpdateSize(const RoadTile& tile) {
    if (info.type != NoteObjectType::XDR && info.type != NoteObjectType::X1L) return;
    engine::BoxCollider* own = boxCollider();
    const engine::BoxCollider* tileBox = tile.boxCollider();
    // Only the width follows the tile; height and depth stay the note's own.
    if (own != nullptr && tileBox != nullptr) own->SetSize({tileBox->size().x, own->size().y, own->size().z});
}

void NoteComponent::ForwardToTile(ObjectState value) {
    RoadTile* tile = tileHolder.Get();
    if (tile != nullptr && feedBackDieState) tile->SetState(value);
}

void NoteComponent::OnInit() {
    EnableCollition(true);
    SetIsDestroy(false);
    if (engine::GameObject* shown = Render()) shown->SetActive(true);
    for (const auto& sub : subNotes) {
        if (NoteComponent* child = sub.Get()) child->SetState(ObjectState::Init);
    }
    for (const auto& sub : subNotes) {
        // Sub notes share this note's tile, so their own forwarded states reach it too.
        if (NoteComponent* child = sub.Get()) child->tileHolder = tileHolder;
    }
}

void NoteComponent::OnDie() {
    // The tile hears of the death even when noteNeverDie keeps the note itself standing and solid.
    ForwardToTile(ObjectState::Die);
    if (noteNeverDie) return;
    SetIsDestroy(true);
    // A dead note left in place must never answer a contact query again.
    EnableCollition(false);
    if (dieGC) {
        RoadTile* tile = tileHolder.Get();
        // The link is cleared only while it still points here, so a different note set on the tile
        // meanwhile is not lost.
        if (tile != nullptr && tile->note.Get() == this) tile->note = nullptr;
        transform().SetParent(nullptr, true);
    }
    if (hideRenderWhenDie) {
        if (engine::GameObject* shown = Render()) shown->SetActive(false);
    }
    DelayGC(delayGC);
}

void NoteComponent::Handle_StateChanged(ObjectState value) {
    switch (value) {
        case ObjectState::Init: OnInit(); break;
        case ObjectState::DoActionPerfectLeft:
        case ObjectState::DoActionNormalLeft: ForwardToTile(value); break;
        case ObjectState::Pass:
            transform().SetParent(nullptr, true);
            // A passed note keeps its collider and its visible part until it is recycled; only Die
            // takes them away early.
            DelayGC(delayGC);
            break;
        case ObjectState::Collected: EnableCollition(false); break;
        case ObjectState::Die: OnDie(); break;
        default: break;
    }
}
