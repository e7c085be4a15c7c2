// The generator's land builder: lays a segment's pieces and tiles for one land.
#include "level/LevelMap.h"
#include "level/LevelMaths.h"
#include "level/RoadSegmentData.h"

#include <cmath>

namespace {
using Position = GameplayConfigs::ObstaclePosition;

struct Cells {
    Position left, mid, right;
};

Cells CellsOf(int builtPieces, int j) {
    if (builtPieces == 1) return {Position::TopLeft, Position::TopMid, Position::TopRight};
    if (j == 0) return {Position::BotLeft, Position::BotMid, Position::BotRight};
    return {Position::Left, Position::Mid, Position::Right};
}
}  // namespace

int RoadSegmentData::SetPieces(float speed, const GameplayConfigs::LandProperties& properties, MoveType moveType,
                               float offsetY, int lane, float /*process*/, bool isSimple) {
    segmentOffsetY = offsetY;
    minHeight = 100.0f;
    RemovePieces();
    const float l = length - 1.0f;
    const int b = static_cast<int>(std::floor(l));
    const int count = LevelMaths::Clamp(b == -1 ? 1 : b + 1, 1, 4096);
    const float unit = b <= 0 ? 1.0f : l / static_cast<float>(b);

    GameplayConfigs::LandProperties land = properties;
    int half = 0;
    if (isSimple) {
        land.landObstacles = {};
        land.objectObstacles = {};
        land.tileAction = TileActionType::None;
        land.shape = "Circle";
        land.tileSize = 2;
        land.landCount = 1;
        lane = 2;
    } else {
        half = static_cast<int>(std::ceil((land.landCount - 1) * 0.5f));
    }
    boneIndex = mainTileIndex = lane;

    const bool run = moveType == MoveType::Run;
    const bool moving = land.tileAction == TileActionType::MoveForward;
    const int asked = run ? count : 1;
    const int built = moving ? 1 : asked;
    const LevelMap* working = LevelMaths::workingMap;
    const bool endsAtZero = working && working->levelLastIndex() == 0;
    float sum = 0.0f;
    for (int j = 0; j < built; ++j) {
        RoadPieceData& piece = AppendPiece(unit);
        if (j == 0) {
            if (asked > 1 || endsAtZero) piece.length = 1.0f;
            if (run && asked == 1) piece.length = 2.0f * length - 0.5f;
        }
        const Cells cells = CellsOf(built, j);
        int placed = 0;
        for (int x = lane - half; x <= lane + half && placed < land.landCount; ++x) {
            // Lands wider than the tuning expects may reach past the road's edge.
            if (x < 0 || x > 4) continue;
            const bool centre = x == lane;
            const bool leftSide = x < lane;
            const Position code = centre ? cells.mid : (leftSide ? cells.left : cells.right);
            const Position plain = centre ? Position::Mid : (leftSide ? Position::Left : Position::Right);
            const char* appear = centre ? (land.landCount == 1 ? "Si" : "MiT") : (leftSide ? "MiL" : "MiR");
            const char* hide = centre ? (land.landCount == 1 ? "So" : "MoT") : (leftSide ? "MoL" : "MoR");
            const auto tileObstacle = GetTileObstacle(land.landObstacles, code, plain);
            const auto objectObstacle = GetObstacle(land.objectObstacles, code, plain);
            const std::string action = !tileObstacle.type.empty() ? tileObstacle.type : (moving ? "M1" : "N");
            const TileType type = LevelMaths::JoinTileTypeData(land.shape, appear, action, hide);
            NoteObjectType element = NoElement;
            if (moveType == MoveType::CrossJump) {
                if (centre) element = IsDiamond(objectObstacle.type) ? objectObstacle.type : NoteObjectType::X1D;
                else element = j == 0 ? NoteObjectType::X1L : NoElement;
            } else {
                element = objectObstacle.type;
                if (element == NoElement) element = j == 0 ? NoteObjectType::X1L : NoElement;
            }
            auto tile = std::make_unique<TileData>(x, index);
            tile->moveType = moveType;
            tile->element = element;
            bool own = true;
            tile->tileAction.type = CheckDangerousObstacle(element, type, piece, x, own, -1);
            tile->size = land.tileSize;
            tile->SetTileType(type);
            piece.SetTile(std::move(tile));
            ++placed;
        }
        sum += piece.length;
        if (!run) break;
    }
    FindMainTileIndex();
    AddEmptyPiece(sum, length, false, false);
    SetPieceOffset(speed, {0.0f, offsetY, 0.0f});
    return asked;
}
