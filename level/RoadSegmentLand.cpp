// The generator's land builder: lays a segment's pieces and tiles for one land.
#include "level/LevelMap.h"
#include "level/LevelMaths.h"
#include "level/RoadSegmentData.h"

#include <cmath>
#include <optional>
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

const GameplayConfigs::TileObstacle& TileObstacleAt(const GameplayConfigs::LandObstacleForm& form, Position a,
                                                    Position b) {
    for (const auto& obstacle : form.obstacles) {
        if (obstacle.position == a || obstacle.position == b) return obstacle;
    }
    return noTileObstacle;
}

NoteObjectType ObjectObstacleAt(const GameplayConfigs::ObjectObstacleForm& form, Position a, Position b) {
    for (const auto& obstacle : form.obstacles) {
        if (obstacle.position == a || obstacle.position == b) return obstacle.type;
    }
    return NoElement;
}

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
    segmentOffsetY = offsetY;
    minHeight = 100.0f;
    RemovePieces();
    const float l = length - 1.0f;
    const int b = static_cast<int>(std::floor(l));
    const int count = LevelMaths::Clamp(b == -1 ? 1 : b + 1, 1, 4096);
    const float unit = b <= 0 ? 1.0f : l / static_cast<float>(b);

    // Simple levels lay one plain lane of circles whatever the land says;
    // only they make a land of their own.
    std::optional<GameplayConfigs::LandProperties> simpleLand;
    if (isSimple) {
        GameplayConfigs::LandProperties& simple = simpleLand.emplace();
        simple.process = properties.process;
        simple.tileRange = properties.tileRange;
        simple.tileShape = properties.tileShape;
        simple.tileAction = TileActionType::None;
        simple.shape = "Circle";
        simple.tileSize = 2;
        simple.landCount = 1;
        lane = 2;
    }
    const GameplayConfigs::LandProperties& land = isSimple ? *simpleLand : properties;
    const int half = isSimple ? 0 : static_cast<int>(std::ceil((land.landCount - 1) * 0.5f));
    boneIndex = mainTileIndex = lane;

    const bool run = moveType == MoveType::Run;
    const bool moving = land.tileAction == TileActionType::MoveForward;
    const int shape = TileShapeCode(land.shape);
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
    float sum = 0.0f;
    for (int j = 0; j < built; ++j) {
        RoadPieceData& piece = AppendPiece(unit, lanesLaid);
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
            const auto& tileObstacle = TileObstacleAt(land.landObstacles, code, plain);
            const NoteObjectType objectType = ObjectObstacleAt(land.objectObstacles, code, plain);
            const int appear = centre ? (land.landCount == 1 ? 0 : 1) : (leftSide ? 2 : 3);
            const int action = tileObstacle.type.empty() ? (moving ? 3 : 0) : TileActionCode(tileObstacle.type);
            // A word that names no type is left to the joiner, which logs it.
            const auto joined = [&] {
                const std::string_view actionWord =
                    tileObstacle.type.empty() ? (moving ? "M1" : "N") : std::string_view(tileObstacle.type);
                return LevelMaths::JoinTileTypeData(land.shape, AppearWords[appear].first, actionWord,
                                                    AppearWords[appear].second);
            };
            const TileType type = shape >= 0 && action >= 0 ? TileTypeOf(shape, appear, action) : joined();
            NoteObjectType element = NoElement;
            if (moveType == MoveType::CrossJump) {
                if (centre) element = IsDiamond(objectType) ? objectType : NoteObjectType::X1D;
                else element = j == 0 ? NoteObjectType::X1L : NoElement;
            } else {
                element = objectType;
                if (element == NoElement) element = j == 0 ? NoteObjectType::X1L : NoElement;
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
