/*
 * Turns tuning JSON into a GameplayConfigs, or into an error text that says what was wrong.
 * FromFile loads a bounded amount of text and hands it to FromJson, which parses it, fills a
 * default object through ReadScalars, ReadCurves and ReadTables, and runs Validate last, for
 * ranges and for rules that span several fields. The readers stop at the first bad field by
 * throwing through Fail; FromJson catches that, so its caller sees an empty optional and a
 * message. The remaining methods answer lookups on a loaded object: dodge times, effect names and
 * ids, obstacle position names.
 */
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

// The path of the field being read ("landProperties[0].shape"), spelled out
// only when a read fails: a whole tuning reads without building one.
struct Where {
    // Points at a Where further up the call stack, so a Where must not be stored or returned past
    // the life of the one it was made from.
    const Where* parent = nullptr;
    const char* name = nullptr;  // a member, or an index when null
    std::size_t index = 0;

    Where(const char* root) : name(root) {}
    Where(const Where* up, const char* member, std::size_t at) : parent(up), name(member), index(at) {}
    Where operator[](std::size_t i) const { return {this, nullptr, i}; }
    // A member of this field: ".name".
    Where Dot(const char* member) const { return {this, member, 0}; }

    std::string Text() const {
        // Recursion writes the parents first: the root gives "landProperties", the index link adds
        // "[0]" and the member link adds ".shape".
        std::string text = parent != nullptr ? parent->Text() : std::string();
        if (name == nullptr) return text + "[" + std::to_string(index) + "]";
        return parent != nullptr ? text + "." + name : text + name;
    }
};

// Being noreturn lets a reader such as ReadTileAction end on a call to Fail without a return
// value.
[[noreturn]] void Fail(const Where& where, const std::string& what) { throw TuningError(where.Text() + ": " + what); }

// The member of an object, or null when it has none.
const json* Find(const json& j, const char* name) {
    // Anything but an object counts as having no members. The returned pointer looks into j and is
    // good only while j lives.
    if (!j.is_object()) return nullptr;
    const auto found = j.find(name);
    return found == j.end() ? nullptr : &*found;
}

const json& Null() {
    // Static, so that the reference Field hands out stays valid after the call.
    static const json null;
    return null;
}

float ReadFloat(const json& j, const Where& where) {
    // Whole numbers pass too: 3 reads as 3.0f. A text such as "3" does not.
    if (!j.is_number()) Fail(where, "expected a number");
    return j.get<float>();
}

int ReadInt(const json& j, const Where& where) {
    // A number written with a fraction is refused even when the fraction is zero: 3 passes, 3.0
    // fails.
    if (!j.is_number_integer()) Fail(where, "expected a whole number");
    return j.get<int>();
}

std::string ReadText(const json& j, const Where& where) {
    if (!j.is_string()) Fail(where, "expected a text");
    return j.get<std::string>();
}

glm::vec3 ReadVec3(const json& j, const Where& where) {
    // A bad element is reported under the vector's own name, without its index.
    if (!j.is_array() || j.size() != 3) Fail(where, "expected [x, y, z]");
    return {ReadFloat(j[0], where), ReadFloat(j[1], where), ReadFloat(j[2], where)};
}

// Keys as [time, value, inTangent, outTangent], times rising.
TuningCurve ReadCurve(const json& j, const Where& where) {
    if (!j.is_array()) Fail(where, "expected a list of keys");
    std::vector<TuningCurve::Key> keys;
    keys.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        const Where at = where[i];
        const json& k = j[i];
        // The short form [time, value] is accepted as well and leaves both tangents at 0, so [0.5,
        // 2] becomes the key (0.5, 2, 0, 0).
        if (!k.is_array() || (k.size() != 2 && k.size() != 4)) Fail(at, "expected [time, value, in, out]");
        TuningCurve::Key key{ReadFloat(k[0], at), ReadFloat(k[1], at), 0.0f, 0.0f};
        if (k.size() == 4) {
            key.inTangent = ReadFloat(k[2], at);
            key.outTangent = ReadFloat(k[3], at);
        }
        // Equal times are refused along with falling ones: times 0, 0.5, 0.5 fail at index [2].
        if (!keys.empty() && key.time <= keys.back().time) Fail(at, "key times must rise");
        keys.push_back(key);
    }
    return TuningCurve(std::move(keys));
}

Configs::ObstaclePosition ReadPosition(const json& j, const Where& where) {
    // The name is parsed only when j is a string, because get_ref on another type throws the
    // library's own error, which would lack the field's path. The two checks below then tell a
    // wrong type from an unknown name.
    const auto p = j.is_string() ? Configs::ParseObstaclePosition(j.get_ref<const std::string&>()) : std::nullopt;
    if (!j.is_string()) Fail(where, "expected a text");
    if (!p) Fail(where, "unknown obstacle position");
    return *p;
}

// A member of an obstacle, null when it is missing (which no read takes).
const json& Field(const json& j, const char* name) {
    const json* found = Find(j, name);
    return found != nullptr ? *found : Null();
}

Configs::LandObstacleForm ReadLandForm(const json& j, const Where& where) {
    if (!j.is_array()) Fail(where, "expected a list of obstacles");
    Configs::LandObstacleForm form;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const Where at = where[i];
        if (!j[i].is_object()) Fail(at, "expected {position, type}");
        // A missing member arrives here as the shared null, so it fails as "expected a text" with
        // the path of the type field. An empty obstacle list is valid and gives an empty form.
        const std::string type = ReadText(Field(j[i], "type"), at.Dot("type"));
        if (type != "DS" && type != "DD" && type != "M1" && type != "N") Fail(at.Dot("type"), "expected DS, DD, M1 or N");
        form.obstacles.push_back({ReadPosition(Field(j[i], "position"), at.Dot("position")), type});
    }
    return form;
}

Configs::ObjectObstacleForm ReadObjectForm(const json& j, const Where& where) {
    if (!j.is_array()) Fail(where, "expected a list of obstacles");
    Configs::ObjectObstacleForm form;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const Where at = where[i];
        if (!j[i].is_object()) Fail(at, "expected {position, type}");
        // Unlike the land form, which keeps its type as text, this one stores the parsed kind, so
        // an unknown name is caught at load.
        const json& typeField = Field(j[i], "type");
        if (!typeField.is_string()) Fail(at.Dot("type"), "expected a text");
        const auto type = ParseNoteObjectType(typeField.get_ref<const std::string&>());
        if (!type) Fail(at.Dot("type"), "unknown object kind");
        form.obstacles.push_back({ReadPosition(Field(j[i], "position"), at.Dot("position")), *type});
    }
    return form;
}

template <class Form, class Reader>
std::vector<Form> ReadForms(const json& j, const Where& where, Reader read) {
    if (!j.is_array()) Fail(where, "expected a list of forms");
    std::vector<Form> forms;
    forms.reserve(j.size());
    // The index link made here is a temporary that lives until read returns. It lets a nested
    // failure name its full place, such as "thornForms[2][0].type".
    for (std::size_t i = 0; i < j.size(); ++i) forms.push_back(read(j[i], where[i]));
    return forms;
}

TileActionType ReadTileAction(const json& j, const Where& where) {
    const std::string t = ReadText(j, where);
    if (t == "None") return TileActionType::None;
    if (t == "MoveForward") return TileActionType::MoveForward;
    Fail(where, "expected None or MoveForward");
}

Configs::LandProperties ReadLand(const json& j, const Where& where) {
    if (!j.is_object()) Fail(where, "expected a land");
    Configs::LandProperties land;
    // The one required member of a land. The others keep the defaults of LandProperties when they
    // are absent.
    land.process = ReadFloat(Field(j, "process"), where.Dot("process"));
    if (const json* f = Find(j, "tileRange")) land.tileRange = ReadInt(*f, where.Dot("tileRange"));
    if (const json* f = Find(j, "tileAction")) land.tileAction = ReadTileAction(*f, where.Dot("tileAction"));
    if (const json* f = Find(j, "shape")) land.shape = ReadText(*f, where.Dot("shape"));
    // Tests the resulting value, whether it came from the file or from the default; the checks on
    // tileSize and landCount work the same way.
    if (land.shape != "Tile" && land.shape != "Circle") Fail(where.Dot("shape"), "expected Tile or Circle");
    if (const json* f = Find(j, "tileSize")) land.tileSize = ReadInt(*f, where.Dot("tileSize"));
    if (land.tileSize < 1 || land.tileSize > 2) Fail(where.Dot("tileSize"), "expected 1 or 2");
    if (const json* f = Find(j, "landCount")) land.landCount = ReadInt(*f, where.Dot("landCount"));
    if (land.landCount != 1 && land.landCount != 3) Fail(where.Dot("landCount"), "expected 1 or 3");
    if (const json* f = Find(j, "landObstacles")) land.landObstacles = ReadLandForm(*f, where.Dot("landObstacles"));
    if (const json* f = Find(j, "objectObstacles")) land.objectObstacles = ReadObjectForm(*f, where.Dot("objectObstacles"));
    return land;
}

void ReadScalars(const json& root, Configs& c) {
    // Ties each JSON name to the field it fills. The size must follow the list: too small does not
    // compile, too large leaves an entry with a null name for Find.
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
    for (const auto& [name, field] : floats) {
        // An absent name keeps the default, but a name present with null fails, since null is not
        // a number.
        if (const json* f = Find(root, name)) *field = ReadFloat(*f, name);
    }
    if (const json* f = Find(root, "comboToJump")) c.comboToJump = ReadInt(*f, "comboToJump");
    if (const json* f = Find(root, "endFlatOffset")) c.endFlatOffset = ReadVec3(*f, "endFlatOffset");
    if (const json* f = Find(root, "feverDirection")) c.feverDirection = ReadVec3(*f, "feverDirection");
}

void ReadCurves(const json& root, Configs& c) {
    const std::array<std::pair<const char*, TuningCurve*>, 5> curves{{
        {"feverScaleSpeed", &c.feverScaleSpeed}, {"feverDiamondSizeForm", &c.feverDiamondSizeForm},
        {"diamondSizeForm", &c.diamondSizeForm}, {"tileSpaceCurve", &c.tileSpaceCurve},
        {"obstacleDistanceCurve", &c.obstacleDistanceCurve},
    }};
    for (const auto& [name, field] : curves) {
        const json* f = Find(root, name);
        // Curves have no fallback: unlike the scalars, a tuning without one of these five is
        // refused.
        if (f == nullptr) Fail(name, "missing curve");
        *field = ReadCurve(*f, name);
    }
}

Configs::DodgeTiming ReadDodgeTiming(const json& j, const Where& where) {
    if (!j.is_object()) Fail(where, "expected {modes, strokeSeconds, followSeconds, marginLanes}");
    // Members left out keep the defaults of DodgeTiming, and their ranges are checked later in
    // Validate.
    Configs::DodgeTiming timing;
    if (const json* modes = Find(j, "modes")) {
        const Where at = where.Dot("modes");
        if (!modes->is_array()) Fail(at, "expected a list of modes");
        for (std::size_t i = 0; i < modes->size(); ++i) {
            const auto mode = ParseEnum<LevelMode>(ReadText((*modes)[i], at[i]));
            if (!mode) Fail(at[i], "unknown mode");
            // Repeated modes are kept; they do no harm, because HoldsIn only asks whether the mode
            // occurs.
            timing.modes.push_back(*mode);
        }
    }
    const std::array<std::pair<const char*, float*>, 3> floats{{
        {"strokeSeconds", &timing.strokeSeconds},
        {"followSeconds", &timing.followSeconds},
        {"marginLanes", &timing.marginLanes},
    }};
    for (const auto& [name, field] : floats) {
        if (const json* f = Find(j, name)) *field = ReadFloat(*f, where.Dot(name));
    }
    return timing;
}

void ReadTables(const json& root, Configs& c) {
    // A table that is present replaces the default as a whole and is never merged with it; an
    // absent one leaves the default. Whether the tables fit together is left to Validate.
    if (const json* f = Find(root, "landProperties"))
        c.landProperties = ReadForms<Configs::LandProperties>(*f, "landProperties", ReadLand);
    if (const json* f = Find(root, "fakeTileForms"))
        c.fakeTileForms = ReadForms<Configs::LandObstacleForm>(*f, "fakeTileForms", ReadLandForm);
    if (const json* f = Find(root, "thornForms"))
        c.thornForms = ReadForms<Configs::ObjectObstacleForm>(*f, "thornForms", ReadObjectForm);
    if (const json* f = Find(root, "hammerForms"))
        c.hammerForms = ReadForms<Configs::ObjectObstacleForm>(*f, "hammerForms", ReadObjectForm);
    if (const json* f = Find(root, "fairDodge")) c.fairDodge = ReadDodgeTiming(*f, "fairDodge");
    if (const json* j = Find(root, "movingTileApply")) {
        const Where at = "movingTileApply";
        if (!j->is_array()) Fail(at, "expected a list of class values");
        // Cleared first so that the file's values replace the defaults instead of adding to them.
        // An empty list is allowed here, unlike for enviFxNames below.
        c.MovingTileApply.clear();
        for (std::size_t i = 0; i < j->size(); ++i) c.MovingTileApply.push_back(ReadInt((*j)[i], at[i]));
    }
    if (const json* j = Find(root, "enviFxNames")) {
        const Where at = "enviFxNames";
        if (!j->is_array() || j->empty()) Fail(at, "expected a non-empty list of names");
        c.enviFxNames.clear();
        for (std::size_t i = 0; i < j->size(); ++i) c.enviFxNames.push_back(ReadText((*j)[i], at[i]));
    }
}

std::string Lower(std::string_view text) {
    std::string out(text);
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes above 127 can be when char is signed.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return out;
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Blank text has to return here, because substr with npos as its start would throw.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}
}  // namespace

std::optional<GameplayConfigs> GameplayConfigs::FromJson(std::string_view text, std::string& error) {
    // Checked before parsing, so an oversized text costs no parse.
    if (text.size() > MaxTuningBytes) {
        error = "tuning file larger than 1 MiB";
        return std::nullopt;
    }
    std::string why;
    const json root = engine::JsonBytes::Parse(text, MaxTuningBytes, &why);
    // A discarded root means the parse failed and why holds the reason; a valid array or number at
    // the top is refused with its own message.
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
        // Catches TuningError and also whatever else the readers let through from the JSON library
        // or the standard library. The half-filled configs object is dropped.
        error = e.what();
        return std::nullopt;
    }
    // On success this also empties error, so an old message does not linger.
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
    // Continues at equality on purpose. With a cap of 1 MiB, 64 chunks of 16384 bytes reach it
    // exactly, and only a further read can tell a file that ends there from a longer one.
    while (text.size() <= MaxTuningBytes) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const std::streamsize got = in.gcount();
        // The final short chunk puts the stream in a failed state but still reports its bytes
        // through gcount; the read after it reports 0 and ends the loop.
        if (got <= 0) break;
        text.append(chunk.data(), static_cast<std::size_t>(got));
    }
    // The last chunk may overshoot. One byte over the cap is kept so that FromJson still sees the
    // text as too large.
    if (text.size() > MaxTuningBytes + 1) text.resize(MaxTuningBytes + 1);
    auto configs = FromJson(text, error);
    if (!configs) error = path + ": " + error;
    return configs;
}

std::string GameplayConfigs::Validate() const {
    // Rules are tested in order and the first broken one is returned; an empty string means that
    // the object is valid.
    if (landProperties.empty()) return "landProperties: at least one land is needed";
    bool threeLanes = false;
    for (std::size_t i = 0; i < landProperties.size(); ++i) {
        // Equal neighbours are allowed: 0, 0.5, 0.5, 1 passes, while 0, 0.5, 0.4 fails at index 2.
        if (i > 0 && landProperties[i].process < landProperties[i - 1].process)
            return "landProperties[" + std::to_string(i) + "].process: must not fall";
        threeLanes = threeLanes || landProperties[i].landCount == 3;
    }
    // The loop above has shown that process does not fall, so the last entry is the largest and
    // testing it alone is enough.
    if (landProperties.back().process < 1.0f) return "landProperties: the last land must reach process 1";
    // Form tables may stay empty as long as each land has a single lane.
    if (threeLanes && (fakeTileForms.empty() || thornForms.empty() || hammerForms.empty()))
        return "fakeTileForms, thornForms, hammerForms: three-lane lands need every form table";
    if (tileLengthRound <= 0.0f) return "tileLengthRound: must be above 0";
    if (_minNoteSpaceWithMinDeltaTime <= 0.0f) return "minNoteSpaceWithMinDeltaTime: must be above 0";
    if (noteRangeByTime <= 0.0f) return "noteRangeByTime: must be above 0";
    if (feverDistance < 1.0f) return "feverDistance: must be at least 1";
    // Written so that a NaN fails too.
    if (!(fairDodge.marginLanes > 0.0f && fairDodge.marginLanes <= 0.5f))
        return "fairDodge.marginLanes: must be above 0 and at most half a lane";
    // Zero is allowed for both times, unlike for marginLanes, which SecondsFor divides by.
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
    // Models a gap of that many lanes shrinking by a factor of e every followSeconds until only
    // marginLanes is left. With stroke 0.1, follow 0.05 and margin 0.25, one lane takes 0.1 + 0.05
    // * ln 4, about 0.17 s, and two lanes 0.1 + 0.05 * ln 8, about 0.20 s. Validate keeps the
    // margin within (0, 0.5], so on a loaded object the logarithm is at least ln 2 and the clamp
    // to 0 does not act.
    const float ease = std::log(static_cast<float>(lanes) / marginLanes);
    return strokeSeconds + followSeconds * std::max(0.0f, ease);
}

bool GameplayConfigs::DodgeTiming::HoldsIn(LevelMode mode) const {
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

std::string GameplayConfigs::GetNameFXByID(int id) const {
    // Ids outside the list, among them the -1 that GetFxIDByName returns, give the no-effect name.
    if (id < 0 || id >= static_cast<int>(enviFxNames.size())) return std::string(NoEffectName);
    return enviFxNames[static_cast<std::size_t>(id)];
}

int GameplayConfigs::GetFxIDByName(std::string_view name) const {
    // Case and outer blanks of the asked name do not matter, so " SNOW " finds an entry "Snow".
    const std::string wanted = Lower(Trim(name));
    if (wanted == Lower(NoEffectName)) return -1;
    for (std::size_t i = 0; i < enviFxNames.size(); ++i) {
        // The first match wins, so of two entries that differ only in case the later one cannot be
        // reached by name.
        if (Lower(enviFxNames[i]) == wanted) return static_cast<int>(i);
    }
    // An unknown name gives the same -1 as the no-effect name, so a caller cannot tell the two
    // apart.
    return -1;
}

std::optional<GameplayConfigs::ObstaclePosition> GameplayConfigs::ParseObstaclePosition(std::string_view name) {
    // The index found here is cast straight to ObstaclePosition, so this order must match the
    // enum's: "TopLeft" gives value 3. A change to one needs the same change in the other.
    constexpr std::array<std::string_view, 10> names{"Left",   "Mid",     "Right",  "TopLeft",  "TopMid",
                                                     "TopRight", "BotLeft", "BotMid", "BotRight", "None"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The match is exact, so "left" is unknown, whereas "None" is a position of its own and
        // not a failure.
        if (names[i] == name) return static_cast<ObstaclePosition>(i);
    }
    return std::nullopt;
}
