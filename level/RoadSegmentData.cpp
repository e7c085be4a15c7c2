/*
 * Lays out the pieces of one road segment and manages the pooled memory that segments are built
 * in. The Set... builders add pieces through AppendPiece and finish with SetPieceOffset, which
 * numbers the pieces and gives them and their tiles their positions and times from the working
 * map's speed. Searches for the main and bone lanes read the first piece, so they belong after the
 * pieces are laid. A SegmentRoom hands out room from growing blocks, starts over once none of its
 * segments is alive, and leaves its blocks on a shared shelf for the next pool.
 */
#include "level/RoadSegmentData.h"

#include "level/LevelMaths.h"
#include "platform/engine/StaticReset.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <new>
#include <stdexcept>

namespace {
constexpr std::array<std::string_view, 5> colorNames{"Purple", "Blue", "Red", "Green", "Orange"};
// A piece count beyond this comes only from absurd times; it keeps a bad file
// from exhausting memory.
constexpr int MaxPiecesPerSegment = 4096;

// The lower bound of 1 means the builders get at least one piece even for a zero or negative
// length.
int PieceCap(int count) { return LevelMaths::Clamp(count, 1, MaxPiecesPerSegment); }

// Two decimals, "C" locale, never "-0.00".
std::string Fixed2(float value) {
    // A value such as -0.001 rounds to "-0.00" and is written as "0.00", so a tiny negative does
    // not alter the exported text.
    const std::string text = fmt::format("{:.2f}", value);
    return text == "-0.00" ? "0.00" : text;
}
}  // namespace

std::string_view ColorName(int colorIndex) {
    // SetChangeColor stores -1 for an unknown name, which ends here as an empty text and so as an
    // empty export cell.
    if (colorIndex < 0 || colorIndex >= static_cast<int>(colorNames.size())) return {};
    return colorNames[static_cast<std::size_t>(colorIndex)];
}

namespace {
// The mark in front of a segment holds its pool; a whole alignment unit, so
// the segment stays aligned.
constexpr std::size_t SegmentMarkSize = alignof(std::max_align_t);
// The pool pointer is written into the mark, so it has to fit there.
static_assert(sizeof(SegmentRoom*) <= SegmentMarkSize);
constexpr std::size_t FirstPoolBlock = 64;

// Out of line, as the matching free below: the segment's own operators pair them.
[[gnu::noinline]] void* AllocateSegment(std::size_t bytes) { return ::operator new(bytes); }
[[gnu::noinline]] void FreeSegment(void* raw) noexcept { ::operator delete(raw); }

// Reads the bytes just in front of the segment, so it is valid only for memory from this class's
// operator new or from SegmentRoom::Take.
SegmentRoom*& MarkOf(void* segment) {
    return *reinterpret_cast<SegmentRoom**>(static_cast<unsigned char*>(segment) - SegmentMarkSize);
}
}  // namespace

// One slot is the mark plus the segment rounded up to whole alignment units. With a 16-byte unit,
// a 200-byte segment would take 16 + 208 = 224 bytes, and the next slot starts aligned again.
std::size_t RoadSegmentData::PooledSize() {
    return SegmentMarkSize + (sizeof(RoadSegmentData) + SegmentMarkSize - 1) / SegmentMarkSize * SegmentMarkSize;
}

void* RoadSegmentData::operator new(std::size_t size) {
    auto* raw = static_cast<unsigned char*>(AllocateSegment(SegmentMarkSize + size));
    void* segment = raw + SegmentMarkSize;
    // A null mark tells operator delete that this segment has an allocation of its own.
    MarkOf(segment) = nullptr;
    return segment;
}

void* RoadSegmentData::operator new(std::size_t size, SegmentRoom& pool) {
    // A request larger than a slot, as a bigger derived type would make, goes to the heap instead.
    if (size > PooledSize() - SegmentMarkSize) return operator new(size);
    return pool.Take();
}

// The mark decides the way back. Give receives no address, so a pooled segment's slot is not
// handed out again on its own; the pool's room is reused only when Reserve finds no segment alive.
void RoadSegmentData::operator delete(void* pointer) noexcept {
    if (!pointer) return;
    if (SegmentRoom* pool = MarkOf(pointer)) pool->Give();
    else FreeSegment(static_cast<unsigned char*>(pointer) - SegmentMarkSize);
}

// Only when the segment's making failed: the room is given back as by delete.
void RoadSegmentData::operator delete(void* pointer, SegmentRoom&) noexcept { operator delete(pointer); }

namespace {
struct ShelvedBlock {
    std::unique_ptr<unsigned char[]> bytes;
    std::size_t size = 0;
};
// About one long level's room: more is freed rather than kept.
constexpr std::size_t ShelfBytes = 32u << 20;
// Never destroyed: a map that goes at exit still finds it.
std::vector<ShelvedBlock>& shelf = *new std::vector<ShelvedBlock>();
std::size_t shelfBytes = 0;

const engine::StaticReset::Entry resetShelf{&SegmentRoom::ClearShelf};

// Sizes are given in units: blockSlots counts segments and is multiplied by the slot size, while
// the other lists already hold bytes and pass 1.
void Shelve(std::vector<std::unique_ptr<unsigned char[]>>& blocks, const std::vector<std::size_t>& sizes,
            std::size_t unit) {
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const std::size_t size = sizes[b] * unit;
        // A block that would exceed the limit stays in the caller's list and is freed with it. The
        // loop goes on, as a smaller one may still fit: with 20 MB shelved, a 16 MB block is
        // passed over but an 8 MB block after it is kept.
        if (shelfBytes + size > ShelfBytes) continue;
        shelfBytes += size;
        shelf.push_back({std::move(blocks[b]), size});
    }
}
}  // namespace

SegmentRoom::~SegmentRoom() {
    Shelve(blocks, blockSlots, RoadSegmentData::PooledSize());
    Shelve(byteBlocks, byteBlockSizes, 1);
    Shelve(listBlocks, listBlockSizes, 1);
}

// shelfBytes has to follow the shelf exactly, or later blocks would be refused while the shelf is
// empty.
void SegmentRoom::ClearShelf() {
    shelf.clear();
    shelfBytes = 0;
}

// The size handed back can be larger than the request, since a shelved block is given whole.
// Callers record that size, so that the extra room is used and the block returns to the shelf at
// its true size.
std::unique_ptr<unsigned char[]> SegmentRoom::NewBlock(std::size_t bytes, std::size_t& size) {
    // The smallest shelved block that holds it.
    std::size_t best = shelf.size();
    for (std::size_t k = 0; k < shelf.size(); ++k) {
        if (shelf[k].size >= bytes && (best == shelf.size() || shelf[k].size < shelf[best].size)) best = k;
    }
    if (best == shelf.size()) {
        size = bytes;
        return std::make_unique_for_overwrite<unsigned char[]>(bytes);
    }
    ShelvedBlock taken = std::move(shelf[best]);
    // The last block fills the gap; the shelf's order does not matter because the search looks at
    // every block.
    shelf[best] = std::move(shelf.back());
    shelf.pop_back();
    shelfBytes -= taken.size;
    size = taken.size;
    return std::move(taken.bytes);
}

void SegmentRoom::Reserve(std::size_t segments) {
    // Rewinding hands out the same bytes again, so it waits until no segment is alive. The byte
    // and list blocks rewind with the slots, as what they hold belongs to those segments.
    if (alive == 0) {
        block = 0;
        used = 0;
        byteBlock = 0;
        byteUsed = 0;
        listBlock = 0;
        listUsed = 0;
    }
    std::size_t room = 0;
    // Counts the free slots from the current block onwards. With blocks of 64 and 128 slots and 10
    // used in the first, the room is 54 + 128 = 182.
    for (std::size_t b = block; b < blocks.size(); ++b) room += blockSlots[b] - (b == block ? used : 0);
    if (room >= segments) return;
    std::size_t size = 0;
    blocks.push_back(NewBlock(segments * RoadSegmentData::PooledSize(), size));
    blockSlots.push_back(size / RoadSegmentData::PooledSize());
}

// Moves past full blocks and, after the last one, adds a block with twice its slots: 64, then 128,
// then 256 when the blocks are newly allocated. Existing blocks are never resized, so a segment
// keeps its address.
void* SegmentRoom::Take() {
    while (block < blocks.size() && used == blockSlots[block]) {
        ++block;
        used = 0;
    }
    if (block == blocks.size()) {
        const std::size_t slots = blocks.empty() ? FirstPoolBlock : blockSlots.back() * 2;
        std::size_t size = 0;
        blocks.push_back(NewBlock(slots * RoadSegmentData::PooledSize(), size));
        blockSlots.push_back(size / RoadSegmentData::PooledSize());
    }
    unsigned char* raw = blocks[block].get() + used * RoadSegmentData::PooledSize();
    ++used;
    ++alive;
    void* segment = raw + SegmentMarkSize;
    // The segment points back at this pool, so the pool has to stay at its address and outlive its
    // segments.
    MarkOf(segment) = this;
    return segment;
}

// A request has to fit in one block. If 100 bytes are left and 200 are asked for, the rest of that
// block is passed over until the next rewind. A new block has double the last one's size, or the
// request's size if that is larger. Nothing is aligned here.
unsigned char* SegmentRoom::TakeFrom(std::vector<std::unique_ptr<unsigned char[]>>& blocks,
                                     std::vector<std::size_t>& sizes, std::size_t& block, std::size_t& used,
                                     std::size_t bytes, std::size_t firstBytes) {
    while (block < blocks.size() && sizes[block] - used < bytes) {
        ++block;
        used = 0;
    }
    if (block == blocks.size()) {
        std::size_t size = 0;
        blocks.push_back(NewBlock(std::max(bytes, sizes.empty() ? firstBytes : sizes.back() * 2), size));
        sizes.push_back(size);
    }
    unsigned char* start = blocks[block].get() + used;
    used += bytes;
    return start;
}

unsigned char* SegmentRoom::TakeBytesFromNextBlock(std::size_t bytes) {
    return TakeFrom(byteBlocks, byteBlockSizes, byteBlock, byteUsed, bytes, 64 * 1024);
}

unsigned char* SegmentRoom::TakeListBytes(std::size_t bytes) {
    constexpr std::size_t align = alignof(std::max_align_t);
    // Rounding each request up keeps the next start aligned: with a 16-byte alignment, 24 bytes
    // take 32.
    bytes = (bytes + align - 1) / align * align;
    return TakeFrom(listBlocks, listBlockSizes, listBlock, listUsed, bytes, 16 * 1024);
}

RoadSegmentData::RoadSegmentData(const NoteData& startNote) {
    CopyData(startNote);
    // CopyData leaves out the duration time, so it is set separately.
    durationTime = startNote.durationTime;
}

// The note's fields are copied as CopyData and the duration copy them, in one
// copy of the note instead of defaults written over.
RoadSegmentData::RoadSegmentData(const NoteData& startNote, SegmentRoom* pool)
    : NoteData(startNote), pieceDatas(PieceList::allocator_type(pool)), startTime(startNote.atTime),
      moveActionPoints(PointList::allocator_type(pool)), room(pool) {}

// Also sets startTime back to the note's time, so a different start time has to be assigned
// afterwards, as Copy does.
void RoadSegmentData::CopyData(const NoteData& noteData) {
    index = noteData.index;
    atTime = noteData.atTime;
    noteKey = noteData.noteKey;
    deltaTimeWithPrev = noteData.deltaTimeWithPrev;
    noteNextType = noteData.noteNextType;
    noteType = noteData.noteType;
    deltaTimeWithNext = noteData.deltaTimeWithNext;
    duration = noteData.duration;
    noteName = noteData.noteName;
    startTime = atTime;
}

// The copy is allocated outside the pool and owns deep copies of the pieces. The links to
// neighbouring segments and the move points are not carried over; whoever puts the copy into a
// road has to set them.
std::unique_ptr<RoadSegmentData> RoadSegmentData::Copy() const {
    auto copy = std::make_unique<RoadSegmentData>(static_cast<const NoteData&>(*this));
    copy->segmentPosition = segmentPosition;
    copy->colorIndex = colorIndex;
    copy->vibrations = vibrations;
    copy->visualVibration = visualVibration;
    copy->enviFx = enviFx;
    copy->length = length;
    copy->startTime = startTime;
    copy->endTime = endTime;
    copy->isSpawn = isSpawn;
    copy->minHeight = minHeight;
    copy->segmentOffsetY = segmentOffsetY;
    copy->boneIndex = boneIndex;
    copy->mainTileIndex = mainTileIndex;
    copy->tileMovingAction = tileMovingAction;
    copy->positionOffset = positionOffset;
    copy->sourceNote = sourceNote;
    for (const auto& piece : pieceDatas) copy->pieceDatas.push_back(piece->Copy());
    return copy;
}

// Only the first piece decides: a segment whose later pieces hold tiles still counts as empty when
// its first row has none.
bool RoadSegmentData::IsEmpty() const { return pieceDatas.empty() || pieceDatas.front()->IsEmpty(); }

RoadPieceData* RoadSegmentData::GetPieceByIndex(int pieceIndex) const {
    if (pieceIndex >= 0) {
        return pieceIndex < static_cast<int>(pieceDatas.size()) ? pieceDatas[static_cast<std::size_t>(pieceIndex)].get()
                                                                : nullptr;
    }
    // Negative indexes count back into the earlier segments.
    int remaining = pieceIndex;
    // -1 is the last piece of the previous segment. With -4 and a previous segment of 3 pieces,
    // remaining becomes -4 + 3 = -1, which is the last piece of the segment before that. Running
    // out of segments gives null.
    for (const RoadSegmentData* seg = preSegment; seg; seg = seg->preSegment) {
        const int count = static_cast<int>(seg->pieceDatas.size());
        if (count + remaining >= 0) return seg->pieceDatas[static_cast<std::size_t>(count + remaining)].get();
        remaining += count;
    }
    return nullptr;
}

TileData* RoadSegmentData::GetBoneTile() const {
    if (pieceDatas.empty()) return nullptr;
    const RoadPieceData& first = *pieceDatas.front();
    // A main index within 0..4 settles the answer even if that lane holds no tile; the bone index
    // is tried only when the main one is out of range.
    if (mainTileIndex >= 0 && mainTileIndex <= 4) return first.GetTileByIndex(mainTileIndex);
    if (boneIndex >= 0 && boneIndex <= 4) return first.GetTileByIndex(boneIndex);
    return nullptr;
}

// Takes the leftmost safe lane, passing over lane 1 when lane 0 carries O2R and a lane whose right
// neighbour carries O2L. Neighbours beyond the road read as null and block nothing. If no lane
// fits, the earlier index stays, unlike in FindBoneTileIndex, which first resets its own.
void RoadSegmentData::FindMainTileIndex() {
    if (pieceDatas.empty()) return;
    const RoadPieceData& first = *pieceDatas.front();
    for (int lane = 0; lane < RoadPieceData::LaneCount; ++lane) {
        const TileData* tile = first.GetTileByIndex(lane);
        if (!tile || !HasTile(tile->type()) || tile->isDangerous()) continue;
        const TileData* left = first.GetTileByIndex(lane - 1);
        const TileData* right = first.GetTileByIndex(lane + 1);
        if (lane == 1 && left && left->element == NoteObjectType::O2R) continue;
        if (right && right->element == NoteObjectType::O2L) continue;
        mainTileIndex = lane;
        return;
    }
}

// Starts at the middle of the occupied span, rounded up, and searches outwards, left before right.
// Tiles in lanes 0 and 3 give ceil(1.5) = 2, so the order is 2, 1, 3, 0, 4. An empty row is
// searched as if it spanned 0 to 4, finds nothing safe and leaves -1.
void RoadSegmentData::FindBoneTileIndex() {
    if (pieceDatas.empty()) return;
    const RoadPieceData& first = *pieceDatas.front();
    boneIndex = -1;
    int a = -1;
    int b = -1;
    for (int lane = 0; lane < RoadPieceData::LaneCount; ++lane) {
        if (first.IsEmpty(lane)) continue;
        if (a < 0) a = lane;
        b = lane;
    }
    if (a < 0) {
        a = 0;
        b = 4;
    }
    const int c = static_cast<int>(std::ceil((a + b) * 0.5f));
    const auto safe = [&first](int lane) {
        const TileData* tile = first.GetTileByIndex(lane);
        return tile && HasTile(tile->type()) && !tile->isDangerous();
    };
    // Ending at lane 0 still reaches the right end of the span, because c is at least half of b.
    for (int k = 0; c - k >= 0; ++k) {
        if (safe(c - k)) {
            boneIndex = c - k;
            return;
        }
        if (c + k <= 4 && safe(c + k)) {
            boneIndex = c + k;
            return;
        }
    }
}

void RoadSegmentData::ClearObstacle() {
    for (std::size_t i = 0; i < pieceDatas.size(); ++i) {
        for (auto& tile : pieceDatas[i]->tiles) {
            if (!tile) continue;
            tile->ClearObstacle(i == 0);
            // Tested after the clearing, so only a tile that is still dangerous then loses its
            // action too.
            if (tile->isDangerous()) tile->tileAction.type = TileActionType::None;
        }
    }
}

// The form's order decides, not the order of the two positions: the first entry that matches
// either one is returned, and the default entry if none does.
GameplayConfigs::TileObstacle RoadSegmentData::GetTileObstacle(const GameplayConfigs::LandObstacleForm& form,
                                                               Position position1, Position position2) {
    for (const auto& obstacle : form.obstacles) {
        if (obstacle.position == position1 || obstacle.position == position2) return obstacle;
    }
    return GameplayConfigs::TileObstacle::Default();
}

GameplayConfigs::ObjectObstacle RoadSegmentData::GetObstacle(const GameplayConfigs::ObjectObstacleForm& form,
                                                             Position position1, Position position2, int) {
    for (const auto& obstacle : form.obstacles) {
        if (obstacle.position == position1 || obstacle.position == position2) return obstacle;
    }
    return GameplayConfigs::ObjectObstacle::Default();
}

// Points come from one block, made on first use, and further ones are allocated singly. The list
// holds pointers to them, so a returned reference stays valid while the list grows.
MoveTypePointData& RoadSegmentData::AddMovePoint() {
    if (!pointBlock) {
        if (room) {
            auto* points = reinterpret_cast<MoveTypePointData*>(
                room->TakeBytes(sizeof(MoveTypePointData) * static_cast<std::size_t>(PointBlockSize)));
            for (int k = 0; k < PointBlockSize; ++k) new (points + k) MoveTypePointData();
            // These bytes belong to the pool, so the deleter is given false; the points are
            // constructed by hand because the pool hands out raw room.
            pointBlock = decltype(pointBlock)(points, {false});
        } else {
            pointBlock = decltype(pointBlock)(new MoveTypePointData[PointBlockSize]());
        }
        moveActionPoints.reserve(moveActionPoints.size() + PointBlockSize);
    }
    MovePointSlot slot;
    if (pointBlockUsed < PointBlockSize) {
        slot.pointer = &pointBlock[static_cast<std::size_t>(pointBlockUsed++)];
    } else {
        slot.pointer = new MoveTypePointData();
        // Marks a point with an allocation of its own, apart from those that lie in the block.
        slot.onHeap = true;
    }
    moveActionPoints.push_back(std::move(slot));
    return *moveActionPoints.back();
}

void RoadSegmentData::UpdateMinHeight(float y) { minHeight = std::min(minHeight, y); }

// Sets minHeight outright instead of lowering it, since all tiles now share this height.
// segmentOffsetY stays as it was, so laying the pieces again with SetPieceOffset replaces these
// heights.
void RoadSegmentData::OveridePieceOffsetY(float offsetY) {
    minHeight = offsetY;
    for (auto& piece : pieceDatas) {
        for (auto& tile : piece->tiles) {
            if (tile) tile->position.y = offsetY;
        }
    }
}

void RoadSegmentData::OverideMoveType(MoveType crossJump, MoveType jump) {
    for (auto& piece : pieceDatas) {
        for (auto& tile : piece->tiles) {
            if (tile && tile->moveType == crossJump) tile->moveType = jump;
        }
    }
}

// Relies on mainTileIndex, so FindMainTileIndex has to run first; an index out of range or a lane
// without a tile changes nothing.
void RoadSegmentData::AddStarNote() {
    if (pieceDatas.empty()) return;
    if (TileData* tile = pieceDatas.front()->GetTileByIndex(mainTileIndex)) tile->element = NoteObjectType::X1Star;
}

void RoadSegmentData::SetChangeColor(std::string_view colorData) {
    colorIndex = -1;
    for (std::size_t i = 0; i < colorNames.size(); ++i) {
        if (colorNames[i] == colorData) colorIndex = static_cast<int>(i);
    }
}

RoadSegmentData::PieceWalk RoadSegmentData::StartPieceWalk() const {
    return {LevelMaths::GetPositionAttime(atTime).z, 0.0f, LevelMaths::speed()};
}

// Walks from centre to centre, half of each neighbouring length at a time. On the first piece prev
// cancels its length, so it sits at the segment's start and takes the note's exact time. It then
// counts as length 1: with lengths 1, 1.2 and 1.2, the centres lie 0, 1.1 and 2.3 behind the
// start.
void RoadSegmentData::PlaceNextPiece(PieceWalk& walk, RoadPieceData& piece, bool first) const {
    if (first) walk.prev = -piece.length;
    walk.z += (walk.prev + piece.length) * 0.5f;
    piece.position.z = walk.z;
    piece.attime = first ? atTime : LevelMaths::AttimeAtZ(walk.z, walk.roadSpeed);
    walk.prev = first ? 1.0f : piece.length;
}

// Has to run after each change to the list of pieces, as it renumbers them and their tiles. The
// speed comes from the working map, not from the argument. positionOffset.z moves the tiles but
// not the piece's own position.
void RoadSegmentData::SetPieceOffset(float /*speed*/, const glm::vec3& offset) {
    PieceWalk walk = StartPieceWalk();
    for (std::size_t i = 0; i < pieceDatas.size(); ++i) {
        RoadPieceData& piece = *pieceDatas[i];
        piece.index = static_cast<int>(i);
        piece.segmentIndex = index;
        PlaceNextPiece(walk, piece, i == 0);
        const float tileZ = piece.position.z + positionOffset.z;
        for (auto& tile : piece.tiles) {
            if (!tile) continue;
            tile->segmentPosition.y = static_cast<int>(i);
            tile->position = {LevelMaths::GetLocalPositionX(static_cast<float>(tile->lane())) + offset.x, offset.y,
                              tileZ};
            // Can only lower minHeight; laying the tiles higher afterwards does not raise it.
            minHeight = std::min(minHeight, offset.y);
            if (HasTile(tile->type())) tile->attime = piece.attime;
        }
    }
}

int RoadSegmentData::CalculatePieceCountWithLengthRounded(float length, float startLength) {
    const float l = length - startLength;
    if (l == 0.0f) return 1;
    const float n = std::floor(l);
    const bool roundsUp = n == 0.0f ? l > 0.0f : l / n > LevelMaths::configs.tileLengthRound;
    return PieceCap(static_cast<int>(n) + (roundsUp ? 2 : 1));
}

// Does nothing while pieces exist, since they may lie in the block. A block that is large enough
// is used again from its start.
void RoadSegmentData::ReserveFloor(std::size_t bytes) {
    if (!pieceDatas.empty()) return;
    floorUsed = 0;
    if (floorBlock && bytes <= floorSize) return;
    if (room) floorBlock = decltype(floorBlock)(room->TakeBytes(bytes), {false});
    else floorBlock = decltype(floorBlock)(new unsigned char[bytes]);
    floorSize = bytes;
}

RoadPieceData& RoadSegmentData::AppendPiece(float pieceLength, int tileRoom) {
    std::unique_ptr<RoadPieceData> piece;
    const std::size_t size = RoadPieceData::SizeInBlock(tileRoom);
    // A piece that does not fit in the floor block gets its own allocation. Both kinds are deleted
    // the same way, as each piece knows whether it lies in a floor block.
    if (floorBlock && floorSize - floorUsed >= size) {
        piece.reset(RoadPieceData::InBlock(floorBlock.get() + floorUsed, tileRoom));
        floorUsed += size;
    } else {
        piece = tileRoom > 0 ? RoadPieceData::WithRoom(tileRoom) : std::make_unique<RoadPieceData>();
    }
    piece->length = pieceLength;
    piece->segmentIndex = index;
    piece->index = static_cast<int>(pieceDatas.size());
    pieceDatas.push_back(std::move(piece));
    return *pieceDatas.back();
}

void RoadSegmentData::SetPieces(float speed, float forceLength) {
    const int count = CalculatePieceCountWithLengthRounded(length, 1.0f);
    for (int extra = static_cast<int>(pieceDatas.size()) - count; extra > 0 && pieceDatas.size() > 2; --extra) {
        pieceDatas.pop_back();
    }
    const float unit = count - 1 <= 0 ? 1.0f : (length - 1.0f) / static_cast<float>(count - 1);
    float sum = 0.0f;
    for (std::size_t i = 0; i < pieceDatas.size(); ++i) {
        pieceDatas[i]->length = (i == 0 || pieceDatas.size() == 1) ? 1.0f : unit;
        sum += pieceDatas[i]->length;
    }
    AddEmptyPiece(sum, length, sum > unit && forceLength > 0.0f, sum >= unit * LevelMaths::configs.tileLengthRound);
    SetPieceOffset(speed, {0.0f, segmentOffsetY, 0.0f});
}

// Covers what is missing with one piece without tiles: 3 laid out of 5 gives an empty piece of 2.
// Without forceAdd this happens only behind a single piece.
void RoadSegmentData::AddEmptyPiece(float d, float pieceLength, bool forceAdd, bool addJump) {
    if (d >= length) return;
    if (pieceDatas.size() != 1 && !forceAdd) return;
    // The ball has to leap over the gap, so standing and running tiles of the last row become
    // jumps, while other moves stay. This must come before the append, which changes what back()
    // is.
    if (addJump && !pieceDatas.empty() && !pieceDatas.back()->IsEmpty()) {
        for (auto& tile : pieceDatas.back()->tiles) {
            if (tile && HasTile(tile->type()) && (tile->moveType == MoveType::None || tile->moveType == MoveType::Run))
                tile->moveType = MoveType::Jump;
        }
        if (nextSegment) nextSegment->segmentPosition = SegmentPosition::Start;
    }
    AppendPiece(pieceLength - d);
}

// Repeats the last piece until the gap to the next note is filled, so it needs one piece to start
// from. Copies keep the position and time of their source until SetPieceOffset lays them out.
// Surplus pieces are not removed.
void RoadSegmentData::FillPiecesToNext(float speed, float /*forceDurationTime*/) {
    if (!nextSegment) return;
    if (pieceDatas.empty()) throw std::runtime_error("FillPiecesToNext: segment " + std::to_string(index) + " has no piece");
    const int count = CalculatePieceCountWithLengthRounded((nextSegment->atTime - atTime) * speed, 1.0f);
    while (static_cast<int>(pieceDatas.size()) < count) {
        auto copy = pieceDatas.back()->Copy();
        copy->index = static_cast<int>(pieceDatas.size());
        pieceDatas.push_back(std::move(copy));
    }
}

void RoadSegmentData::SetSimplePieces(float speed) {
    RemovePieces();
    const float l = length - 1.0f;
    const int b = static_cast<int>(std::floor(l));
    const int count = PieceCap(b + 1);
    // The unit shares the length behind the first piece among b pieces: for length 5.5, l is 4.5,
    // b is 4 and the unit 1.125. Below one whole unit, a single piece of length 1 is laid.
    const float unit = b <= 0 ? 1.0f : l / static_cast<float>(b);
    float total = 0.0f;
    for (int i = 0; i < count; ++i) {
        RoadPieceData& piece = AppendPiece(unit, 1);
        TileData tile(2, index);
        tile.SetTileType(TileType::Circle_MiT_N_MoT);
        tile.size = 2;
        if (i == 0) tile.element = NoteObjectType::X1L;
        piece.SetTile(std::move(tile));
        total += unit;
    }
    // Length 1.4 gives one piece of 1 and an empty one of 0.4 behind it. The insertion shifts the
    // indexes, which SetPieceOffset then puts right.
    if (total < length) {
        auto empty = std::make_unique<RoadPieceData>();
        empty->length = length - total;
        empty->segmentIndex = index;
        const auto at = pieceDatas.size() == 1 ? pieceDatas.end() : pieceDatas.begin() + 1;
        pieceDatas.insert(at, std::move(empty));
    }
    SetPieceOffset(speed, {0.0f, segmentOffsetY, 0.0f});
}

void RoadSegmentData::SetFirstSegment(float speed, const glm::vec3& posOffset, TileType tileType, int landCount,
                                      int size, float overideLength, int rowIndex, bool isHide) {
    RemovePieces();
    // Length 0 leaves the segment without pieces, and -1 stands for the segment's own length.
    if (overideLength == 0.0f) return;
    if (overideLength == -1.0f) overideLength = length;
    const float whole = std::floor(overideLength);
    const int n = PieceCap(static_cast<int>(whole));
    // Below one unit there is one piece of the whole length.
    const float pieceLength = whole >= 1.0f ? overideLength / whole : overideLength;
    // The lanes run from d left of rowIndex to d right of it, stopping at landCount tiles. Around
    // lane 2, three lands take lanes 1 to 3, while two lands also give d = 1 but stop after lanes
    // 1 and 2. Lanes off the road are skipped, so near the edge fewer tiles may be laid.
    const int d = static_cast<int>(std::ceil((landCount - 1) * 0.5f));
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
        RoadPieceData& piece = AppendPiece(pieceLength, landCount);
        piece.position.z = sum;
        piece.attime = speed != 0.0f ? sum / speed : 0.0f;
        sum += pieceLength;
        int placed = 0;
        for (int lane = rowIndex - d; lane <= rowIndex + d && placed < landCount; ++lane) {
            if (lane < 0 || lane > 4) continue;
            TileData tile(lane, index);
            // Only a single land takes the given size; lands side by side are one lane wide each.
            tile.size = landCount < 2 ? size : 1;
            tile.isHideRender = isHide;
            tile.moveType = MoveType::Run;
            tile.SetTileType(tileType);
            piece.SetTile(std::move(tile));
            ++placed;
        }
    }
    boneIndex = rowIndex;
    SetPieceOffset(speed, posOffset);
}

void RoadSegmentData::SetEndPoint(float speed, const glm::vec3& offsetY, int landCount, TileType tileType, int size) {
    if (pieceDatas.empty()) AppendPiece(1.0f);
    // The end point is a single row, so later pieces are dropped and the first is laid anew around
    // boneIndex, which has to be set before.
    pieceDatas.resize(1);
    RoadPieceData& piece = *pieceDatas.front();
    // Emptying a slot does not give back its room in the piece's block, so the new tiles may go to
    // the heap. The count is cleared as well because SetTile adds to it.
    for (auto& tile : piece.tiles) tile.reset();
    piece.tileCount = 0;
    const int d = static_cast<int>(std::ceil((landCount - 1) * 0.5f));
    int placed = 0;
    for (int lane = boneIndex - d; lane <= boneIndex + d && placed < landCount; ++lane) {
        if (lane < 0 || lane > 4) continue;
        TileData tile(lane, -1);
        tile.size = size;
        tile.isHideRender = false;
        tile.moveType = MoveType::Jump;
        tile.element = NoteObjectType::X1L;
        tile.SetTileType(tileType);
        piece.SetTile(std::move(tile));
        ++placed;
    }
    SetPieceOffset(speed, offsetY);
}

// The first line carries the note position, time, lane cells, height, colour and vibrations; later
// pieces fill only their lane cells. Two cells stand in front of the lanes on each line, matching
// cells 2..6 that RoadPieceData::TryParse reads. A diamond in the first row leaves the height cell
// empty.
std::string RoadSegmentData::ToExportString(int mainNotePosition) const {
    const RoadPieceData* first = pieceDatas.empty() ? nullptr : pieceDatas.front().get();
    bool diamond = false;
    if (first) {
        for (const auto& tile : first->tiles) diamond = diamond || (tile && HasTile(tile->type()) && IsDiamond(tile->element));
    }
    std::string out = std::to_string(mainNotePosition) + "," + Fixed2(atTime) + ",";
    out += first ? first->ToExportString() : ",,,,";
    out += ",";
    out += diamond ? "" : Fixed2(segmentOffsetY);
    out += ",";
    out += std::string(ColorName(colorIndex));
    // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) on "," + text.
    out += ',';
    out += std::to_string(vibrations);
    out += '\n';
    for (std::size_t i = 1; i < pieceDatas.size(); ++i) out += ",," + pieceDatas[i]->ToExportString() + ",,,,,\n";
    return out;
}
