// The generator's land builder: lays a segment's pieces and tiles for one land.
#include "level/LevelMap.h"
#include "level/LevelMaths.h"
#include "level/RoadSegmentData.h"

#include <cmath>
#include <string_view>
#include <utility>

namespace {
using Position = GameplayConfigs::ObstaclePosition;

struct Cells {
    Position left, mid, right;
};

constexpr std::pair<std::string_view, std::string_view> AppearWords[4]{
    {"Si", "So"}, {"MiT", "MoT"}, {"MiL", "MoL"}, {"MiR", "MoR"}};

// Out of the function, so that no tile asks whether it is made yet.
const GameplayConfigs::TileObstacle noTileObstacle{};

bool IsBottomCell(Position p) { return p == Position::BotLeft || p == Position::BotMid || p == Position::BotRight; }

// The tile's own action, before any obstacle beside it counts.
TileActionType ActionOfType(TileType tileType) {
    const int action = TileActionCode(tileType);
    if (action == 3) return TileActionType::MoveForward;
    return action != 0 ? TileActionType::Trap : TileActionType::None;
}

Cells CellsOf(int builtPieces, int j) {
    if (builtPieces == 1) return {Position::TopLeft, Position::TopMid, Position::TopRight};
    if (j == 0) return {Position::BotLeft, Position::BotMid, Position::BotRight};
    return {Position::Left, Position::Mid, Position::Right};
}
}  // namespace

LandPlan LandPlan::Of(const GameplayConfigs::LandProperties& land) {
    LandPlan plan;
    plan.SetShape(land.shape);
    plan.tileAction = land.tileAction;
    plan.tileSize = land.tileSize;
    plan.landCount = land.landCount;
    plan.landObstacles = land.landObstacles.obstacles.empty() ? nullptr : &land.landObstacles;
    plan.objectObstacles = land.objectObstacles.obstacles.empty() ? nullptr : &land.objectObstacles;
    return plan;
}

void LandPlan::SetShape(std::string_view name) {
    shape = name;
    shapeCode = TileShapeCode(name);
}

NoteObjectType LandPlan::ObjectAt(Position a, Position b) const {
    if (!objectObstacles) return NoElement;
    for (const auto& obstacle : objectObstacles->obstacles) {
        if (obstacle.position != a && obstacle.position != b) continue;
        const bool down = hammersDown == HammersDown::Everywhere ||
                          (hammersDown == HammersDown::AtBottom && IsBottomCell(obstacle.position));
        return down && obstacle.type == NoteObjectType::O2F ? NoteObjectType::O1D : obstacle.type;
    }
    return NoElement;
}

const GameplayConfigs::TileObstacle* LandPlan::TileObstacleAt(Position a, Position b) const {
    if (!landObstacles) return &noTileObstacle;
    for (const auto& obstacle : landObstacles->obstacles) {
        if (obstacle.position == a || obstacle.position == b) return &obstacle;
    }
    return &noTileObstacle;
}

// Here, beside the land builder that asks it per tile, so that it is inlined there.
TileActionType RoadSegmentData::CheckDangerousObstacle(NoteObjectType element, TileType tileType,
                                                       const RoadPieceData& pieceData, int rowIndex, bool& isSeft,
                                                       int size) {
    using enum NoteObjectType;
    isSeft = true;
    TileActionType result = ActionOfType(tileType);
    const TileData* left = pieceData.GetTileByIndex(rowIndex - 1);
    if (left && left->element == O2R) {
        SetDangerous(pieceData.index, rowIndex, size);
        isSeft = false;
        result = TileActionType::Trap;
    }
    if (IsObstacleObject(element)) {
        if (element == O2F) SetDangerous(pieceData.index - 1, rowIndex, -1);
        if (element == O2L) SetDangerous(pieceData.index, rowIndex - 1, size);
        result = TileActionType::Trap;
    }
    return result;
}

bool RoadSegmentData::SetDangerous(int pieceIndex, int rowIndex, int size) {
    RoadPieceData* piece = GetPieceByIndex(pieceIndex);
    TileData* tile = piece ? piece->GetTileByIndex(rowIndex) : nullptr;
    if (!tile) return false;
    tile->tileAction.type = TileActionType::Trap;
    if (size > 0) tile->size = size;
    return true;
}

int RoadSegmentData::SetPieces(float speed, const GameplayConfigs::LandProperties& properties, MoveType moveType,
                               float offsetY, int lane, float /*process*/, bool isSimple) {
    return SetPieces(speed, LandPlan::Of(properties), moveType, offsetY, lane, isSimple);
}

int RoadSegmentData::SetPieces(float /*speed*/, const LandPlan& properties, MoveType moveType, float offsetY, int lane,
                               bool isSimple) {
    segmentOffsetY = offsetY;
    minHeight = 100.0f;
    RemovePieces();
    const float l = length - 1.0f;
    const int b = static_cast<int>(std::floor(l));
    const int count = LevelMaths::Clamp(b == -1 ? 1 : b + 1, 1, 4096);
    const float unit = b <= 0 ? 1.0f : l / static_cast<float>(b);

    // Simple levels lay one plain lane of circles whatever the land says.
    LandPlan simple;
    if (isSimple) {
        simple.SetShape("Circle");
        simple.tileSize = 2;
        lane = 2;
    }
    const LandPlan& land = isSimple ? simple : properties;
    const int half = isSimple ? 0 : static_cast<int>(std::ceil((land.landCount - 1) * 0.5f));
    boneIndex = mainTileIndex = lane;

    const bool run = moveType == MoveType::Run;
    const bool moving = land.tileAction == TileActionType::MoveForward;
    const int shape = land.shapeCode;
    const int asked = run ? count : 1;
    const int built = moving ? 1 : asked;
    // Room for the floor and the empty piece that may follow it.
    pieceDatas.reserve(static_cast<std::size_t>(run ? built : 1) + 1);
    const LevelMap* working = LevelMaths::workingMap;
    const bool endsAtZero = working && working->levelLastIndex() == 0;
    int lanesLaid = 0;
    for (int x = lane - half; x <= lane + half && lanesLaid < land.landCount; ++x) lanesLaid += x >= 0 && x <= 4 ? 1 : 0;
    // The floor and the empty piece after it in one allocation.
    ReserveFloor(static_cast<std::size_t>(built) * RoadPieceData::SizeInBlock(lanesLaid) + RoadPieceData::SizeInBlock(0));
    // Pieces and tiles are placed on the road as they are laid, while they
    // are in cache, as SetPieceOffset would place them afterwards.
    PieceWalk walk = StartPieceWalk();
    const auto place = [&](RoadPieceData& piece) { PlaceNextPiece(walk, piece, pieceDatas.size() == 1); };
    // Every piece after the first has the same cells: its lanes' types and
    // elements are worked out for the second piece and kept, a bit a lane.
    TileType laterTypes[RoadPieceData::LaneCount];
    NoteObjectType laterElements[RoadPieceData::LaneCount];
    unsigned laterKnown = 0;
    float sum = 0.0f;
    for (int j = 0; j < built; ++j) {
        RoadPieceData& piece = AppendPiece(unit, lanesLaid);
        if (j == 0) {
            if (asked > 1 || endsAtZero) piece.length = 1.0f;
            if (run && asked == 1) piece.length = 2.0f * length - 0.5f;
        }
        place(piece);
        const float tileZ = piece.position.z + positionOffset.z;
        const Cells cells = CellsOf(built, j);
        int placed = 0;
        for (int x = lane - half; x <= lane + half && placed < land.landCount; ++x) {
            // Lands wider than the tuning expects may reach past the road's edge.
            if (x < 0 || x > 4) continue;
            TileType type;
            NoteObjectType element;
            if (j > 0 && (laterKnown >> x & 1u)) {
                type = laterTypes[x];
                element = laterElements[x];
            } else {
                const bool centre = x == lane;
                const bool leftSide = x < lane;
                const Position code = centre ? cells.mid : (leftSide ? cells.left : cells.right);
                const Position plain = centre ? Position::Mid : (leftSide ? Position::Left : Position::Right);
                const auto& tileObstacle = *land.TileObstacleAt(code, plain);
                const NoteObjectType objectType = land.ObjectAt(code, plain);
                const int appear = centre ? (land.landCount == 1 ? 0 : 1) : (leftSide ? 2 : 3);
                const int action = tileObstacle.type.empty() ? (moving ? 3 : 0) : TileActionCode(tileObstacle.type);
                // A word that names no type is left to the joiner, which logs it for every tile.
                const auto joined = [&] {
                    const std::string_view actionWord =
                        tileObstacle.type.empty() ? (moving ? "M1" : "N") : std::string_view(tileObstacle.type);
                    return LevelMaths::JoinTileTypeData(land.shape, AppearWords[appear].first, actionWord,
                                                        AppearWords[appear].second);
                };
                const bool known = shape >= 0 && action >= 0;
                type = known ? TileTypeOf(shape, appear, action) : joined();
                if (moveType == MoveType::CrossJump) {
                    if (centre) element = IsDiamond(objectType) ? objectType : NoteObjectType::X1D;
                    else element = j == 0 ? NoteObjectType::X1L : NoElement;
                } else {
                    element = objectType;
                    if (element == NoElement) element = j == 0 ? NoteObjectType::X1L : NoElement;
                }
                if (j > 0 && known) {
                    laterTypes[x] = type;
                    laterElements[x] = element;
                    laterKnown |= 1u << x;
                }
            }
            // Most tiles have no obstacle on or beside them: their own action is theirs.
            const TileData* left = piece.GetTileByIndex(x - 1);
            bool own = true;
            const TileActionType tileAction = !IsObstacleObject(element) && !(left && left->element == NoteObjectType::O2R)
                                                  ? ActionOfType(type)
                                                  : CheckDangerousObstacle(element, type, piece, x, own, -1);
            TileData& tile = piece.PlaceTile(x, index, moveType);
            tile.element = element;
            tile.tileAction.type = tileAction;
            tile.size = land.tileSize;
            tile.SetTileType(type);
            tile.position = {LevelMaths::GetLocalPositionX(static_cast<float>(x)) + 0.0f, offsetY, tileZ};
            minHeight = std::min(minHeight, offsetY);
            if (HasTile(type)) tile.attime = piece.attime;
            ++placed;
        }
        sum += piece.length;
        if (!run) break;
    }
    FindMainTileIndex();
    // A lone piece short of the segment's length is followed by an empty one, as AddEmptyPiece adds it.
    if (sum < length && pieceDatas.size() == 1) place(AppendPiece(length - sum));
    return asked;
}
