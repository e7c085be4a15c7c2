#include "level/GameplayConfigs.h"

#include "platform/store/JsonBytes.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {
using json = nlohmann::json;
using Configs = GameplayConfigs;

// A failed read names the field it was reading.
struct TuningError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void Fail(const std::string& where, const std::string& what) { throw TuningError(where + ": " + what); }

float ReadFloat(const json& j, const std::string& where) {
    if (!j.is_number()) Fail(where, "expected a number");
    return j.get<float>();
}

int ReadInt(const json& j, const std::string& where) {
    if (!j.is_number_integer()) Fail(where, "expected a whole number");
    return j.get<int>();
}

std::string ReadText(const json& j, const std::string& where) {
    if (!j.is_string()) Fail(where, "expected a text");
    return j.get<std::string>();
}

glm::vec3 ReadVec3(const json& j, const std::string& where) {
    if (!j.is_array() || j.size() != 3) Fail(where, "expected [x, y, z]");
    return {ReadFloat(j[0], where), ReadFloat(j[1], where), ReadFloat(j[2], where)};
}

// Keys as [time, value, inTangent, outTangent], times rising.
TuningCurve ReadCurve(const json& j, const std::string& where) {
    if (!j.is_array()) Fail(where, "expected a list of keys");
    std::vector<TuningCurve::Key> keys;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const std::string at = where + "[" + std::to_string(i) + "]";
        const json& k = j[i];
        if (!k.is_array() || (k.size() != 2 && k.size() != 4)) Fail(at, "expected [time, value, in, out]");
        TuningCurve::Key key{ReadFloat(k[0], at), ReadFloat(k[1], at), 0.0f, 0.0f};
        if (k.size() == 4) {
            key.inTangent = ReadFloat(k[2], at);
            key.outTangent = ReadFloat(k[3], at);
        }
        if (!keys.empty() && key.time <= keys.back().time) Fail(at, "key times must rise");
        keys.push_back(key);
    }
    return TuningCurve(std::move(keys));
}

Configs::ObstaclePosition ReadPosition(const json& j, const std::string& where) {
    const auto p = Configs::ParseObstaclePosition(ReadText(j, where));
    if (!p) Fail(where, "unknown obstacle position");
    return *p;
}

Configs::LandObstacleForm ReadLandForm(const json& j, const std::string& where) {
    if (!j.is_array()) Fail(where, "expected a list of obstacles");
    Configs::LandObstacleForm form;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const std::string at = where + "[" + std::to_string(i) + "]";
        if (!j[i].is_object()) Fail(at, "expected {position, type}");
        const std::string type = ReadText(j[i].value("type", json()), at + ".type");
        if (type != "DS" && type != "DD" && type != "M1" && type != "N") Fail(at + ".type", "expected DS, DD, M1 or N");
        form.obstacles.push_back({ReadPosition(j[i].value("position", json()), at + ".position"), type});
    }
    return form;
}

Configs::ObjectObstacleForm ReadObjectForm(const json& j, const std::string& where) {
    if (!j.is_array()) Fail(where, "expected a list of obstacles");
    Configs::ObjectObstacleForm form;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const std::string at = where + "[" + std::to_string(i) + "]";
        if (!j[i].is_object()) Fail(at, "expected {position, type}");
        const auto type = ParseNoteObjectType(ReadText(j[i].value("type", json()), at + ".type"));
        if (!type) Fail(at + ".type", "unknown object kind");
        form.obstacles.push_back({ReadPosition(j[i].value("position", json()), at + ".position"), *type});
    }
    return form;
}

template <class Form, class Reader>
std::vector<Form> ReadForms(const json& j, const std::string& where, Reader read) {
    if (!j.is_array()) Fail(where, "expected a list of forms");
    std::vector<Form> forms;
    for (std::size_t i = 0; i < j.size(); ++i) forms.push_back(read(j[i], where + "[" + std::to_string(i) + "]"));
    return forms;
}

TileActionType ReadTileAction(const json& j, const std::string& where) {
    const std::string t = ReadText(j, where);
    if (t == "None") return TileActionType::None;
    if (t == "MoveForward") return TileActionType::MoveForward;
    Fail(where, "expected None or MoveForward");
    return TileActionType::None;
}

Configs::LandProperties ReadLand(const json& j, const std::string& where) {
    if (!j.is_object()) Fail(where, "expected a land");
    Configs::LandProperties land;
    land.process = ReadFloat(j.value("process", json()), where + ".process");
    if (j.contains("tileRange")) land.tileRange = ReadInt(j["tileRange"], where + ".tileRange");
    if (j.contains("tileAction")) land.tileAction = ReadTileAction(j["tileAction"], where + ".tileAction");
    if (j.contains("shape")) land.shape = ReadText(j["shape"], where + ".shape");
    if (land.shape != "Tile" && land.shape != "Circle") Fail(where + ".shape", "expected Tile or Circle");
    if (j.contains("tileSize")) land.tileSize = ReadInt(j["tileSize"], where + ".tileSize");
    if (land.tileSize < 1 || land.tileSize > 2) Fail(where + ".tileSize", "expected 1 or 2");
    if (j.contains("landCount")) land.landCount = ReadInt(j["landCount"], where + ".landCount");
    if (land.landCount != 1 && land.landCount != 3) Fail(where + ".landCount", "expected 1 or 3");
    if (j.contains("landObstacles")) land.landObstacles = ReadLandForm(j["landObstacles"], where + ".landObstacles");
    if (j.contains("objectObstacles"))
        land.objectObstacles = ReadObjectForm(j["objectObstacles"], where + ".objectObstacles");
    return land;
}

void ReadFloatField(const json& root, const char* name, float& field) {
    if (root.contains(name)) field = ReadFloat(root[name], name);
}

void ReadScalars(const json& root, Configs& c) {
    const std::array<std::pair<const char*, float*>, 25> floats{{
        {"gravity", &c.gravity}, {"jumpHeight", &c.jumpHeight}, {"jumpHeightMax", &c.jumpHeightMax},
        {"jumpHeightMin", &c.jumpHeightMin}, {"extraJumpHeightDistance", &c.extraJumpHeightDistance},
        {"feverSpeed", &c.feverSpeed}, {"feverStartOffsetZ", &c.feverStartOffsetZ},
        {"feverDistance", &c.feverDistance}, {"feverPassBonus", &c.feverPassBonus}, {"breakCombo", &c.breakCombo},
        {"yLevel", &c.yLevel}, {"yLevelMaxRatio", &c.yLevelMaxRatio}, {"yLevelMin", &c.yLevelMin},
        {"columnNoteSpace", &c.columnNoteSpace}, {"minNoteSpaceWithMinDeltaTime", &c._minNoteSpaceWithMinDeltaTime},
        {"perfectRange", &c.perfectRange}, {"roadPieceScale", &c.roadPieceScale}, {"scaleFillRate", &c.scaleFillRate},
        {"leftTileRate", &c.leftTileRate}, {"rightTileRate", &c.rightTileRate}, {"rebornBackTime", &c.rebornBackTime},
        {"noteRangeByTime", &c.noteRangeByTime}, {"minDistObstacle", &c.minDistObstacle},
        {"minDistanceToDown", &c.minDistanceToDown}, {"tileLengthRound", &c.tileLengthRound},
    }};
    for (const auto& [name, field] : floats) ReadFloatField(root, name, *field);
    if (root.contains("comboToJump")) c.comboToJump = ReadInt(root["comboToJump"], "comboToJump");
    if (root.contains("endFlatOffset")) c.endFlatOffset = ReadVec3(root["endFlatOffset"], "endFlatOffset");
    if (root.contains("feverDirection")) c.feverDirection = ReadVec3(root["feverDirection"], "feverDirection");
}

void ReadCurves(const json& root, Configs& c) {
    const std::array<std::pair<const char*, TuningCurve*>, 5> curves{{
        {"feverScaleSpeed", &c.feverScaleSpeed}, {"feverDiamondSizeForm", &c.feverDiamondSizeForm},
        {"diamondSizeForm", &c.diamondSizeForm}, {"tileSpaceCurve", &c.tileSpaceCurve},
        {"obstacleDistanceCurve", &c.obstacleDistanceCurve},
    }};
    for (const auto& [name, field] : curves) {
        if (!root.contains(name)) Fail(name, "missing curve");
        *field = ReadCurve(root[name], name);
    }
}

Configs::DodgeTiming ReadDodgeTiming(const json& j, const std::string& where) {
    if (!j.is_object()) Fail(where, "expected {modes, strokeSeconds, followSeconds, marginLanes}");
    Configs::DodgeTiming timing;
    if (j.contains("modes")) {
        const json& modes = j["modes"];
        if (!modes.is_array()) Fail(where + ".modes", "expected a list of modes");
        for (std::size_t i = 0; i < modes.size(); ++i) {
            const std::string at = where + ".modes[" + std::to_string(i) + "]";
            const auto mode = ParseEnum<LevelMode>(ReadText(modes[i], at));
            if (!mode) Fail(at, "unknown mode");
            timing.modes.push_back(*mode);
        }
    }
    const std::array<std::pair<const char*, float*>, 3> floats{{
        {"strokeSeconds", &timing.strokeSeconds},
        {"followSeconds", &timing.followSeconds},
        {"marginLanes", &timing.marginLanes},
    }};
    for (const auto& [name, field] : floats) {
        if (j.contains(name)) *field = ReadFloat(j[name], where + "." + name);
    }
    return timing;
}

void ReadTables(const json& root, Configs& c) {
    if (root.contains("landProperties")) {
        c.landProperties = ReadForms<Configs::LandProperties>(root["landProperties"], "landProperties", ReadLand);
    }
    if (root.contains("fakeTileForms"))
        c.fakeTileForms = ReadForms<Configs::LandObstacleForm>(root["fakeTileForms"], "fakeTileForms", ReadLandForm);
    if (root.contains("thornForms"))
        c.thornForms = ReadForms<Configs::ObjectObstacleForm>(root["thornForms"], "thornForms", ReadObjectForm);
    if (root.contains("hammerForms"))
        c.hammerForms = ReadForms<Configs::ObjectObstacleForm>(root["hammerForms"], "hammerForms", ReadObjectForm);
    if (root.contains("fairDodge")) c.fairDodge = ReadDodgeTiming(root["fairDodge"], "fairDodge");
    if (root.contains("movingTileApply")) {
        const json& j = root["movingTileApply"];
        if (!j.is_array()) Fail("movingTileApply", "expected a list of class values");
        c.MovingTileApply.clear();
        for (std::size_t i = 0; i < j.size(); ++i)
            c.MovingTileApply.push_back(ReadInt(j[i], "movingTileApply[" + std::to_string(i) + "]"));
    }
    if (root.contains("enviFxNames")) {
        const json& j = root["enviFxNames"];
        if (!j.is_array() || j.empty()) Fail("enviFxNames", "expected a non-empty list of names");
        c.enviFxNames.clear();
        for (std::size_t i = 0; i < j.size(); ++i)
            c.enviFxNames.push_back(ReadText(j[i], "enviFxNames[" + std::to_string(i) + "]"));
    }
}

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return out;
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}
}  // namespace

std::optional<GameplayConfigs> GameplayConfigs::FromJson(std::string_view text, std::string& error) {
    if (text.size() > MaxTuningBytes) {
        error = "tuning file larger than 1 MiB";
        return std::nullopt;
    }
    std::string why;
    const json root = engine::JsonBytes::Parse(text, MaxTuningBytes, &why);
    if (root.is_discarded() || !root.is_object()) {
        error = root.is_discarded() ? "tuning file: " + why : "tuning file is not a JSON object";
        return std::nullopt;
    }
    GameplayConfigs configs;
    try {
        ReadScalars(root, configs);
        ReadCurves(root, configs);
        ReadTables(root, configs);
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
    error = configs.Validate();
    if (!error.empty()) return std::nullopt;
    return configs;
}

std::optional<GameplayConfigs> GameplayConfigs::FromFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return std::nullopt;
    }
    // Read in chunks up to one byte past the cap, which FromJson refuses: a
    // buffer of the whole cap would be cleared on every load for a file of a
    // few kilobytes.
    std::string text;
    std::array<char, 16384> chunk{};
    while (text.size() <= MaxTuningBytes) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const std::streamsize got = in.gcount();
        if (got <= 0) break;
        text.append(chunk.data(), static_cast<std::size_t>(got));
    }
    if (text.size() > MaxTuningBytes + 1) text.resize(MaxTuningBytes + 1);
    auto configs = FromJson(text, error);
    if (!configs) error = path + ": " + error;
    return configs;
}

std::string GameplayConfigs::Validate() const {
    if (landProperties.empty()) return "landProperties: at least one land is needed";
    bool threeLanes = false;
    for (std::size_t i = 0; i < landProperties.size(); ++i) {
        if (i > 0 && landProperties[i].process < landProperties[i - 1].process)
            return "landProperties[" + std::to_string(i) + "].process: must not fall";
        threeLanes = threeLanes || landProperties[i].landCount == 3;
    }
    if (landProperties.back().process < 1.0f) return "landProperties: the last land must reach process 1";
    if (threeLanes && (fakeTileForms.empty() || thornForms.empty() || hammerForms.empty()))
        return "fakeTileForms, thornForms, hammerForms: three-lane lands need every form table";
    if (tileLengthRound <= 0.0f) return "tileLengthRound: must be above 0";
    if (_minNoteSpaceWithMinDeltaTime <= 0.0f) return "minNoteSpaceWithMinDeltaTime: must be above 0";
    if (noteRangeByTime <= 0.0f) return "noteRangeByTime: must be above 0";
    if (feverDistance < 1.0f) return "feverDistance: must be at least 1";
    // Written so that a NaN fails too.
    if (!(fairDodge.marginLanes > 0.0f && fairDodge.marginLanes <= 0.5f))
        return "fairDodge.marginLanes: must be above 0 and at most half a lane";
    if (!(fairDodge.strokeSeconds >= 0.0f && fairDodge.strokeSeconds <= 5.0f))
        return "fairDodge.strokeSeconds: must be 0 to 5";
    if (!(fairDodge.followSeconds >= 0.0f && fairDodge.followSeconds <= 5.0f))
        return "fairDodge.followSeconds: must be 0 to 5";
    // A level file could never choose it: that name reads back as no effect.
    for (const std::string& name : enviFxNames)
        if (Lower(Trim(name)) == Lower(NoEffectName)) return "enviFxNames: \"Default\" means no effect, it cannot name one";
    return {};
}

float GameplayConfigs::DodgeTiming::SecondsFor(int lanes) const {
    if (lanes <= 0) return 0.0f;
    const float ease = std::log(static_cast<float>(lanes) / marginLanes);
    return strokeSeconds + followSeconds * std::max(0.0f, ease);
}

bool GameplayConfigs::DodgeTiming::HoldsIn(LevelMode mode) const {
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

std::string GameplayConfigs::GetNameFXByID(int id) const {
    if (id < 0 || id >= static_cast<int>(enviFxNames.size())) return std::string(NoEffectName);
    return enviFxNames[static_cast<std::size_t>(id)];
}

int GameplayConfigs::GetFxIDByName(std::string_view name) const {
    const std::string wanted = Lower(Trim(name));
    if (wanted == Lower(NoEffectName)) return -1;
    for (std::size_t i = 0; i < enviFxNames.size(); ++i) {
        if (Lower(enviFxNames[i]) == wanted) return static_cast<int>(i);
    }
    return -1;
}

std::optional<GameplayConfigs::ObstaclePosition> GameplayConfigs::ParseObstaclePosition(std::string_view name) {
    constexpr std::array<std::string_view, 10> names{"Left",   "Mid",     "Right",  "TopLeft",  "TopMid",
                                                     "TopRight", "BotLeft", "BotMid", "BotRight", "None"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return static_cast<ObstaclePosition>(i);
    }
    return std::nullopt;
}
