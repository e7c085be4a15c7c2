#pragma once
#include "level/MoveType.h"
#include "level/NoteObjectType.h"
#include "level/TileAction.h"
#include "level/TileEnviroment.h"
#include "level/TileShape.h"
#include "level/TileType.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <string>
#include <string_view>

// One tile in one lane of a road piece.
class TileData {
public:
    TileData() = default;
    TileData(int rowIndex, int segmentIndex) : segmentIndex(segmentIndex), segmentPosition(rowIndex, 0) {}

    // The fields level building and the road read for every tile come
    // first, the small ones packed together; slides and look last.
    float attime = 0.0f;
    float endTime = 0.0f;
    int segmentIndex = 0;
    // x: lane 0..4, y: index of the piece in its segment.
    glm::ivec2 segmentPosition{0, 0};
    int size = 1;
    glm::vec3 position{0.0f};
    NoteObjectType element = NoElement;
    TileShape shape = TileShape::Square;
    MoveType moveType = MoveType::None;
    bool isHideRender = false;

private:
    TileType _type = TileType::None;

public:
    glm::vec3 movingAction{0.0f};
    TileAction tileAction;
    glm::vec3 forward{0.0f};
    TileEnviroment environment;
    // The shape word every tile is laid with; one for all tiles, so no tile
    // carries its own copy.
    static constexpr std::string_view tile = "Tile";

    TileType type() const { return _type; }
    bool isDangerous() const { return tileAction.type == TileActionType::Trap; }
    TileActionType ActionType() const { return tileAction.type; }
    int lane() const { return segmentPosition.x; }

    // Square tiles are the first sixteen values.
    void SetTileType(TileType value) {
        _type = value;
        const int v = static_cast<int>(value);
        shape = v >= 1 && v <= 16 ? TileShape::Square : TileShape::Circle;
    }
    // Rebuilds the type with another shape word when it differs.
    void Reshape(std::string_view stringShape);
    void SetTileShape(std::string_view shapeData);
    void ReshapeInOut(std::string_view typeIn, std::string_view typeOut);
    void ClearObstacle(bool isClearElement);
    std::unique_ptr<TileData> Copy() const;
    // The same copy by value: place, timing, look and content, no action.
    TileData CopyValue() const;

    // One level-file cell.
    std::string ToExportString(bool startPiece = false) const;
    // False (and no tile) for an empty cell.
    static bool TryParse(std::string_view stringData, std::string_view defautShape, int defaultSize, int rowIndex,
                         std::unique_ptr<TileData>& tileData, std::string& stringShape, int& size);

private:
    // Rebuilds with one part (0 shape, 1 appear, 2 action, 3 hide) replaced.
    void Rebuild(int part, std::string_view text);
};
// Two cache lines: a piece's tiles lie side by side in its block.
static_assert(sizeof(TileData) <= 128);
