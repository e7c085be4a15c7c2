/*
 * Fills, queries, copies and parses one row of lanes. Tiles made here go through MakeTile, which
 * takes room from the piece's block and falls back to the heap, while parsed tiles are heap tiles
 * handed to the slots. Emptiness and safety are judged by a tile's type rather than by the slot
 * being filled, so a slot can hold a tile that still counts as empty.
 */
#include "level/RoadPieceData.h"

#include "platform/engine/Log.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
bool IsSafe(const TileData* tile) { return tile && HasTile(tile->type()) && !tile->isDangerous(); }
}  // namespace

void RoadPieceData::SetTile(std::unique_ptr<TileData> tile) {
    if (tile) SetTile(std::move(*tile));
}

// A tile whose lane is outside 0..4 is dropped without a message. The row number comes from the
// piece, so index has to be right before the call or be renumbered later.
void RoadPieceData::SetTile(TileData&& tile) {
    const int lane = tile.lane();
    if (lane < 0 || lane >= LaneCount) return;
    tile.segmentPosition.y = index;
    if (tile.moveType != MoveType::None) ++tileCount;
    MakeTile(lane, std::move(tile));
}

void* RoadPieceData::operator new(std::size_t size, Room room) {
    // RoomStart rounds the piece's size up to the tile alignment, so the first tile behind it is
    // aligned. WithRoom has to compute the same offset and the same RoomFor count, or tiles would
    // be written past the allocation.
    return ::operator new(RoomStart(size) + sizeof(TileData) * static_cast<std::size_t>(RoomFor(room.tiles)));
}

std::unique_ptr<RoadPieceData> RoadPieceData::WithRoom(int tileCount) {
    std::unique_ptr<RoadPieceData> piece(new (Room{tileCount}) RoadPieceData());
    piece->block = reinterpret_cast<unsigned char*>(piece.get()) + RoomStart(sizeof(RoadPieceData));
    piece->blockSize = static_cast<std::uint8_t>(RoomFor(tileCount));
    // The room belongs to the piece's own allocation, so the destructor must not free it
    // separately.
    piece->ownsBlock = false;
    return piece;
}

void RoadPieceData::MakeBlock() {
    blockSize = LaneCount;
    block = new unsigned char[sizeof(TileData) * blockSize];
    ownsBlock = true;
}

void RoadPieceData::CountingTiles() {
    tileCount = 0;
    for (const auto& tile : tiles) {
        if (tile && HasTile(tile->type())) ++tileCount;
    }
}

bool RoadPieceData::IsExist(NoteObjectType element) const {
    for (const auto& tile : tiles) {
        if (tile && tile->element == element) return true;
    }
    return false;
}

// MoveType::None accepts every move type except excluse. The strict comparison keeps the lower
// lane on a tie: with x = 2 and fitting tiles in lanes 1 and 3, lane 1 is returned.
TileData* RoadPieceData::FindClosestTile(int x, MoveType type, MoveType excluse) const {
    TileData* best = nullptr;
    int bestDistance = 0;
    for (int lane = 0; lane < LaneCount; ++lane) {
        TileData* tile = GetTileByIndex(lane);
        if (!tile || !HasTile(tile->type()) || tile->moveType == excluse) continue;
        if (type != MoveType::None && tile->moveType != type) continue;
        const int distance = std::abs(lane - x);
        if (!best || distance < bestDistance) {
            best = tile;
            bestDistance = distance;
        }
    }
    return best;
}

int RoadPieceData::Stayable() const {
    // Tries the middle lane first and works outwards, right before left; -1 means that no lane is
    // safe.
    for (const int lane : {2, 3, 1, 4, 0}) {
        if (IsSafe(GetTileByIndex(lane))) return lane;
    }
    return -1;
}

int RoadPieceData::StayableCount() const {
    int count = 0;
    for (const auto& tile : tiles) count += IsSafe(tile.get()) ? 1 : 0;
    return count;
}

void RoadPieceData::SetTilesAttime() {
    for (const auto& tile : tiles) {
        if (tile && HasTile(tile->type())) tile->attime = attime;
    }
}

std::unique_ptr<RoadPieceData> RoadPieceData::Copy() const {
    int count = 0;
    for (const auto& tile : tiles) count += tile ? 1 : 0;
    // The room is sized to the filled slots, so each copied tile fits in the new block. MakeTile
    // does not count, which is why tileCount is carried over as it stands.
    auto copy = count > 0 ? WithRoom(count) : std::make_unique<RoadPieceData>();
    copy->index = index;
    copy->attime = attime;
    copy->segmentIndex = segmentIndex;
    copy->length = length;
    copy->position = position;
    copy->isJump = isJump;
    copy->tileCount = tileCount;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        if (tiles[i]) copy->MakeTile(static_cast<int>(i), tiles[i]->CopyValue());
    }
    return copy;
}

std::string RoadPieceData::ToExportString() const {
    std::string out;
    for (int lane = 0; lane < LaneCount; ++lane) {
        if (lane > 0) out += ",";
        const TileData* tile = GetTileByIndex(lane);
        if (tile && HasTile(tile->type())) out += tile->ToExportString();
    }
    return out;
}

bool RoadPieceData::TryParse(const std::vector<std::string>& line, std::unique_ptr<RoadPieceData>& roadPiece,
                             std::array<std::string, LaneCount>& shapes, std::array<int, LaneCount>& defaultSizes,
                             bool isRefShape) {
    roadPiece.reset();
    if (line.size() < 7) {
        engine::Log::Error("LevelGenerate", "Parse Piece Failed: length < 7");
        return false;
    }
    auto piece = std::make_unique<RoadPieceData>();
    for (int lane = 0; lane < LaneCount; ++lane) {
        const auto l = static_cast<std::size_t>(lane);
        std::unique_ptr<TileData> tile;
        std::string shape;
        int size = -1;
        // A cell that fails to parse leaves its lane empty and the row still succeeds; only a line
        // with fewer than 7 cells fails.
        if (!TileData::TryParse(line[l + 2], shapes[l], defaultSizes[l], lane, tile, shape, size)) continue;
        // The shape read here becomes the lane's default for the following rows, but only on a
        // reference row that names one.
        if (isRefShape && !shape.empty()) {
            shapes[l] = shape;
            defaultSizes[l] = size;
        }
        piece->tiles[l] = std::move(tile);
    }
    piece->CountingTiles();
    if (piece->tileCount > 1) {
        int first = -1;
        int last = -1;
        for (int lane = 0; lane < LaneCount; ++lane) {
            if (piece->IsEmpty(lane)) continue;
            if (first < 0) first = lane;
            last = lane;
        }
        // Tiles side by side get left, right or middle ends by their place in the row. With tiles
        // in lanes 1, 2 and 4, lane 1 gets the left ends, lane 2 the middle ones and lane 4 the
        // right ones; a single tile keeps its shape.
        for (int lane = first; lane <= last; ++lane) {
            TileData* tile = piece->GetTileByIndex(lane);
            if (!tile || !HasTile(tile->type())) continue;
            if (lane == first) tile->ReshapeInOut("MiL", "MoL");
            else if (lane == last) tile->ReshapeInOut("MiR", "MoR");
            else tile->ReshapeInOut("MiT", "MoT");
        }
    }
    roadPiece = std::move(piece);
    return true;
}
