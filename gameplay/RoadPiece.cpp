/*
 * Runs a group of road tiles as one unit. Handle_StateChanged is the entry: Init empties the list
 * and places the piece, Show and Hide spread over the tiles pair by pair, and DoAction reaches
 * them at once. Delayed walks share the single routineStateDelay slot, and GC stops such a walk
 * before it gives up the tiles, the record and the piece itself.
 */
#include "gameplay/RoadPiece.h"

#include "core/ActionQueueManager.h"
#include "core/QueueName.h"
#include "gameplay/NoteComponent.h"
#include "gameplay/ObjectPool.h"
#include "gameplay/RoadSegment.h"
#include "gameplay/RoadTile.h"
#include "level/LevelMaths.h"

#include <glm/geometric.hpp>

#include <string>
#include <utility>

namespace {
// The tiles' queue name as a string, made once rather than for each pair of
// tiles shown.
const std::string TileQueue(QueueName::roadtile);
}  // namespace

void RoadPiece::Stop() {
    if (routineStateDelay.IsRunning()) StopRoutine(routineStateDelay);
    routineStateDelay = engine::RoutineHandle();
}

void RoadPiece::GC(bool isKill) {
    Stop();
    while (!tiles.empty()) {
        RoadTile* tile = tiles.front().Get();
        // Each tile leaves the list before it is cleaned up, so calls made on the way no longer
        // find it here.
        tiles.erase(tiles.begin());
        if (tile == nullptr) continue;
        if (NoteComponent* carried = tile->note.Get()) carried->GC();
        tile->note = nullptr;
        tile->Stop(isKill);
        tile->GC();
    }
    // A show still queued for the old record now fails its data check.
    data = nullptr;
    parent = nullptr;
    ObjectPool::Recycle(&gameObject());
}

void RoadPiece::DisableNotes(int type) {
    for (const auto& handle : tiles) {
        if (RoadTile* tile = handle.Get()) tile->DisableNote(false, type);
    }
}

void RoadPiece::DoSink(const RoadTile* contactTile, const glm::vec3& position, float maxY, float maxDistance) {
    RoadSegment* segment = parent.Get();
    if (segment != nullptr && data != nullptr) {
        // Later pieces go first, and the chain ends at the first one out of reach: with
        // maxDistance 5 and later pieces 2, 4 and 6 away, two of them sink.
        const std::size_t next = static_cast<std::size_t>(data->index) + 1;
        if (next < segment->roadPieces.size()) {
            RoadPiece* later = segment->roadPieces[next].Get();
            if (later != nullptr && glm::distance(later->transform().position(), position) < maxDistance) {
                later->DoSink(contactTile, position, maxY, maxDistance);
            }
        }
    }
    for (const auto& handle : tiles) {
        RoadTile* tile = handle.Get();
        if (tile != nullptr && tile != contactTile) tile->DoSink(position, maxY, maxDistance, false);
    }
}

void RoadPiece::ShowTiles() {
    const int n = static_cast<int>(tiles.size());
    // Pairs go from the middle out: 5 tiles give (2,2), (1,3), (0,4), and 4 give (2,1), (1,2),
    // (0,3). The caller rules out an empty list, for which the indices would run out of range.
    const int m = n / 2;
    for (int k = 0; k <= m; ++k) {
        const engine::Handle<RoadTile> first = tiles[static_cast<std::size_t>(m - k)];
        const engine::Handle<RoadTile> second = tiles[static_cast<std::size_t>(n - 1 - m + k)];
        const engine::Handle<RoadPiece> self(this);
        const RoadPieceData* shownFor = data;
        // A queued pair acts only while this piece still stands for the same record.
        auto show = [self, shownFor, first, second] {
            RoadPiece* piece = self.Get();
            if (piece == nullptr || piece->data != shownFor) return;
            for (const auto& handle : {first, second}) {
                RoadTile* tile = handle.Get();
                if (tile != nullptr && tile->parent == self) tile->SetState(ObjectState::Show);
            }
        };
        if (LevelMaths::BlockControll) show();
        else ActionQueueManager::AddAction(TileQueue, show, 0.0f);
    }
}

engine::Routine RoadPiece::HideTiles() {
    // A copy, since the list may change while the routine waits. Pairs go from the ends inwards:
    // (0,4), (1,3), (2,2) for 5 tiles.
    const std::vector<engine::Handle<RoadTile>> order = tiles;
    const std::size_t n = order.size();
    for (std::size_t i = 0; i < (n + 1) / 2; ++i) {
        for (const auto& handle : {order[i], order[n - 1 - i]}) {
            if (RoadTile* tile = handle.Get()) tile->SetState(ObjectState::Hide);
        }
        co_await engine::Seconds(showDelay);
    }
    routineStateDelay = engine::RoutineHandle();
}

engine::Routine RoadPiece::IEPieceStateDelayReverse(float /*delay*/, ObjectState state, bool isDelayFirst,
                                                    float /*estimateTime*/, std::function<void()> OnComplete) {
    if (isDelayFirst) co_await engine::Seconds(showDelay);
    const std::vector<engine::Handle<RoadTile>> order = tiles;
    const engine::Handle<RoadPiece> self(this);
    const int n = static_cast<int>(order.size());
    // From the middle out, the opposite of HideTiles. The test on n keeps an empty list from being
    // indexed, and OnComplete still runs for it.
    for (int i = n / 2; n > 0 && i >= 0; --i) {
        for (const int at : {i, n - 1 - i}) {
            // A tile that moved on to another piece meanwhile is left alone.
            RoadTile* tile = order[static_cast<std::size_t>(at)].Get();
            if (tile != nullptr && tile->parent == self) tile->SetState(state);
        }
        co_await engine::Seconds(showDelay);
    }
    // The slot is freed before the callback, so a routine started from OnComplete keeps its
    // handle.
    routineStateDelay = engine::RoutineHandle();
    if (OnComplete) OnComplete();
}

void RoadPiece::PieceStateDelayReverse(ObjectState state, bool isDelayFirst, std::function<void()> OnComplete) {
    // A walk in progress, a hide included, is dropped first and no longer reaches its own
    // OnComplete.
    Stop();
    routineStateDelay = StartRoutine(IEPieceStateDelayReverse(0.0f, state, isDelayFirst, 0.0f, std::move(OnComplete)));
}

// Switched off counts as leaving DoAction.
void RoadPiece::OnDisabled() {
    ObjectBase::OnDisabled();
    ++movesOffAction;
}

void RoadPiece::Handle_StateChanged(ObjectState value) {
    if (value != ObjectState::DoAction) ++movesOffAction;
    switch (value) {
        case ObjectState::Init:
            tiles.clear();
            if (data != nullptr) transform().SetPosition(data->position);
            break;
        case ObjectState::Show:
            if (!tiles.empty()) ShowTiles();
            break;
        case ObjectState::Hide:
            // A walk already running is left to finish, so a repeated Hide does not start a second
            // one.
            if (!tiles.empty() && !routineStateDelay.IsRunning()) routineStateDelay = StartRoutine(HideTiles());
            break;
        case ObjectState::DoAction:
            for (const auto& handle : tiles) {
                RoadTile* tile = handle.Get();
                if (tile != nullptr && tile->State() != ObjectState::Hide) tile->SetState(ObjectState::DoAction);
            }
            break;
        default: break;
    }
}
