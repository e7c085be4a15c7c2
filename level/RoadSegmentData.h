#pragma once
#include "content/NoteData.h"
#include "level/GameplayConfigs.h"
#include "level/MoveType.h"
#include "level/MoveTypePointData.h"
#include "level/RoadPieceData.h"
#include "level/SegmentPosition.h"

#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// A jump or fly spot of a segment, used like the owning pointer it replaced.
// Spots laid by the generator share one block of their segment; a spot
// handed in from outside stays on the heap.
class MovePointSlot {
public:
    MovePointSlot() = default;
    // Takes the spot, as push_back of an owning pointer did.
    MovePointSlot(std::unique_ptr<MoveTypePointData> point) : pointer(point.release()), onHeap(true) {}
    MovePointSlot(MovePointSlot&& other) noexcept
        : pointer(std::exchange(other.pointer, nullptr)), onHeap(other.onHeap) {}
    MovePointSlot& operator=(MovePointSlot&& other) noexcept {
        if (this != &other) {
            reset();
            pointer = std::exchange(other.pointer, nullptr);
            onHeap = other.onHeap;
        }
        return *this;
    }
    ~MovePointSlot() { reset(); }

    // Spots in a block need no destruction: they hold only plain values.
    void reset() {
        if (pointer && onHeap) delete pointer;
        pointer = nullptr;
    }
    explicit operator bool() const { return pointer != nullptr; }
    MoveTypePointData* get() const { return pointer; }
    MoveTypePointData* operator->() const { return pointer; }
    MoveTypePointData& operator*() const { return *pointer; }
    friend bool operator==(const MovePointSlot& slot, std::nullptr_t) { return !slot.pointer; }

private:
    friend class RoadSegmentData;
    MoveTypePointData* pointer = nullptr;
    bool onHeap = false;
};
static_assert(std::is_trivially_destructible_v<MoveTypePointData>);

// A land as the layout lays it: the few fields the layout changes, and the
// obstacle forms by address in the tuning, so that a segment's land is no
// copy of strings and lists.
struct LandPlan {
    using Position = GameplayConfigs::ObstaclePosition;
    // Hammers picked after a jump come down instead of forward: at the
    // bottom cells only, or at every cell when the segment itself jumps.
    enum class HammersDown : std::uint8_t { No, AtBottom, Everywhere };

    std::string_view shape = "Tile";
    int shapeCode = 0;
    TileActionType tileAction = TileActionType::None;
    int tileSize = 1;
    int landCount = 1;
    // None for no obstacles.
    const GameplayConfigs::LandObstacleForm* landObstacles = nullptr;
    const GameplayConfigs::ObjectObstacleForm* objectObstacles = nullptr;
    HammersDown hammersDown = HammersDown::No;

    // The land as the tuning gives it; the land must outlive the plan.
    static LandPlan Of(const GameplayConfigs::LandProperties& land);
    void SetShape(std::string_view name);
    // The form's obstacle at the first of the two cells, with its hammer come down.
    NoteObjectType ObjectAt(Position a, Position b) const;
    const GameplayConfigs::TileObstacle* TileObstacleAt(Position a, Position b) const;
};

class RoadSegmentData;
class SegmentRoom;

// Frees an array only when it came from the heap, not from a room's bytes.
template <class T>
struct HeapFree {
    bool onHeap = true;
    void operator()(T* pointer) const {
        if (onHeap) delete[] pointer;
    }
};

// Room for the segments of one map, taken in blocks and freed with the map:
// a long song's segments then cost a few allocations, not one each, and lie
// side by side. A segment made in it is only destroyed when deleted.
class SegmentRoom {
public:
    SegmentRoom() = default;
    SegmentRoom(const SegmentRoom&) = delete;
    SegmentRoom& operator=(const SegmentRoom&) = delete;
    // Its blocks go on the shelf for the next map's room.
    ~SegmentRoom();
    // Frees the shelved blocks.
    static void ClearShelf();

    // Room for that many more segments in one block; when none of its
    // segments lives any more, the blocks it has are used again first.
    void Reserve(std::size_t segments);
    // A segment made in the room, as make_unique makes one on the heap; its
    // floor and spots are laid in the room's bytes too.
    std::unique_ptr<RoadSegmentData> Make(const NoteData& startNote);

private:
    friend class RoadSegmentData;
    template <class T>
    friend class RoomAllocator;
    void* Take();
    void Give() noexcept { --alive; }
    // Bytes for a segment of this room, aligned as new aligns. Inline while
    // the block in use has room: every list and floor asks it.
    unsigned char* TakeBytes(std::size_t bytes) {
        constexpr std::size_t align = alignof(std::max_align_t);
        bytes = (bytes + align - 1) / align * align;
        if (byteBlock < byteBlocks.size() && byteBlockSizes[byteBlock] - byteUsed >= bytes) {
            unsigned char* start = byteBlocks[byteBlock].get() + byteUsed;
            byteUsed += bytes;
            return start;
        }
        return TakeBytesFromNextBlock(bytes);
    }
    unsigned char* TakeBytesFromNextBlock(std::size_t bytes);
    // The segments' lists in blocks of their own: small, so the floors'
    // blocks keep the sizes the heap hands back and out again level after level.
    unsigned char* TakeListBytes(std::size_t bytes);
    // A block of at least that many bytes, from the shelf when one fits:
    // the heap hands a map's large blocks back to the system when it goes,
    // and the next map would take every page of them fresh again.
    static std::unique_ptr<unsigned char[]> NewBlock(std::size_t bytes, std::size_t& size);
    // Bytes from the first of these blocks at or after `block` with room; a
    // new block is twice the last one, the first one `firstBytes`.
    static unsigned char* TakeFrom(std::vector<std::unique_ptr<unsigned char[]>>& blocks,
                                   std::vector<std::size_t>& sizes, std::size_t& block, std::size_t& used,
                                   std::size_t bytes, std::size_t firstBytes);

    std::vector<std::unique_ptr<unsigned char[]>> byteBlocks;
    std::vector<std::size_t> byteBlockSizes;
    std::size_t byteBlock = 0;
    std::size_t byteUsed = 0;

    std::vector<std::unique_ptr<unsigned char[]>> listBlocks;
    std::vector<std::size_t> listBlockSizes;
    std::size_t listBlock = 0;
    std::size_t listUsed = 0;

    std::vector<std::unique_ptr<unsigned char[]>> blocks;
    std::vector<std::size_t> blockSlots;
    std::size_t block = 0;
    std::size_t used = 0;
    std::size_t alive = 0;
};

// Bytes for a segment's lists: from its map's room, which frees them all at
// once, or from the heap for a segment of its own. A level's lists then cost
// no allocation each.
template <class T>
class RoomAllocator {
public:
    using value_type = T;
    // The lists go with the segment when it is moved.
    using propagate_on_container_copy_assignment = std::true_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    RoomAllocator() = default;
    explicit RoomAllocator(SegmentRoom* room) : room(room) {}
    template <class U>
    RoomAllocator(const RoomAllocator<U>& other) : room(other.room) {}

    T* allocate(std::size_t count) {
        const std::size_t bytes = sizeof(T) * count;
        return static_cast<T*>(room ? static_cast<void*>(room->TakeListBytes(bytes)) : ::operator new(bytes));
    }
    void deallocate(T* pointer, std::size_t) noexcept {
        if (!room) ::operator delete(pointer);
    }
    friend bool operator==(const RoomAllocator& a, const RoomAllocator& b) { return a.room == b.room; }

private:
    template <class U>
    friend class RoomAllocator;
    SegmentRoom* room = nullptr;
};

// One road segment: the note it is made from and its pieces.
class RoadSegmentData : public NoteData {
public:
    using Position = GameplayConfigs::ObstaclePosition;

    RoadSegmentData() = default;
    explicit RoadSegmentData(const NoteData& startNote);
    // The pieces go before the floor block some of them live in; a move takes both.
    ~RoadSegmentData() override { pieceDatas.clear(); }
    RoadSegmentData(RoadSegmentData&&) = default;
    RoadSegmentData& operator=(RoadSegmentData&&) = default;

    SegmentPosition segmentPosition = SegmentPosition::Mid;
    using PieceList = std::vector<std::unique_ptr<RoadPieceData>, RoomAllocator<std::unique_ptr<RoadPieceData>>>;
    using PointList = std::vector<MovePointSlot, RoomAllocator<MovePointSlot>>;
    PieceList pieceDatas;
    int colorIndex = -1;
    int vibrations = 1;
    int visualVibration = 0;
    float enviFx = -1.0f;
    float length = 0.0f;
    float startTime = 0.0f;
    float endTime = 0.0f;
    // Neighbours in the same map; not owned.
    RoadSegmentData* preSegment = nullptr;
    RoadSegmentData* nextSegment = nullptr;
    PointList moveActionPoints;
    bool isSpawn = false;
    float minHeight = 0.0f;
    float segmentOffsetY = 0.0f;
    int boneIndex = -1;
    int mainTileIndex = -1;
    int tileMovingAction = 0;
    glm::vec3 positionOffset{0.0f};
    // The note of the current list it was made from, compared by address only
    // (so that notes of one chord find their own combo); not owned.
    const NoteData* sourceNote = nullptr;

    float timeLength() const { return endTime - startTime; }

    void CopyData(const NoteData& noteData);
    void SetNextNoteData(const NoteData& noteData) { endTime = noteData.atTime; }
    bool InRange(float attime) const { return startTime <= attime && attime < endTime; }
    std::unique_ptr<RoadSegmentData> Copy() const;
    bool IsEmpty() const;
    RoadPieceData* GetPieceByIndex(int pieceIndex) const;
    TileData* GetBoneTile() const;
    void FindMainTileIndex();
    void FindBoneTileIndex();

    TileActionType CheckDangerousObstacle(NoteObjectType element, TileType tileType, const RoadPieceData& pieceData,
                                          int rowIndex, bool& isSeft, int size);
    bool SetDangerous(int pieceIndex, int rowIndex, int size);
    void ClearObstacle();
    static GameplayConfigs::TileObstacle GetTileObstacle(const GameplayConfigs::LandObstacleForm& form,
                                                         Position position1, Position position2);
    static GameplayConfigs::ObjectObstacle GetObstacle(const GameplayConfigs::ObjectObstacleForm& form,
                                                       Position position1, Position position2, int pieceCount = 0);
    void UpdateMinHeight(float y);
    void OveridePieceOffsetY(float offsetY);
    void OverideMoveType(MoveType crossJump, MoveType jump);
    void AddStarNote();
    void SetChangeColor(std::string_view colorData);

    void SetPieceOffset(float speed, const glm::vec3& offset);
    static int CalculatePieceCountWithLengthRounded(float length, float startLength);
    void SetPieces(float speed, float forceLength);
    void AddEmptyPiece(float d, float length, bool forceAdd, bool addJump);
    void FillPiecesToNext(float speed, float forceDurationTime);
    void SetSimplePieces(float speed);
    void SetFirstSegment(float speed, const glm::vec3& posOffset, TileType tileType, int landCount, int size,
                         float overideLength, int rowIndex, bool isHide);
    void SetEndPoint(float speed, const glm::vec3& offsetY, int landCount, TileType tileType, int size);
    // The land builder of the generator; answers the pieces it was asked to build.
    int SetPieces(float speed, const GameplayConfigs::LandProperties& properties, MoveType moveType, float offsetY,
                  int boneIndex, float process, bool isSimple);
    int SetPieces(float speed, const LandPlan& land, MoveType moveType, float offsetY, int boneIndex, bool isSimple);

    // A new spot at the end of moveActionPoints, in the segment's block while it has room.
    MoveTypePointData& AddMovePoint();

    // The segment's level-file lines; cell 0 is its position among the main notes.
    std::string ToExportString(int mainNotePosition) const;

    // Every segment has a mark in front of it: the pool it was made in, or
    // none for one of its own allocation.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, SegmentRoom& pool);
    static void operator delete(void* pointer) noexcept;
    static void operator delete(void* pointer, SegmentRoom& pool) noexcept;
    // Bytes one segment takes in a pool, its mark included.
    static std::size_t PooledSize();

private:
    // No piece of the floor block outlives this: its pieces live only in pieceDatas.
    void RemovePieces() {
        pieceDatas.clear();
        floorUsed = 0;
    }
    // Room for that many bytes of pieces in one allocation; only with no piece.
    void ReserveFloor(std::size_t bytes);

    // Room for one jump's spots across the five lanes.
    static constexpr int PointBlockSize = 5;
    std::unique_ptr<MoveTypePointData[], HeapFree<MoveTypePointData>> pointBlock;
    int pointBlockUsed = 0;
    // The room the segment was made in; none for one on the heap.
    friend class SegmentRoom;
    RoadSegmentData(const NoteData& startNote, SegmentRoom* room);
    SegmentRoom* room = nullptr;
    // With tileRoom above 0 the piece is made with room for that many tiles;
    // in the floor block while it has room.
    RoadPieceData& AppendPiece(float pieceLength, int tileRoom = 0);
    // Steps along the road from the segment's note, one piece after the
    // other: where each piece's centre lies and when the ball is there.
    struct PieceWalk {
        float z = 0.0f;
        float prev = 0.0f;
        float roadSpeed = 0.0f;
    };
    PieceWalk StartPieceWalk() const;
    // Places the next piece; the first stands exactly on the note.
    void PlaceNextPiece(PieceWalk& walk, RoadPieceData& piece, bool first) const;
    // The land builder's pieces: one allocation for a segment's floor instead
    // of one per piece. Its pieces are only destroyed when deleted.
    std::unique_ptr<unsigned char[], HeapFree<unsigned char>> floorBlock;
    std::size_t floorSize = 0;
    std::size_t floorUsed = 0;
};

inline std::unique_ptr<RoadSegmentData> SegmentRoom::Make(const NoteData& startNote) {
    return std::unique_ptr<RoadSegmentData>(new (*this) RoadSegmentData(startNote, this));
}

// Colour names of the level file, by index 0..4.
std::string_view ColorName(int colorIndex);
