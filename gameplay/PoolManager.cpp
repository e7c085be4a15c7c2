#include "gameplay/PoolManager.h"

#include "core/GameStateManager.h"
#include "devtools/DebugMode.h"
#include "gameplay/NoteComponent.h"
#include "gameplay/ObjectPool.h"
#include "gameplay/RoadTile.h"
#include "level/LevelManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/SameBits.h"
#include "platform/engine/Transform.h"
#include "platform/render/MeshRenderer.h"
#include "level/LevelMap.h"
#include "level/TileData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>

namespace {
constexpr int SquareFaceKey = PoolManager::tileFaceIDStart;
constexpr int MoveForwardFaceKey = PoolManager::tileFaceIDStart + 1;
constexpr int JumpFaceKey = PoolManager::tileFaceIDStart + 2;
constexpr int JumpPointPool = 15;
constexpr int SegmentPool = 10;
constexpr int PiecePool = 20;
constexpr int DebugLabelPool = 10;
constexpr int WarmUpFrames = 5;
// The streaming window's lead before the build time and its start behind the ball.
constexpr float StreamLead = 0.1f;
constexpr float StreamBehind = 2.0f;

// A tile's render and face variants are only looked at: where no frame is
// shown nothing reads them, so they are neither pooled nor taken.
bool TakesRenders() { return engine::Application::FramesShown(); }

// A leaf that holds a mesh and nothing else is only looked at.
bool DrawnOnly(const engine::GameObject& object) {
    return object.transform().children().empty() && object.componentCount() == 1 &&
           dynamic_cast<const engine::MeshRenderer*>(object.GetComponentAt(0)) != nullptr;
}

// Where no frame is shown, a template's drawn-only parts are switched off
// before it is copied: its copies then never switch them on and off.
void HoldDrawnParts(engine::GameObject& object) {
    for (engine::Transform* child : object.transform().children()) {
        engine::GameObject& part = child->gameObject();
        if (DrawnOnly(part)) part.SetActive(false);
        else HoldDrawnParts(part);
    }
}
}  // namespace

engine::GameObject* TileObjectDatas::GetTemplateByFormType(TileType type, int /*size*/) const {
    for (const TileObjectData& entry : data) {
        if (entry.type == type) return entry.template_.Get();
    }
    return nullptr;
}

void PoolManager::OnInstanceCreated() {
    GameStateManager::Listen(StatePhase::Level, *this, [this](GameState current, GameState) {
        if (current == GameState::Next || current == GameState::Idle) ClearPool();
    });
}

void PoolManager::OnFirstFrame() {
    StartRoutine(HideFakeInit());
    templatesInLevel.clear();
    ObjectPool::CreatePool(jumpPointTemplate.Get(), JumpPointPool, false);
    ObjectPool::CreatePool(roadSegmentTemplate.Get(), SegmentPool, false);
    ObjectPool::CreatePool(roadPieceTemplate.Get(), PiecePool, false);
}

engine::Routine PoolManager::HideFakeInit() {
    for (auto it = fakeInitList.rbegin(); it != fakeInitList.rend(); ++it) {
        engine::GameObject* warm = it->Get();
        if (warm == nullptr) continue;
        warm->SetActive(true);
        for (int i = 0; i < WarmUpFrames; ++i) co_await engine::EndOfFrame();
        engine::Object::Destroy(warm);
        co_await engine::EndOfFrame();
    }
    fakeInitList.clear();
}

int PoolManager::GetTileRenderPoolId(const TileData& data) {
    return tileRenderIDStart + static_cast<int>(data.shape) * 100 + data.size * 10 + (data.isDangerous() ? 1 : 0);
}

int PoolManager::GetTileFaceID(const TileData& data, const LevelMap& levelMap) {
    if (data.isDangerous() || data.isHideRender) return NoFaceID;
    if (data.ActionType() == TileActionType::MoveForward) return MoveForwardFaceKey;
    if (data.element == NoteObjectType::XN0) return SquareFaceKey;
    if (data.moveType == MoveType::Jump) return JumpFaceKey;
    if (data.moveType == MoveType::Run && data.segmentPosition.y == 0 && data.lane() >= 0) {
        const RoadSegmentData* segment = levelMap.SegmentByIndex(data.segmentIndex);
        if (segment != nullptr && segment->segmentPosition != SegmentPosition::Mid) return JumpFaceKey;
    }
    return SquareFaceKey;
}

engine::GameObject* PoolManager::GetTileRenderTemplate(const TileData& data) const {
    const auto& list = data.shape == TileShape::Circle ? circleRender : squareRender;
    const std::size_t index = (data.size != 1 ? 1u : 0u) + (data.isDangerous() ? 2u : 0u);
    return list[index].Get();
}

engine::GameObject* PoolManager::GetTileFaceTemplate(const TileData& data, const LevelMap& levelMap) const {
    switch (GetTileFaceID(data, levelMap)) {
        case MoveForwardFaceKey: return tileIcons[1].Get();
        case JumpFaceKey: return tileIcons[0].Get();
        default: return nullptr;
    }
}

engine::GameObject* PoolManager::GetTileTemplateBySize(const TileData& data) const {
    return tileObjectDatas.GetTemplateByFormType(data.type(), data.size);
}

engine::GameObject* PoolManager::GetElementTemplate(NoteObjectType type) const {
    return noteObjectDatas.GetTemplateByFormType(type);
}

engine::GameObject* PoolManager::TemplateOf(int key, const TileData& data, const LevelMap& levelMap) const {
    if (key >= tileFaceIDStart) return GetTileFaceTemplate(data, levelMap);
    if (key >= tileRenderIDStart) return GetTileRenderTemplate(data);
    if (key >= tileIDStart) return GetTileTemplateBySize(data);
    return GetElementTemplate(data.element);
}

bool PoolManager::RegisterTemplate(int key, engine::GameObject* template_) {
    if (template_ == nullptr) return templatesInLevel.count(key) != 0;
    if (templatesInLevel.count(key) == 0) templatesInLevel[key] = template_;
    return true;
}

namespace {

// Running totals of every key over the segments, one row per key in the order
// keys are first met: a window's count is the difference of two entries.
class KeyTotals {
public:
    explicit KeyTotals(std::size_t segments) : segments(segments) {
        recent.fill({0, std::numeric_limits<std::size_t>::max()});
    }

    // The row of a key, made on first use.
    std::size_t Row(int key) {
        // Tiles of a level share a handful of keys, asked for in turn.
        for (const auto& [recentKey, recentRow] : recent)
            if (recentKey == key && recentRow < keys.size()) return recentRow;
        const auto found = rows.find(key);
        const std::size_t row = found != rows.end() ? found->second : Make(key);
        recent[nextRecent] = {key, row};
        nextRecent = (nextRecent + 1) % recent.size();
        return row;
    }
    void Add(std::size_t row, std::size_t segment, int value) { totals[row][segment + 1] += value; }
    void Accumulate() {
        for (std::vector<int>& running : totals)
            for (std::size_t i = 1; i < running.size(); ++i) running[i] += running[i - 1];
    }
    // The most of each key in any window [start, end): keys a window lacks are
    // left alone, as counting them would never have named them.
    void TakeLargest(std::size_t start, std::size_t end, std::vector<int>& largest) const {
        for (std::size_t row = 0; row < totals.size(); ++row) {
            const int inWindow = totals[row][end] - totals[row][start];
            if (inWindow > largest[row]) largest[row] = inWindow;
        }
    }
    std::size_t size() const { return keys.size(); }
    int key(std::size_t row) const { return keys[row]; }

private:
    std::size_t Make(int key) {
        const std::size_t row = keys.size();
        rows.emplace(key, row);
        keys.push_back(key);
        totals.emplace_back(segments + 1, 0);
        return row;
    }

    std::size_t segments;
    std::map<int, std::size_t> rows;
    // Rows looked up last; a row past the end marks an empty slot.
    std::array<std::pair<int, std::size_t>, 8> recent;
    std::size_t nextRecent = 0;
    std::vector<int> keys;
    std::vector<std::vector<int>> totals;
};

}  // namespace

// Each segment is counted once, in order, so templates register where they
// are first seen; every window's counts then come from running totals.
void PoolManager::CountWindows(const LevelMap& levelMap, float timeShowLength, Counts& largest, Counts& streamed) {
    const auto& segments = levelMap.roadDatas;
    const std::size_t n = segments.size();
    // Tiles, elements, renders and faces; the held counts add the road's own
    // segments, pieces and jump points.
    KeyTotals tiles(n);
    KeyTotals held(n);
    // Notes again on their own: a passed or hit note is only taken back
    // after its linger, well after its segment has gone.
    KeyTotals notes(n);
    // The segment in which a tile key was last seen: a template is looked up
    // for the first tile of each key in a segment only, and no more once the
    // key has one.
    std::vector<std::size_t> seenIn;
    const std::size_t settled = n + 1;
    const std::size_t segmentRow = held.Row(SegmentKey);
    const std::size_t pieceRow = held.Row(PieceKey);
    const std::size_t jumpRow = held.Row(JumpPointKey);
    // Past the road's own rows, held makes a row with every row of tiles (no
    // tile key is one of the road's), so a key's row there is its tiles row
    // moved on by these.
    const std::size_t heldAfter = held.size();
    const bool renders = TakesRenders();
    for (std::size_t k = 0; k < n; ++k) {
        const RoadSegmentData& segment = *segments[k];
        const auto count = [&](int key, const TileData& tile) {
            const std::size_t row = tiles.Row(key);
            if (row >= seenIn.size()) {
                seenIn.resize(row + 1, n);
                held.Row(key);
            }
            tiles.Add(row, k, 1);
            held.Add(row + heldAfter, k, 1);
            if (seenIn[row] == k || seenIn[row] == settled) return;
            if (key == NoFaceID || key == SquareFaceKey) {
                seenIn[row] = settled;
                return;
            }
            seenIn[row] = RegisterTemplate(key, TemplateOf(key, tile, levelMap)) ? settled : k;
        };
        for (const auto& piece : segment.pieceDatas) {
            if (!piece) continue;
            for (const auto& tile : piece->tiles) {
                if (!tile || static_cast<int>(tile->type()) <= 0) continue;
                count(GetTilePoolId(tile->type()), *tile);
                if (static_cast<int>(tile->element) >= 0) {
                    const int key = GetElementPoolId(tile->element);
                    count(key, *tile);
                    notes.Add(notes.Row(key), k, 1);
                }
                if (!renders) continue;
                count(GetTileRenderPoolId(*tile), *tile);
                count(GetTileFaceID(*tile, levelMap), *tile);
            }
        }
        held.Add(segmentRow, k, 1);
        held.Add(pieceRow, k, static_cast<int>(segment.pieceDatas.size()));
        int points = 0;
        for (const auto& point : segment.moveActionPoints) points += point && point->isCreate ? 1 : 0;
        held.Add(jumpRow, k, points);
    }
    tiles.Accumulate();
    held.Accumulate();
    notes.Accumulate();
    float linger = 0.0f;
    for (std::size_t row = 0; row < notes.size(); ++row) {
        const auto found = templatesInLevel.find(notes.key(row));
        engine::GameObject* template_ = found == templatesInLevel.end() ? nullptr : found->second.Get();
        const NoteComponent* note = template_ ? template_->GetComponent<NoteComponent>() : nullptr;
        if (note != nullptr && note->dieGC) linger = std::max(linger, note->delayGC);
    }
    const float speed = levelMap.speed > 0.0f ? levelMap.speed : 1.0f;
    // Segments are in time order: the first one beyond a window ends it,
    // found by halving when the times never fall back (three windows from
    // each of a thousand segments), else by walking on.
    bool ordered = true;
    for (std::size_t k = 1; k < n && ordered; ++k) ordered = segments[k]->atTime >= segments[k - 1]->atTime;
    const auto end = [&](std::size_t start, float limit) {
        if (ordered) {
            const auto within = [limit](const auto& segment) { return !(segment->atTime > limit); };
            const auto from = segments.begin() + static_cast<std::ptrdiff_t>(start);
            return static_cast<std::size_t>(std::partition_point(from, segments.end(), within) - segments.begin());
        }
        std::size_t k = start;
        while (k < n && !(segments[k]->atTime > limit)) ++k;
        return k;
    };
    std::vector<int> tilesLargest(tiles.size(), 0);
    std::vector<int> heldLargest(held.size(), 0);
    std::vector<int> notesLargest(notes.size(), 0);
    for (std::size_t i = 0; i < n; ++i) {
        const RoadSegmentData& first = *segments[i];
        tiles.TakeLargest(i, end(i, first.atTime + timeShowLength), tilesLargest);
        const float behind = std::max(first.endTime - first.startTime, 0.0f) + StreamLead + StreamBehind / speed;
        held.TakeLargest(i, end(i, first.atTime + timeShowLength + behind), heldLargest);
        notes.TakeLargest(i, end(i, first.atTime + timeShowLength + behind + linger), notesLargest);
    }
    for (std::size_t row = 0; row < tiles.size(); ++row)
        if (tilesLargest[row] > 0) largest[tiles.key(row)] = tilesLargest[row];
    for (std::size_t row = 0; row < held.size(); ++row)
        if (heldLargest[row] > 0) streamed[held.key(row)] = heldLargest[row];
    for (std::size_t row = 0; row < notes.size(); ++row) {
        int& most = streamed[notes.key(row)];
        most = std::max(most, notesLargest[row]);
    }
}

void PoolManager::ReserveFixedPools(const Counts& streamed) {
    const auto most = [&](int key) {
        const auto found = streamed.find(key);
        return found == streamed.end() ? 0 : found->second + PoolMargin;
    };
    PlanFill(roadSegmentTemplate.Get(), most(SegmentKey), true, std::nullopt);
    PlanFill(roadPieceTemplate.Get(), most(PieceKey), true, std::nullopt);
    PlanFill(jumpPointTemplate.Get(), most(JumpPointKey), true, std::nullopt);
}

void PoolManager::PlanFill(engine::GameObject* template_, int total, bool countSpawned, std::optional<bool> active) {
    if (template_ == nullptr) return;
    fills.push_back(Fill{engine::Handle<engine::GameObject>(template_), total, countSpawned, active});
}

bool PoolManager::FillPools(int budget) {
    while (nextFill < fills.size() && budget > 0) {
        const Fill& fill = fills[nextFill];
        const int made = ObjectPool::TopUp(fill.template_.Get(), fill.total, fill.countSpawned, fill.active, budget);
        budget -= made;
        // Done with this pool once it asked for no more than was left.
        if (budget > 0 || made == 0) ++nextFill;
    }
    return !PoolsFilled();
}

void PoolManager::CalculatePool(const LevelMap& levelMap, float timeShowLength) {
    PlanPools(levelMap, timeShowLength);
    while (FillPools(std::numeric_limits<int>::max())) {
    }
}

void PoolManager::PlanPools(const LevelMap& levelMap, float timeShowLength) {
    templatesInLevel.clear();
    poolSizes.clear();
    fills.clear();
    nextFill = 0;
    std::set<int> multiplied;
    for (const TileType type : multiplyPoolType) multiplied.insert(GetTilePoolId(type));
    Counts largest;
    Counts streamed;
    CountWindows(levelMap, timeShowLength, largest, streamed);
    for (const auto& [key, most] : largest) {
        const float factor = multiplied.count(key) != 0 ? multiplyPoolCount : 1.0f;
        const int size = most > MaxCountedSize ? CappedPoolSize : static_cast<int>(std::ceil(factor * most));
        poolSizes[key] = size;
        const auto found = templatesInLevel.find(key);
        if (found == templatesInLevel.end()) continue;
        // Stars stay active in the pool: they are collected by what shows them.
        const bool active = key == static_cast<int>(NoteObjectType::X1Star);
        engine::GameObject* template_ = found->second.Get();
        // A pool kept from the last run is not made again, only topped up.
        if (!ObjectPool::IsRegistered(template_)) {
            ObjectPool::CreatePool(template_, 0, active);
            PlanFill(template_, size + PoolMargin, false, active);
        }
        // The sizing window misses what streaming keeps behind the ball; cover it
        // too so that play never instantiates (capped keys stay capped).
        if (most <= MaxCountedSize) PlanFill(template_, streamed[key] + PoolMargin, true, std::nullopt);
    }
    ReserveFixedPools(streamed);
    if (!TakesRenders())
        for (const auto& [key, template_] : templatesInLevel)
            if (engine::GameObject* held = template_.Get()) HoldDrawnParts(*held);
    if (DebugMode::isDebugMode) ObjectPool::CreatePool(textDebug.Get(), DebugLabelPool, false);
}

void PoolManager::ClearPool() {
    fills.clear();
    nextFill = 0;
    for (const auto& [key, template_] : templatesInLevel) ObjectPool::RemovePool(template_.Get());
    templatesInLevel.clear();
}

engine::GameObject* PoolManager::SpawnByKey(int key, engine::Transform* parent) {
    PoolManager* self = Instance();
    if (self == nullptr) return nullptr;
    const auto found = self->templatesInLevel.find(key);
    engine::GameObject* template_ = found == self->templatesInLevel.end() ? nullptr : found->second.Get();
    if (template_ == nullptr) return nullptr;
    return ObjectPool::Spawn(template_, parent);
}

engine::GameObject* PoolManager::TakeByKey(int key, bool switchOn, engine::Transform* heldUnder) {
    if (switchOn) return SpawnByKey(key);
    PoolManager* self = Instance();
    if (self == nullptr) return nullptr;
    const auto found = self->templatesInLevel.find(key);
    engine::GameObject* template_ = found == self->templatesInLevel.end() ? nullptr : found->second.Get();
    if (template_ == nullptr) return nullptr;
    if (heldUnder != nullptr) return ObjectPool::SpawnHeldUnder(template_, *heldUnder);
    return ObjectPool::SpawnHeld(template_);
}

engine::GameObject* PoolManager::GetJumpPoint(engine::Transform* parent) {
    PoolManager* self = Instance();
    return self ? ObjectPool::Spawn(self->jumpPointTemplate.Get(), parent) : nullptr;
}

engine::GameObject* PoolManager::GetRoadSegment(engine::Transform* roadParent) {
    PoolManager* self = Instance();
    return self ? ObjectPool::Spawn(self->roadSegmentTemplate.Get(), roadParent) : nullptr;
}

engine::GameObject* PoolManager::GetRoadPiece(engine::Transform* parent) {
    PoolManager* self = Instance();
    return self ? ObjectPool::Spawn(self->roadPieceTemplate.Get(), parent) : nullptr;
}

engine::GameObject* PoolManager::GetRoadTile(const TileData& data) { return TakeRoadTile(data, true); }

engine::GameObject* PoolManager::GetRoadTileHeld(const TileData& data) { return TakeRoadTile(data, false); }

namespace {
// Bit for bit: a world placement carried over from the root lands on exactly
// these values only then.
using engine::SameBits;
bool Unturned(const glm::quat& rotation) { return SameBits(rotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f)); }
bool PlainLocal(const engine::Transform& transform) {
    return SameBits(transform.localPosition(), glm::vec3(0.0f)) && Unturned(transform.localRotation()) &&
           SameBits(transform.localScale(), glm::vec3(1.0f));
}
// Where a held object is placed when taken without a parent.
void ToRoot(engine::Transform& transform) {
    transform.SetParent(nullptr, false);
    transform.SetLocalPosition(glm::vec3(0.0f));
    transform.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    transform.SetLocalScale(glm::vec3(1.0f));
}
}  // namespace

bool PoolManager::PlainPiece(const engine::Transform& piece) {
    return Unturned(piece.rotation()) && SameBits(piece.lossyScale(), glm::vec3(1.0f));
}

// A tile taken at the root stands at the world origin, and so do its renders
// carried under its render; carried on under a piece that neither turns nor
// scales, all of them end on plain local placements (the tile's position is
// set when it is shown). Then they are taken straight where they end.
engine::GameObject* PoolManager::GetRoadTileHeld(const TileData& data, engine::Transform& piece) {
    return GetRoadTileHeld(data, piece, PlainPiece(piece));
}

engine::GameObject* PoolManager::GetRoadTileHeld(const TileData& data, engine::Transform& piece, bool plainPiece) {
    RoadTile* tile = GetRoadTileHeldAs(data, piece, plainPiece);
    return tile != nullptr ? &tile->gameObject() : nullptr;
}

RoadTile* PoolManager::GetRoadTileHeldAs(const TileData& data, engine::Transform& piece, bool plainPiece) {
    engine::GameObject* object = TakeByKey(GetTilePoolId(data.type()), false, plainPiece ? &piece : nullptr);
    if (object == nullptr) return nullptr;
    engine::Transform& own = object->transform();
    RoadTile* tile = object->GetComponent<RoadTile>();
    engine::Transform* render = tile != nullptr ? &tile->renderTransform() : nullptr;
    const bool inPlace = own.parent() == &piece && render != nullptr && tile->State() != ObjectState::Init &&
                         (render == &own || PlainLocal(*render));
    // Anything else starts from the root, as it always did.
    if (own.parent() == &piece && !inPlace) ToRoot(own);
    if (tile == nullptr) return nullptr;
    SetupRenders(data, *tile, false, inPlace ? render : nullptr);
    if (!inPlace) own.SetParent(&piece, true);
    return tile;
}

engine::GameObject* PoolManager::TakeRoadTile(const TileData& data, bool switchOn) {
    engine::GameObject* object = TakeByKey(GetTilePoolId(data.type()), switchOn);
    RoadTile* tile = object ? object->GetComponent<RoadTile>() : nullptr;
    if (tile == nullptr) return nullptr;
    SetupRenders(data, *tile, switchOn);
    return object;
}

void PoolManager::TileCreateSetup(const TileData& data, RoadTile& tile) { SetupRenders(data, tile, true); }

void PoolManager::SetupRenders(const TileData& data, RoadTile& tile, bool switchOn, engine::Transform* renderInPlace) {
    if (data.isHideRender || data.moveType == MoveType::CrossJump || !TakesRenders()) return;
    const bool inPlace = renderInPlace != nullptr;
    engine::Transform& render = inPlace ? *renderInPlace : tile.renderTransform();
    engine::Transform* under = renderInPlace;
    // One held switched on comes at the root, at the origin: it joins the render as it is.
    const auto attach = [&](engine::GameObject& made) {
        if (inPlace) made.transform().SetParent(&render, false);
        else made.transform().SetParent(&render, true);
    };
    if (engine::GameObject* made = TakeByKey(GetTileRenderPoolId(data), switchOn, under)) {
        attach(*made);
        made->SetActive(true);
        tile.renderObjects.emplace_back(made);
    }
    const LevelMap* map = LevelManager::GetLevelMap();
    if (map == nullptr) return;
    const int faceKey = GetTileFaceID(data, *map);
    engine::GameObject* faceTemplate = GetTileFaceTemplate(data, *map);
    engine::GameObject* face = faceTemplate ? TakeByKey(faceKey, switchOn, under) : nullptr;
    if (face == nullptr) return;
    tile.renderObjects.emplace_back(face);
    attach(*face);
    face->SetActive(true);
    // Faces lie on the tile, looking down its normal.
    static const glm::quat lying = engine::Transform::EulerToQuat(glm::vec3(90.0f, 0.0f, 0.0f));
    face->transform().SetLocalRotation(lying);
    face->transform().SetLocalPosition(face->transform().localPosition() + glm::vec3(0.0f, tileIconPositionOffset, 0.0f));
    face->transform().SetLocalScale(faceTemplate->transform().localScale());
}

NoteComponent* PoolManager::GetNoteComponent(NoteObjectType type) {
    engine::GameObject* object = SpawnByKey(GetElementPoolId(type));
    return object ? object->GetComponent<NoteComponent>() : nullptr;
}

NoteComponent* PoolManager::GetNoteComponentHeld(NoteObjectType type) {
    engine::GameObject* object = TakeByKey(GetElementPoolId(type), false);
    return object ? object->GetComponent<NoteComponent>() : nullptr;
}

NoteComponent* PoolManager::GetNoteComponentHeld(NoteObjectType type, engine::Transform& parent) {
    engine::GameObject* object = TakeByKey(GetElementPoolId(type), false, &parent);
    return object ? object->GetComponent<NoteComponent>() : nullptr;
}
