/*
 * Changes a tile's type by splitting its name into four words, replacing some and joining them
 * again, and turns tiles into level-file cells and back. The edits end in SetTileType, which keeps
 * shape in step with the type.
 */
#include "level/TileData.h"

#include "level/LevelGenerate.h"
#include "level/LevelMaths.h"
#include "level/TypeName.h"

// The parts are views of the name table, so replacing one leaves the table alone. The index is
// unchecked and must be 0 to 3.
void TileData::Rebuild(int part, std::string_view text) {
    if (!HasTile(_type)) return;
    auto parts = TileTypeParts(_type);
    parts[static_cast<std::size_t>(part)] = text;
    SetTileType(LevelMaths::JoinTileTypeData(parts[0], parts[1], parts[2], parts[3]));
}

void TileData::Reshape(std::string_view stringShape) {
    if (!HasTile(_type)) return;
    if (TileTypeParts(_type)[0] != stringShape) Rebuild(0, stringShape);
}

void TileData::SetTileShape(std::string_view shapeData) {
    if (HasTile(_type)) Rebuild(0, shapeData);
}

// The two words must be a pair such as MiL and MoL, as no type name mixes them.
void TileData::ReshapeInOut(std::string_view typeIn, std::string_view typeOut) {
    if (!HasTile(_type)) return;
    const auto parts = TileTypeParts(_type);
    SetTileType(LevelMaths::JoinTileTypeData(parts[0], typeIn, parts[2], typeOut));
}

void TileData::ClearObstacle(bool isClearElement) {
    if (isClearElement) element = NoElement;
    // Asks tileAction, not the type, so a tile marked by a neighbour's obstacle loses its element
    // too, even if its action word is already N.
    if (!isDangerous()) return;
    element = NoElement;
    if (HasTile(_type)) Rebuild(2, "N");
}

std::unique_ptr<TileData> TileData::Copy() const { return std::make_unique<TileData>(CopyValue()); }

// What is not set here keeps its default, such as endTime and tileAction, so the copy of a trap is
// not dangerous.
TileData TileData::CopyValue() const {
    TileData copy(segmentPosition.x, segmentIndex);
    copy.segmentPosition.y = segmentPosition.y;
    copy.attime = attime;
    copy.movingAction = movingAction;
    copy.position = position;
    copy._type = _type;
    copy.shape = shape;
    copy.size = size;
    copy.moveType = moveType;
    copy.element = element;
    return copy;
}

std::string TileData::ToExportString(bool /*startPiece*/) const {
    const auto parts = TypeName::Split(TileTypeName(_type));
    const std::string shapeWord = parts.empty() ? "Tile" : parts[0];
    const std::string action = parts.size() > 2 ? parts[2] : "N";
    // The action outranks the element: a sliding square of size 2 gives SM2, a circle CM2.
    if (action == "M1") return std::string(shapeWord == "Tile" ? "S" : "C") + "M" + std::to_string(size);
    if (action != "N") return action;
    if (element == NoteObjectType::X1L) return LevelGenerate::EnumStringDataToExportData(shapeWord + std::to_string(size));
    if (static_cast<int>(element) < 122) return "| |";
    return LevelGenerate::EnumStringDataToExportData(NoteObjectTypeName(element));
}

bool TileData::TryParse(std::string_view stringData, std::string_view defautShape, int defaultSize, int rowIndex,
                        std::unique_ptr<TileData>& tileData, std::string& stringShape, int& size) {
    tileData.reset();
    stringShape.clear();
    size = -1;
    const std::string_view cell = TypeName::Trim(stringData);
    if (cell.empty()) return false;
    auto tileRecord = std::make_unique<TileData>(rowIndex, 0);
    std::string action = "N";
    NoteObjectType element = NoElement;
    const std::string longName = LevelGenerate::ExportDataToEnumStringData(std::string(cell));
    // A cell that can't be read still becomes a tile, with the default shape and size and no
    // element.
    if (!LevelGenerate::TryParseTileEnumData(longName, action, element, stringShape, size)) {
        // Not = "N": g++ 12 at -O3 warns falsely (-Wrestrict) on that short assignment.
        action.assign(1, 'N');
        element = NoElement;
        stringShape.clear();
        size = -1;
    }
    const std::string shapeWord = stringShape.empty() ? std::string(defautShape) : stringShape;
    const int tileSize = size < 0 ? defaultSize : size;
    tileRecord->element = element;
    tileRecord->SetTileType(LevelMaths::JoinTileTypeData(shapeWord, "Si", action, "So"));
    tileRecord->size = tileSize;
    // The caller gets the size really used, while stringShape stays empty when the default shape
    // was taken.
    size = tileSize;
    tileData = std::move(tileRecord);
    return true;
}
