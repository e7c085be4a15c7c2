#pragma once
#include "level/MoveType.h"
#include "level/NoteObjectType.h"
#include "level/TileData.h"

#include <glm/vec3.hpp>

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A lane's tile, held inside its piece so that laying a road allocates no
// tile, yet used like the owning pointer it replaced: a const piece still
// hands out tiles to change, and a tile keeps its address while it lives.
class TileSlot {
public:
    TileSlot() = default;
    TileSlot(const TileSlot&) = delete;
    TileSlot& operator=(const TileSlot&) = delete;
    TileSlot(TileSlot&&) = default;
    TileSlot& operator=(TileSlot&&) = default;
    // Takes the tile's value; none empties the lane.
    TileSlot& operator=(std::unique_ptr<TileData> tile) {
        if (tile) value.emplace(std::move(*tile));
        else value.reset();
        return *this;
    }
    TileSlot& operator=(std::nullptr_t) {
        value.reset();
        return *this;
    }
    template <class... Args>
    TileData& emplace(Args&&... args) {
        return value.emplace(std::forward<Args>(args)...);
    }
    void reset() { value.reset(); }

    explicit operator bool() const { return value.has_value(); }
    TileData* get() const { return value ? &*value : nullptr; }
    TileData* operator->() const { return get(); }
    TileData& operator*() const { return *value; }
    friend bool operator==(const TileSlot& slot, std::nullptr_t) { return !slot.value; }

private:
    mutable std::optional<TileData> value;
};

// One row across the five lanes of a segment.
class RoadPieceData {
public:
    static constexpr int LaneCount = 5;

    int index = 0;
    float attime = 0.0f;
    int segmentIndex = 0;
    std::array<TileSlot, LaneCount> tiles;
    float length = 0.0f;
    glm::vec3 position{0.0f};
    bool isJump = false;
    int tileCount = 0;

    void SetTile(std::unique_ptr<TileData> tile);
    void SetTile(TileData&& tile);
    // A new tile made in lane 0..4 and counted as SetTile counts it.
    TileData& PlaceTile(int lane, int segmentIndex, MoveType moveType);
    void CountingTiles();
    bool IsEmpty() const;
    bool IsEmpty(int x) const;
    bool IsExist(NoteObjectType element) const;
    TileData* GetTileByIndex(int rowIndex) const;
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
};
