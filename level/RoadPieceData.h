#pragma once
#include "level/MoveType.h"
#include "level/NoteObjectType.h"
#include "level/TileData.h"

#include <glm/vec3.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// A lane's tile, used like an owning pointer (a const piece still hands
// out tiles to change; a tile keeps its address while it lives).
// Tiles laid by the builders live in their piece's own block, one allocation
// for the piece; a tile handed in from outside stays on the heap.
class TileSlot {
public:
    TileSlot() = default;
    // The tile may live in its piece's block: it never moves to another slot.
    TileSlot(const TileSlot&) = delete;
    TileSlot& operator=(const TileSlot&) = delete;
    // A tile in its piece's block needs no destructor call (TileData is
    // trivially destructible), so freeing a piece does not walk its tiles.
    ~TileSlot() {
        if (onHeap()) delete get();
    }

    // Takes the tile; none empties the lane.
    TileSlot& operator=(std::unique_ptr<TileData> tile) {
        reset();
        if (tile) Hold(tile.release(), true);
        return *this;
    }
    TileSlot& operator=(std::nullptr_t) {
        reset();
        return *this;
    }
    void reset() {
        if (onHeap()) delete get();
        bits = 0;
    }

    explicit operator bool() const { return bits != 0; }
    TileData* get() const { return reinterpret_cast<TileData*>(bits & ~HeapMark); }
    TileData* operator->() const { return get(); }
    TileData& operator*() const { return *get(); }
    friend bool operator==(const TileSlot& slot, std::nullptr_t) { return slot.bits == 0; }

private:
    friend class RoadPieceData;
    // The tile's address with its lowest bit telling whether it is on the
    // heap: half the room of a pointer and a flag, five to a piece.
    static constexpr std::uintptr_t HeapMark = 1;
    bool onHeap() const { return (bits & HeapMark) != 0; }
    void Hold(TileData* tile, bool heap) { bits = reinterpret_cast<std::uintptr_t>(tile) | (heap ? HeapMark : 0); }
    std::uintptr_t bits = 0;
};
static_assert(alignof(TileData) > 1);
static_assert(std::is_trivially_destructible_v<TileData>);

// One row across the five lanes of a segment.
class RoadPieceData {
public:
    static constexpr int LaneCount = 5;

    RoadPieceData() = default;
    // Its tiles may live in its own block.
    RoadPieceData(const RoadPieceData&) = delete;
    RoadPieceData& operator=(const RoadPieceData&) = delete;
    // The slots are destroyed after the block is freed: they only free heap tiles.
    ~RoadPieceData() {
        if (ownsBlock) delete[] block;
    }

    int index = 0;
    float attime = 0.0f;
    int segmentIndex = 0;
    int tileCount = 0;
    std::array<TileSlot, LaneCount> tiles;
    float length = 0.0f;
    glm::vec3 position{0.0f};
    bool isJump = false;

    void SetTile(std::unique_ptr<TileData> tile);
    void SetTile(TileData&& tile);
    // A new tile made in lane 0..4 and counted as SetTile counts it. Inline:
    // the land builder lays every tile with it.
    TileData& PlaceTile(int lane, int segment, MoveType moveType) {
        TileData& tile = MakeTile(lane, lane, segment);
        tile.segmentPosition.y = index;
        tile.moveType = moveType;
        if (moveType != MoveType::None) ++tileCount;
        return tile;
    }
    // A piece made in one allocation with room for that many tiles (1..5)
    // right behind it: the builders know how many lanes they lay.
    static std::unique_ptr<RoadPieceData> WithRoom(int tileCount);
    // Bytes a piece with room for that many tiles (0..5) takes in a segment's
    // floor block. Inline, as every piece laid asks it.
    static std::size_t SizeInBlock(int tileCount) {
        const std::size_t tilesSize = tileCount > 0 ? sizeof(TileData) * static_cast<std::size_t>(RoomFor(tileCount)) : 0;
        return (RoomStart(sizeof(RoadPieceData)) + tilesSize + BlockAlign - 1) / BlockAlign * BlockAlign;
    }
    // The same piece made in room the caller holds (SizeInBlock bytes, aligned
    // as new aligns); deleting it only destroys it, the holder frees the room.
    static RoadPieceData* InBlock(void* room, int tileCount) {
        auto* piece = ::new (room) RoadPieceData();
        piece->inFloorBlock = true;
        if (tileCount > 0) {
            piece->block = reinterpret_cast<unsigned char*>(piece) + RoomStart(sizeof(RoadPieceData));
            piece->blockSize = static_cast<std::uint8_t>(RoomFor(tileCount));
        }
        return piece;
    }
    // Delete reads whether the piece lies in a segment's floor block before
    // it destroys it: only a piece of its own allocation is freed. Defined
    // here, so the optimiser sees this new matched with that delete.
    static void* operator new(std::size_t size) { return ::operator new(size); }
    static void operator delete(RoadPieceData* piece, std::destroying_delete_t) noexcept {
        const bool inBlock = piece->inFloorBlock;
        piece->~RoadPieceData();
        if (!inBlock) ::operator delete(piece);
    }
    void CountingTiles();
    // Inline, as a level asks these for every lane of every piece.
    bool IsEmpty() const {
        for (const auto& tile : tiles) {
            if (tile && HasTile(tile->type())) return false;
        }
        return true;
    }
    bool IsEmpty(int x) const {
        const TileData* tile = GetTileByIndex(x);
        return !tile || !HasTile(tile->type());
    }
    bool IsExist(NoteObjectType element) const;
    TileData* GetTileByIndex(int rowIndex) const {
        if (rowIndex < 0 || rowIndex >= LaneCount) return nullptr;
        return tiles[static_cast<std::size_t>(rowIndex)].get();
    }
    TileData* FindClosestTile(int x, MoveType type, MoveType excluse) const;
    int Stayable() const;
    int StayableCount() const;
    void SetTilesAttime();
    std::unique_ptr<RoadPieceData> Copy() const;

    // The five lane cells joined by ",".
    std::string ToExportString() const;
    // Reads cells 2..6 of a split line; updates the lanes' default shapes and sizes.
    static bool TryParse(const std::vector<std::string>& line, std::unique_ptr<RoadPieceData>& roadPiece,
                         std::array<std::string, LaneCount>& shapes, std::array<int, LaneCount>& defaultSizes,
                         bool isRefShape = true);

private:
    // Makes the lane's tile in the block, or on the heap once the block is full.
    template <class... Args>
    TileData& MakeTile(int lane, Args&&... args) {
        TileSlot& slot = tiles[static_cast<std::size_t>(lane)];
        slot.reset();
        void* room = NextRoom();
        TileData* tile = room ? new (room) TileData(std::forward<Args>(args)...) : new TileData(std::forward<Args>(args)...);
        slot.Hold(tile, room == nullptr);
        return *tile;
    }
    // The block's next free room, or none when it is full.
    void* NextRoom() {
        if (!block) MakeBlock();
        if (blockUsed >= blockSize) return nullptr;
        return block + sizeof(TileData) * blockUsed++;
    }
    // A piece made without room gets room for every lane.
    void MakeBlock();

    static constexpr int RoomFor(int tiles) { return tiles < 1 ? 1 : (tiles > LaneCount ? LaneCount : tiles); }
    // Where the tiles start behind a piece of that size.
    static constexpr std::size_t RoomStart(std::size_t pieceSize) {
        constexpr std::size_t align = alignof(TileData);
        return (pieceSize + align - 1) / align * align;
    }
    // Pieces in a floor block start where new would align them.
    static constexpr std::size_t BlockAlign = alignof(std::max_align_t);

    struct Room {
        int tiles;
    };
    static void* operator new(std::size_t size, Room room);
    // Only when making the piece fails.
    static void operator delete(void* pointer, Room) noexcept { ::operator delete(pointer); }

    // Raw room for blockSize tiles, of which blockUsed were made; freed after
    // the slots unless it lies behind the piece itself.
    unsigned char* block = nullptr;
    bool ownsBlock = false;
    bool inFloorBlock = false;
    std::uint8_t blockSize = 0;
    std::uint8_t blockUsed = 0;
};
