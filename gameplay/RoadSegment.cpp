/*
 * Moves the pieces of one streamed segment through their states as time advances, and gives the
 * segment and its contents back to the pool. OnUpdate compares piece times with the window it is
 * handed; with hiding off it works from times measured by TimeLatestPiece, which count as current
 * while timedPieces equals the size of roadPieces. A state set on the segment itself passes to the
 * pieces, at once for Show and one by one through HidePieces for Hide.
 */
#include "gameplay/RoadSegment.h"

#include "gameplay/ObjectPool.h"
#include "gameplay/RoadPiece.h"
#include "gameplay/RoadTile.h"
#include "platform/tween/TweenManager.h"

#include <limits>

void RoadSegment::OnUpdate(float attime, float hideTime, float actionTime, bool isHide) {
    if (!isHide) {
        // Only a piece inside the action window can change: the kept times
        // pick it out without looking at the others.
        if (timedPieces != roadPieces.size()) TimeLatestPiece();
        const std::vector<float>& times = pieceTimes;
        for (std::size_t i = 0; i < times.size(); ++i) {
            const float t = times[i];
            // Both ends are open: with attime 10 and actionTime 12 a piece at 11 qualifies, one at
            // 10 or 12 does not.
            if (!(attime < t && t < actionTime)) continue;
            RoadPiece* piece = roadPieces[i].Get();
            if (piece != nullptr && piece->State() != ObjectState::DoAction) piece->SetState(ObjectState::DoAction);
        }
        return;
    }
    for (const auto& handle : roadPieces) {
        RoadPiece* piece = handle.Get();
        if (piece == nullptr) continue;
        const float t = piece->attime();
        ObjectState wanted = piece->State();
        // Hiding is tested first, so with attime 3, hideTime 5 and actionTime 8 a piece at 4 hides
        // although it lies inside the action window.
        if (hideTime > t && isHide) wanted = ObjectState::Hide;
        else if (attime < t && t < actionTime) wanted = ObjectState::DoAction;
        // Asked every frame of the pieces ahead, most of which are in that state already.
        if (wanted != piece->State()) piece->SetState(wanted);
    }
}

void RoadSegment::TimeLatestPiece() {
    // A time that is not a number never falls inside the action window.
    float latest = -std::numeric_limits<float>::infinity();
    std::vector<float>& times = pieceTimes;
    times.clear();
    for (const auto& handle : roadPieces) {
        const RoadPiece* piece = handle.Get();
        times.push_back(piece != nullptr ? piece->attime() : std::numeric_limits<float>::quiet_NaN());
        if (piece != nullptr && piece->attime() > latest) latest = piece->attime();
    }
    // Without a live piece this is minus infinity, so MayUpdate answers false unless hiding is on.
    latestPieceTime = latest;
    timedPieces = roadPieces.size();
}

void RoadSegment::DelayGC(float delay, bool isKill) {
    if (delay <= 0.0f) {
        GC(isKill);
        return;
    }
    // A new delay replaces one still pending for this segment.
    engine::TweenManager::Kill(this);
    const engine::Handle<RoadSegment> self(this);
    engine::TweenManager::DelayedCall(delay, [self, isKill] {
        if (RoadSegment* me = self.Get()) me->GC(isKill);
    }, true).SetTarget(this);
}

void RoadSegment::Stop() {
    if (routineStateDelay.IsRunning()) StopRoutine(routineStateDelay);
    routineStateDelay = engine::RoutineHandle();
}

void RoadSegment::GC(bool isKill) {
    Stop();
    while (!moveTypeSpots.empty()) {
        ObjectPool::Recycle(moveTypeSpots.front().Get());
        moveTypeSpots.erase(moveTypeSpots.begin());
    }
    while (!roadPieces.empty()) {
        RoadPiece* piece = roadPieces.front().Get();
        roadPieces.erase(roadPieces.begin());
        if (piece != nullptr) piece->GC(isKill);
    }
    // Emptying the list is not enough: a refill from 8 pieces to 8 new ones would match the old
    // count and keep the old times.
    timedPieces = NoPiecesTimed;
    boneTile = nullptr;
    preSegment = nullptr;
    if (RoadSegment* next = nextSegment.Get()) next->preSegment = nullptr;
    nextSegment = nullptr;
    data = nullptr;
    ObjectPool::Recycle(&gameObject());
}

void RoadSegment::Setup() {
    moveTypeSpots.clear();
    roadPieces.clear();
    timedPieces = NoPiecesTimed;
}

void RoadSegment::DisableJumpSpots() {
    for (const auto& handle : moveTypeSpots) {
        if (engine::GameObject* spot = handle.Get()) spot->SetActive(false);
    }
}

engine::Routine RoadSegment::HidePieces() {
    co_await engine::Seconds(showDelay);
    // Walks a copy, because roadPieces may change while the routine waits, and that could
    // invalidate the loop's iterators.
    const std::vector<engine::Handle<RoadPiece>> order = roadPieces;
    for (const auto& handle : order) {
        if (RoadPiece* piece = handle.Get()) piece->SetState(ObjectState::Hide);
        co_await engine::Seconds(showDelay);
    }
    routineStateDelay = engine::RoutineHandle();
}

void RoadSegment::Handle_StateChanged(ObjectState value) {
    switch (value) {
        case ObjectState::Show:
            for (const auto& handle : roadPieces) {
                if (RoadPiece* piece = handle.Get()) piece->SetState(ObjectState::Show);
            }
            break;
        case ObjectState::Hide:
            // A repeated Hide leaves a running pass alone instead of starting its delays over.
            if (!routineStateDelay.IsRunning()) routineStateDelay = StartRoutine(HidePieces());
            break;
        default: break;
    }
}
