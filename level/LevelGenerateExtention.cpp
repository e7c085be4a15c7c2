/*
 * Turns comma-separated level text into a LevelMap and back, with the number, vector and file
 * helpers this needs. Reading takes the header first, then passes each line to Reader, which
 * remembers the segment being filled. Segments are tied to the song by their position in the
 * main-note list; GetMainNoteDatas builds that list for both reading and writing, so a file has to
 * be read with the notes it was written for. A malformed line is thrown as an exception and
 * becomes a false result, a log entry and an optional error text in TryParse.
 */
#include "level/LevelGenerateExtention.h"

#include "content/MidiHelper.h"
#include "core/GameConfig.h"
#include "devtools/DebugMode.h"
#include "gameplay/QualityManager.h"
#include "level/LevelGenerate.h"
#include "level/LevelMaths.h"
#include "level/TypeName.h"
#include "platform/engine/Log.h"
#include "platform/store/AtomicFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {
constexpr std::string_view Tag = "LevelGenerateExtention";
constexpr std::size_t MaxLines = 200000;

// A rejected file names its line.
struct LevelFileError : std::runtime_error {
    LevelFileError(std::size_t line, const std::string& what)
        : std::runtime_error("line " + std::to_string(line + 1) + ": " + what) {}
};

// Without an equals sign the result is empty, which ParseFloat then refuses.
std::string AfterLastEquals(std::string_view cell) {
    const auto at = cell.rfind('=');
    return std::string(TypeName::Trim(at == std::string_view::npos ? std::string_view{} : cell.substr(at + 1)));
}

// Both settings are optional: a shorter header, or a cell without the field name, leaves the
// LevelMap's own value. A spacing that is not a positive number is passed over without an error.
void ReadHeader(const std::vector<std::string>& cells, LevelMap& map) {
    if (cells.size() > 10 && TypeName::Contains(cells[10], LevelGenerateExtention::SpeedField)) {
        float value = 0.0f;
        if (LevelGenerateExtention::ParseFloat(AfterLastEquals(cells[10]), value) && value > 0.0f)
            map.minNoteSpace = value;
    }
    if (cells.size() > 11 && TypeName::Contains(cells[11], LevelGenerateExtention::EnviFxField))
        map.enviromentFXID = LevelMaths::configs.GetFxIDByName(AfterLastEquals(cells[11]));
}

// Lane cells must name a kind of tile; anything else is a broken file.
void CheckLaneCodes(const std::vector<std::string>& cells, std::size_t line) {
    // Lanes 1 to 5 sit in cells 2 to 6, counted from zero; an empty cell is allowed.
    for (std::size_t lane = 0; lane < 5 && lane + 2 < cells.size(); ++lane) {
        const std::string_view cell = TypeName::Trim(cells[lane + 2]);
        if (cell.empty()) continue;
        std::string action;
        std::string shape;
        NoteObjectType element = NoElement;
        int size = -1;
        // An unknown code comes back unchanged, so the decoding below is what rejects it. A cell
        // that already holds a long name passes too.
        const std::string longName = LevelGenerate::ExportDataToEnumStringData(std::string(cell));
        if (!LevelGenerate::TryParseTileEnumData(longName, action, element, shape, size))
            throw LevelFileError(line, fmt::format("unknown tile code '{}' in lane {}", cell, lane + 1));
    }
}

// Empty means the fallback, while unreadable text rejects the whole file. The cell is read without
// a bounds check, so callers test the cell count first.
float NumberCell(const std::vector<std::string>& cells, std::size_t at, std::size_t line, float fallback) {
    const std::string_view text = TypeName::Trim(cells[at]);
    if (text.empty()) return fallback;
    float value = 0.0f;
    if (!LevelGenerateExtention::ParseFloat(text, value))
        throw LevelFileError(line, fmt::format("cell {} '{}' is not a number", at + 1, text));
    return value;
}

int WholeCell(const std::vector<std::string>& cells, std::size_t at, std::size_t line, int fallback) {
    const std::string_view text = TypeName::Trim(cells[at]);
    if (text.empty()) return fallback;
    int value = 0;
    if (!LevelGenerateExtention::ParseWhole(text, value))
        throw LevelFileError(line, fmt::format("cell {} '{}' is not a whole number", at + 1, text));
    return value;
}

// Decides a segment's tile movement from its first piece. Qualifying segments in a row alternate
// 1, -1, 1; one that does not qualify gives 0, after which the next starts at 1 again. The quality
// setting is read at parse time, so the same file can give different maps.
int MovingActionOf(const RoadPieceData& piece, int previous) {
    const bool qualifies = piece.tileCount >= 3 && LevelMaths::Config().gameTileMoveIn() > 0.0f &&
                           static_cast<int>(QualityManager::Quality()) >= static_cast<int>(Quality::High);
    if (!qualifies) return 0;
    return previous == 1 ? -1 : 1;
}

// State carried from line to line while one file is read. It refers to the map and the main notes
// without owning them, so both must outlive it.
struct Reader {
    LevelMap& map;
    const NoteList& main;
    // One set for the whole file, not one per line; each piece is parsed with these same arrays.
    std::array<std::string, 5> shapes{"Tile", "Tile", "Tile", "Tile", "Tile"};
    std::array<int, 5> sizes{2, 2, 2, 2, 2};
    // The segment opened last, owned by the map; null until the first segment line.
    RoadSegmentData* current = nullptr;
    int previousMoving = 0;

    void AddPiece(const std::vector<std::string>& cells, std::size_t line, bool first) {
        std::unique_ptr<RoadPieceData> piece;
        if (!RoadPieceData::TryParse(cells, piece, shapes, sizes)) throw LevelFileError(line, "Parse Piece Failed: length < 7");
        // Taken before the push, so the first piece of a segment gets 0.
        piece->index = static_cast<int>(current->pieceDatas.size());
        piece->segmentIndex = current->index;
        // Has to come before MovingActionOf, which tests tileCount.
        piece->CountingTiles();
        if (first) {
            current->tileMovingAction = MovingActionOf(*piece, previousMoving);
            previousMoving = current->tileMovingAction;
        }
        current->pieceDatas.push_back(std::move(piece));
    }

    void SegmentLine(const std::vector<std::string>& cells, std::size_t line) {
        // The first cell is a position in the main-note list, not a note's own index.
        int position = 0;
        if (!LevelGenerateExtention::ParseWhole(TypeName::Trim(cells[0]), position))
            throw LevelFileError(line, fmt::format("segment number '{}' is not a whole number", TypeName::Trim(cells[0])));
        if (position < 0) throw LevelFileError(line, "negative segment number");
        if (cells.size() < 10) throw LevelFileError(line, fmt::format("a segment line needs 10 cells, found {}", cells.size()));
        // Also protects the size() - 1 below, which would wrap around on an empty list.
        if (main.empty()) throw LevelFileError(line, "the song has no main notes");
        CheckLaneCodes(cells, line);
        // A position past the end uses the last main note: with 50 main notes, 60 picks element
        // 49.
        const NoteData& note = *main[std::min<std::size_t>(static_cast<std::size_t>(position), main.size() - 1)];
        auto seg = std::make_unique<RoadSegmentData>(note);
        // A plain pointer to the caller's note, not a copy, so the notes must stay alive as long
        // as it is used.
        seg->sourceNote = &note;
        // The written time is only compared with the note's in debug mode; the segment is built
        // from the note. Text that is no number still rejects the file.
        const float written = NumberCell(cells, 1, line, note.atTime);
        if (DebugMode::isDebugMode && std::abs(written - note.atTime) >= 0.02f)
            DebugMode::LogError(fmt::format("AtTime Not Correct {} csv {} mid {}", note.index, written, note.atTime));
        seg->segmentOffsetY = NumberCell(cells, 7, line, 0.0f);
        if (!TypeName::Trim(cells[8]).empty()) seg->SetChangeColor(TypeName::Trim(cells[8]));
        seg->vibrations = WholeCell(cells, 9, line, 1);
        // The twelfth cell is optional. When present but empty it gives -1; when absent the
        // segment keeps its initial value.
        if (cells.size() >= 12) seg->enviFx = NumberCell(cells, 11, line, -1.0f);
        map.roadDatas.push_back(std::move(seg));
        // AddPiece works on current, so the segment must be in place before its first piece is
        // added.
        current = map.roadDatas.back().get();
        AddPiece(cells, line, true);
    }

    void Line(const std::string& raw, std::size_t line) {
        const std::string_view text = TypeName::Trim(raw);
        if (text.empty()) return;
        const std::vector<std::string> cells = TypeName::Split(text, ',');
        // A filled first cell opens a new segment; an empty one adds a further piece to the open
        // segment.
        if (!TypeName::Trim(cells[0]).empty()) {
            SegmentLine(cells, line);
            return;
        }
        // Piece lines ahead of the first segment are skipped before their cells are checked.
        if (!current) return;
        if (cells.size() < 7) throw LevelFileError(line, fmt::format("a piece line needs 7 cells, found {}", cells.size()));
        CheckLaneCodes(cells, line);
        AddPiece(cells, line, false);
    }
};

// The position among the main notes of the last one at or before the index.
int MainPosition(const NoteList& main, int index) {
    // The binary search needs notes in rising index order. With main indices 0, 4 and 9, index 6
    // gives position 1; an index before the first note gives 0.
    const auto it = std::upper_bound(main.begin(), main.end(), index,
                                     [](int wanted, const NoteDataPtr& note) { return wanted < note->index; });
    return it == main.begin() ? 0 : static_cast<int>(it - main.begin()) - 1;
}
}  // namespace

// The entire text must be one finite number: "1.5x", "+2" and "inf" all fail. value may already be
// overwritten when this returns false, so use it only after true.
bool LevelGenerateExtention::ParseFloat(std::string_view text, float& value) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

// Fails on "3.0" as well as on numbers too large for an int.
bool LevelGenerateExtention::ParseWhole(std::string_view text, int& value) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// A song without any main note uses all its notes instead. Of neighbours sharing an index only the
// first is kept, so indices 0, 1, 1, 2 become 0, 1, 2.
NoteList LevelGenerateExtention::GetMainNoteDatas(const NoteList& noteDatas) {
    NoteList main;
    const bool anyMain = std::any_of(noteDatas.begin(), noteDatas.end(),
                                     [](const NoteDataPtr& note) { return LevelMap::IsMainNote(*note); });
    for (const NoteDataPtr& note : noteDatas) {
        if (anyMain && !LevelMap::IsMainNote(*note)) continue;
        if (!main.empty() && main.back()->index == note->index) continue;
        main.push_back(note);
    }
    return main;
}

std::string LevelGenerateExtention::GetLevelString(const LevelMap& levelMap, bool isFull, const NoteList& noteDatas) {
    const NoteList main = GetMainNoteDatas(noteDatas);
    std::string out(HeaderColumns);
    // ReadHeader looks for these two in cells 10 and 11, counted from zero, so their place and
    // order must stay.
    out += fmt::format("{} = {},{} = {}\n", SpeedField, LevelMaths::configs.minNoteSpaceWithMinDeltaTime(), EnviFxField,
                       LevelMaths::configs.GetNameFXByID(levelMap.enviromentFXID));
    std::size_t count = levelMap.roadDatas.size();
    // A partial export leaves out the last segment; the count test keeps an empty map from
    // wrapping below zero.
    if (!isFull && count > 0) --count;
    for (std::size_t i = 0; i < count; ++i) {
        const RoadSegmentData& seg = *levelMap.roadDatas[i];
        // Converts the note index to a main-note position, which is how SegmentLine interprets the
        // first cell.
        out += seg.ToExportString(MainPosition(main, seg.index));
    }
    return out;
}

std::string LevelGenerateExtention::GetLevelString(const LevelMap& levelMap, bool isFull) {
    return GetLevelString(levelMap, isFull, MidiHelper::NoteDatas());
}

std::string LevelGenerateExtention::SaveStringData(const LevelMap& levelMap, const std::string& fullPath, bool isFull) {
    SaveStringToFile(GetLevelString(levelMap, isFull), fullPath);
    return fullPath;
}

bool LevelGenerateExtention::SaveStringToFile(const std::string& stringData, const std::string& fullPath) {
    // Exports land in the data folder: never written through a link there.
    std::string error;
    if (engine::AtomicFile::Write(fullPath, stringData, &error)) return true;
    engine::Log::Error(Tag, error);
    return false;
}

bool LevelGenerateExtention::TryParse(std::string_view data, std::unique_ptr<LevelMap>& levelMap,
                                      const NoteList& noteDatas, std::string* error) {
    // Checked before splitting, so oversized text is not copied into lines. The message spells out
    // the limit and must change along with MaxFileBytes.
    if (data.size() > MaxFileBytes) {
        levelMap.reset();
        const std::string message = "level file larger than 8 MiB";
        engine::Log::Error(Tag, message);
        if (error) *error = message;
        return false;
    }
    return TryParse(TypeName::Split(data, '\n'), levelMap, noteDatas, error);
}

bool LevelGenerateExtention::TryParse(std::string_view data, std::unique_ptr<LevelMap>& levelMap) {
    return TryParse(data, levelMap, MidiHelper::NoteDatas());
}

// The map is built locally and handed over only once every line has been read, so on failure
// levelMap is null rather than half filled or left from an earlier call.
bool LevelGenerateExtention::TryParse(const std::vector<std::string>& datas, std::unique_ptr<LevelMap>& levelMap,
                                      const NoteList& noteDatas, std::string* error) {
    levelMap.reset();
    try {
        if (datas.size() > MaxLines) throw LevelFileError(MaxLines, "too many lines");
        const std::vector<std::string> header =
            datas.empty() ? std::vector<std::string>{} : TypeName::Split(TypeName::Trim(datas[0]), ',');
        if (header.size() < 10 || TypeName::Trim(header[0]) != "Index") throw LevelFileError(0, "missing header");
        auto map = std::make_unique<LevelMap>();
        ReadHeader(header, *map);
        const NoteList main = GetMainNoteDatas(noteDatas);
        Reader reader{*map, main};
        for (std::size_t line = 1; line < datas.size(); ++line) reader.Line(datas[line], line);
        // A header alone is not a level. No single line is at fault, so the error names none.
        if (map->roadDatas.empty()) throw std::runtime_error("no segments");
        levelMap = std::move(map);
        return true;
    } catch (const std::exception& e) {
        engine::Log::Error(Tag, std::string("Level file not read: ") + e.what());
        if (error) *error = e.what();
        return false;
    }
}

std::string LevelGenerateExtention::ToExportString(const glm::vec3& vector3, bool isExportZero) {
    if (!isExportZero && vector3 == glm::vec3(0.0f)) return ",";
    return fmt::format("{}|{}|{}", vector3.x, vector3.y, vector3.z);
}

// Without exactly three parts the default is stored and the result is false. A single unreadable
// part merely becomes 0: "1.5|x|2.5" gives (1.5, 0, 2.5) and true.
bool LevelGenerateExtention::TryParseVector3(std::string_view dt, glm::vec3& vector3, const glm::vec3& defaultValue) {
    const auto parts = TypeName::Split(dt, '|');
    if (parts.size() != 3) {
        vector3 = defaultValue;
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        float v = 0.0f;
        vector3[i] = ParseFloat(TypeName::Trim(parts[static_cast<std::size_t>(i)]), v) ? v : 0.0f;
    }
    return true;
}

std::string LevelGenerateExtention::ToExportString(const glm::vec2& vector2) {
    return fmt::format("{}|{}", vector2.x, vector2.y);
}

std::string LevelGenerateExtention::ToExportString(const glm::ivec2& vector2Int) {
    return fmt::format("{}|{}", vector2Int.x, vector2Int.y);
}

// A file that does not exist gives false without a log entry, since remove does not treat that as
// an error.
bool LevelGenerateExtention::DeleteFile(const std::string& fullPath) {
    std::error_code ec;
    const bool removed = std::filesystem::remove(fullPath, ec);
    if (ec) engine::Log::Error(Tag, "DeleteFile " + fullPath + ": " + ec.message());
    return removed;
}

std::string LevelGenerateExtention::LoadLocalStringFile(const std::string& csvUrl) {
    std::ifstream in(csvUrl, std::ios::binary);
    if (!in) return {};
    // One byte over the limit is requested so that an oversized file still exceeds MaxFileBytes
    // and TryParse refuses it, instead of accepting a cut-off level.
    std::string text(MaxFileBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}
