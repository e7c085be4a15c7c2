#pragma once
#include "level/MoveType.h"
#include "level/NoteObjectType.h"
#include "level/TileData.h"

#include <glm/vec3.hpp>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One row across the five lanes of a segment.
class RoadPieceData {
public:
    static constexpr int LaneCount = 5;

    int index = 0;
    float attime = 0.0f;
    int segmentIndex = 0;
    std::array<std::unique_ptr<TileData>, LaneCount> tiles;
    float length = 0.0f;
    glm::vec3 position{0.0f};
    bool isJump = false;
    int tileCount = 0;

    void SetTile(std::unique_ptr<TileData> tile);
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
