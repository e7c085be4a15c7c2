/*
 * Keeps the gameplay tuning and the map being worked on as static state, and derives positions,
 * heights, obstacle settings and bonus speed from them. LoadConfigs replaces the tuning only after
 * it has been parsed and range-checked, so the formulas below can count on those bounds once it
 * has succeeded. Helpers that need the map read it through workingMap and use zero values or null
 * while none is set. Game settings come through Config, which picks among several sources.
 * ResetStatics returns all of this state to its starting values.
 */
#include "level/LevelMaths.h"

#include <fmt/format.h>

#include "platform/engine/Paths.h"

#include "core/GameConfig.h"
#include "core/GameCoreManager.h"
#include "core/DataManager.h"
#include "core/UserData.h"
#include "level/LevelMap.h"
#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

GameplayConfigs LevelMaths::configs;
LevelMap* LevelMaths::workingMap = nullptr;
GameConfig* LevelMaths::gameConfig = nullptr;
float LevelMaths::perfectPercent = 0.0f;
bool LevelMaths::removeMaxSpeed = false;
bool LevelMaths::rebornAtCheckPoint = false;
bool LevelMaths::BlockControll = false;
std::string LevelMaths::configsError;

namespace {
// Built during static initialization, this entry hands ResetStatics to the engine's reset
// mechanism.
const engine::StaticReset::Entry resetStatics{&LevelMaths::ResetStatics};

// An empty table has nothing to answer; the tuning check keeps it from
// being reached, this keeps a bad table from crashing.
template <class Form>
const Form* FormAt(const std::vector<Form>& forms, int index) {
    if (forms.empty()) return nullptr;
    const int n = static_cast<int>(forms.size());
    // The remainder in C++ keeps the sign of the dividend, so n is added and the remainder taken
    // again. With 4 forms, index 5 gives 1 and index -1 gives 3.
    return &forms[static_cast<std::size_t>(((index % n) + n) % n)];
}

template <class Form>
Form ByIndex(const std::vector<Form>& forms, int index) {
    const Form* form = FormAt(forms, index);
    return form ? *form : Form::Default();
}
}  // namespace

// A static added to the class needs a line here too, or its value outlives the reset. The two
// pointers are only cleared, as the objects are not deleted here.
void LevelMaths::ResetStatics() {
    configs = GameplayConfigs();
    workingMap = nullptr;
    gameConfig = nullptr;
    perfectPercent = 0.0f;
    removeMaxSpeed = false;
    rebornAtCheckPoint = false;
    BlockControll = false;
    configsError.clear();
}

std::string LevelMaths::DefaultConfigsPath() { return engine::Paths::resourcesPath() + "/tuning/gameplay.json"; }

namespace {
// Generous bounds around the shipped tuning: only values no level can be
// played with fall outside. A bound marked open excludes its own value.
struct TuningRange {
    const char* name;
    // A pointer to member lets one loop check every float in the table. comboToJump is an integer,
    // so it has its own check in TuningOutOfRange.
    float GameplayConfigs::*field;
    float low;
    float high;
    bool lowOpen;
};

// The low bounds also protect divisions: noteRangeByTime excludes zero because GetNoteRange
// divides by it, and feverSpeed because the bonus road's start time does.
constexpr TuningRange kTuningRanges[] = {
    {"gravity", &GameplayConfigs::gravity, 0.0f, 1000.0f, true},
    {"jumpHeight", &GameplayConfigs::jumpHeight, 0.0f, 100.0f, false},
    {"jumpHeightMax", &GameplayConfigs::jumpHeightMax, 0.0f, 100.0f, false},
    {"jumpHeightMin", &GameplayConfigs::jumpHeightMin, 0.0f, 100.0f, false},
    {"extraJumpHeightDistance", &GameplayConfigs::extraJumpHeightDistance, 0.0f, 1000.0f, false},
    {"feverSpeed", &GameplayConfigs::feverSpeed, 0.0f, 1000.0f, true},
    {"feverStartOffsetZ", &GameplayConfigs::feverStartOffsetZ, 0.0f, 10000.0f, false},
    {"feverDistance", &GameplayConfigs::feverDistance, 1.0f, 10000.0f, false},
    {"feverPassBonus", &GameplayConfigs::feverPassBonus, 0.0f, 1000.0f, false},
    {"breakCombo", &GameplayConfigs::breakCombo, 0.0f, 100.0f, false},
    {"yLevel", &GameplayConfigs::yLevel, 0.0f, 100.0f, false},
    {"yLevelMaxRatio", &GameplayConfigs::yLevelMaxRatio, 0.0f, 10.0f, false},
    {"yLevelMin", &GameplayConfigs::yLevelMin, 0.0f, 100.0f, false},
    {"columnNoteSpace", &GameplayConfigs::columnNoteSpace, 0.0f, 100.0f, true},
    {"minNoteSpaceWithMinDeltaTime", &GameplayConfigs::_minNoteSpaceWithMinDeltaTime, 0.0f, 1000.0f, true},
    {"perfectRange", &GameplayConfigs::perfectRange, 0.0f, 10.0f, false},
    {"roadPieceScale", &GameplayConfigs::roadPieceScale, 0.0f, 100.0f, true},
    {"scaleFillRate", &GameplayConfigs::scaleFillRate, 0.0f, 10.0f, false},
    {"leftTileRate", &GameplayConfigs::leftTileRate, 0.0f, 1.0f, false},
    {"rightTileRate", &GameplayConfigs::rightTileRate, 0.0f, 1.0f, false},
    {"rebornBackTime", &GameplayConfigs::rebornBackTime, 0.0f, 600.0f, false},
    {"noteRangeByTime", &GameplayConfigs::noteRangeByTime, 0.0f, 10.0f, true},
    {"minDistObstacle", &GameplayConfigs::minDistObstacle, 0.0f, 1000.0f, false},
    {"minDistanceToDown", &GameplayConfigs::minDistanceToDown, 0.0f, 1000.0f, false},
    {"tileLengthRound", &GameplayConfigs::tileLengthRound, 0.0f, 10.0f, true},
};

}  // namespace

// Returns an empty string when the tuning is usable, otherwise a message about the first value
// that fails, in table order. A gravity of 0 reads "gravity: 0 is outside above 0 to 1000".
std::string LevelMaths::TuningOutOfRange(const GameplayConfigs& tuning) {
    for (const TuningRange& range : kTuningRanges) {
        const float value = tuning.*range.field;
        // Written so that a NaN is outside too.
        const bool inside = (range.lowOpen ? value > range.low : value >= range.low) && value <= range.high;
        if (!inside)
            return fmt::format("{}: {:g} is outside {}{:g} to {:g}", range.name, value, range.lowOpen ? "above " : "",
                               range.low, range.high);
    }
    if (tuning.comboToJump < 0 || tuning.comboToJump > 1000)
        return fmt::format("comboToJump: {} is outside 0 to 1000", tuning.comboToJump);
    return {};
}

// Parses into a local value, so a failed load leaves the previous configs untouched and puts the
// reason in configsError. A successful load clears an earlier error.
bool LevelMaths::LoadConfigs(const std::string& path) {
    std::string error;
    auto loaded = GameplayConfigs::FromFile(path, error);
    if (loaded) {
        if (std::string outside = TuningOutOfRange(*loaded); !outside.empty()) {
            error = path + ": " + outside;
            loaded.reset();
        }
    }
    if (!loaded) {
        configsError = error;
        engine::Log::Error("GameplayConfigs", "The level tuning is not usable, no stage can be played: " + error);
        return false;
    }
    configs = std::move(*loaded);
    configsError.clear();
    return true;
}

// An explicitly set gameConfig wins over the saved one, and the fallback serves when neither
// exists. The fallback is one shared object, so a change made through the returned reference stays
// for later calls.
GameConfig& LevelMaths::Config() {
    static GameConfig fallback;
    if (gameConfig) return *gameConfig;
    ::GameConfig* saved = DataManager::GameConfig();
    return saved ? *saved : fallback;
}

// Without a map the speed is 0, which makes GetPositionAttime return the start position for any
// finite time.
float LevelMaths::speed() { return workingMap ? workingMap->speed : 0.0f; }

// Time turns into distance along z only: at speed 8, time 2.5 lies 20 past the start.
glm::vec3 LevelMaths::GetPositionAttime(float atTime) {
    return startPosition + glm::vec3(0.0f, 0.0f, 1.0f) * atTime * speed();
}

float LevelMaths::GetAttimeByPositionZ(float posZ) { return AttimeAtZ(posZ, speed()); }

// The spawn's y is counted in column spaces and its z is dropped, since the result is relative to
// the segment.
glm::vec3 LevelMaths::GetLocalPosition(const glm::vec3& spawnPosition) {
    return {GetLocalPositionX(spawnPosition.x), configs.columnNoteSpace * spawnPosition.y, 0.0f};
}

float LevelMaths::CalculateHeight(float distance, float heightRatio, float heightMax, float heightMin) {
    return Clamp(distance * heightRatio, heightMin, heightMax);
}

float LevelMaths::CalculateHeight(const glm::vec3& pos1, const glm::vec3& pos2, float heightRatio, float heightMax,
                                  float heightMin) {
    return CalculateHeight(glm::distance(pos1, pos2), heightRatio, heightMax, heightMin);
}

// The upper limit grows with the length while the lower one is fixed. With yLevel 0.1, a minimum
// of 0.2 and a ratio of 0.5, a length of 10 gives 1, within 0.2 to 5.
float LevelMaths::CalculateTileHeight(float length) {
    return Clamp(length * configs.yLevel, configs.yLevelMin, length * configs.yLevelMaxRatio);
}

// The result is measured from pos1. Going from y 3 down to y 0 with z 4 apart, the distance is 5;
// a jumpHeight of 0.5 gives 2.5, raised to 3 + 1 = 4 by a jumpHeightMin of 1. With a multiplier of
// 1 and the drop of 3 subtracted, 1 remains above pos1.
float LevelMaths::CalculateJumpHeight(const glm::vec3& pos1, const glm::vec3& pos2) {
    const float dy = std::abs(pos1.y - pos2.y);
    const float dz = std::abs(pos2.z - pos1.z);
    float h = Clamp(glm::distance(pos1, pos2) * configs.jumpHeight, dy + configs.jumpHeightMin,
                    dz * configs.jumpHeightMax);
    h *= configs.extraJumpHeightDistance;
    return pos1.y > pos2.y ? h - dy : h;
}

// Counts the whole time steps in the gap, less one, capped by a curve over level progress. A gap
// of 1 with steps of 0.25 gives 4 - 1 = 3, or 2 if the curve says 2. Gaps shorter than two steps
// give 0.
int LevelMaths::GetNoteRange(float deltaTime, float attime) {
    const float length = workingMap ? workingMap->levelTimeLength() : 0.0f;
    const float progress = length != 0.0f ? attime / length : 0.0f;
    const int steps = static_cast<int>(std::floor(deltaTime / configs.noteRangeByTime)) - 1;
    return Clamp(steps, 0, RoundToInt(configs.tileSpaceCurve.Evaluate(progress)));
}

// A higher curve value or difficulty brings obstacles closer together. With minDistObstacle 3,
// note space 4, a curve value of 0.5 and difficulty 2, the density is 1 and the distance 12. The
// huge return value stands for no obstacles at all.
float LevelMaths::GetMinDistaceToHasObstacle(float p, float levelDifficult) {
    if (levelDifficult == 0.0f) return 1000000.0f;
    const float density = configs.obstacleDistanceCurve.Evaluate(Clamp(p, 0.0f, 1.0f)) * levelDifficult;
    // A curve at 0 asks for no obstacles rather than a division by zero.
    if (!(density > 0.0f)) return 1000000.0f;
    const float minNoteSpace = workingMap ? workingMap->minNoteSpace : 0.0f;
    return configs.minDistObstacle * minNoteSpace / density;
}

// Difficulty grows with the square of the wins. With playStart 10, gameDifficult 0.6 and a cap of
// 2, five wins give 0.6, while ten give 2.4, cut to 2. A zero playStart returns the cap before it
// can become a divisor.
float LevelMaths::GetLevelDifficult(GameConfig& config, int winStart) {
    const float cap = config.gameDifficultMax();
    if (config.winStreakMode() == 0) return 1.0f;
    if (config.playStart() == 0) return cap;
    const float r = 2.0f * static_cast<float>(winStart) / static_cast<float>(config.playStart());
    return Clamp(std::min(r * r * config.gameDifficult(), cap), 0.0f, cap);
}

float LevelMaths::GetLevelDifficult() { return GetLevelDifficult(Config(), DataManager::UserData().winStart()); }

// Hands out a copy, which stays valid when the tuning is loaded again, unlike the reference from
// LandPropertiesAt.
GameplayConfigs::LandProperties LevelMaths::GetLandPropertiesByProcess(float process) {
    return LandPropertiesAt(process);
}

// Takes the first entry whose process reaches the given one, so the table must be in ascending
// order. With entries at 0.3, 0.6 and 1, a process of 0.5 gets the 0.6 entry and 1.2 gets the
// last. The reference points into configs, so do not keep it across a reload.
const GameplayConfigs::LandProperties& LevelMaths::LandPropertiesAt(float process) {
    static const GameplayConfigs::LandProperties none = GameplayConfigs::LandProperties::Default();
    const auto& lands = configs.landProperties;
    if (lands.empty()) return none;
    for (const auto& land : lands) {
        if (land.process >= process) return land;
    }
    return lands.back();
}

// Copies the form, and an empty table yields the default form, so callers have no null to check.
GameplayConfigs::LandObstacleForm LevelMaths::GetLandObstacleForm(int fakeLandIndex) {
    return ByIndex(configs.fakeTileForms, fakeLandIndex);
}

GameplayConfigs::ObjectObstacleForm LevelMaths::GetThornForm(int thornIndex) {
    return ByIndex(configs.thornForms, thornIndex);
}

GameplayConfigs::ObjectObstacleForm LevelMaths::GetHammerForm(int hammerIndex) {
    return ByIndex(configs.hammerForms, hammerIndex);
}

// Avoids the copy but returns null for an empty table. The pointer leads into configs and must not
// be kept across a reload; the same holds for the thorn and hammer versions below.
const GameplayConfigs::LandObstacleForm* LevelMaths::LandObstacleFormAt(int fakeLandIndex) {
    return FormAt(configs.fakeTileForms, fakeLandIndex);
}

const GameplayConfigs::ObjectObstacleForm* LevelMaths::ThornFormAt(int thornIndex) {
    return FormAt(configs.thornForms, thornIndex);
}

const GameplayConfigs::ObjectObstacleForm* LevelMaths::HammerFormAt(int hammerIndex) {
    return FormAt(configs.hammerForms, hammerIndex);
}

// An unknown combination is logged under its joined name and returned as None, so callers must be
// ready for that value.
TileType LevelMaths::JoinTileTypeData(std::string_view shape, std::string_view appear, std::string_view action,
                                      std::string_view hide) {
    const TileType type = FindTileType(shape, appear, action, hide);
    if (type == TileType::None) {
        std::string name;
        name.append(shape).append("_").append(appear).append("_").append(action).append("_").append(hide);
        engine::Log::Error("LevelManager", "Parse TileType Failed: " + name);
    }
    return type;
}

// The answer depends on the death count and the settings alone; the index plays no part.
bool LevelMaths::RemoveObstacle(int /*index*/) {
    GameConfig& config = Config();
    return config.removeObstacle() == 1 && GameCoreManager::playerDeathIndexCount >= config.removeObstacleStep();
}

// Distance is measured in a straight line from the start that SetupBonusRoadDatas stored. With
// feverDistance 100, perfectPercent 0.8 and feverPassBonus 5, isDone becomes true at 85.
float LevelMaths::GetBonusRoadSpeed(const glm::vec3& pos, bool& isDone) {
    const glm::vec3 start = workingMap ? workingMap->bonusStartPosition : glm::vec3(0.0f);
    const float d = glm::distance(pos, start);
    isDone = d >= configs.feverDistance * perfectPercent + configs.feverPassBonus;
    const float progress = configs.feverDistance != 0.0f ? d / configs.feverDistance : 0.0f;
    // Without a speed curve the bonus road runs at its base speed: a factor of
    // zero would leave the ball standing on it for good.
    const float factor = configs.feverScaleSpeed.empty() ? 1.0f : configs.feverScaleSpeed.Evaluate(progress);
    // A curve value of zero or less also falls back to the base speed, so the ball keeps moving.
    return factor > 0.0f ? factor * configs.feverSpeed : configs.feverSpeed;
}

// The index is a position in roadDatas, not a segment's own index field, and the map keeps
// ownership of the result.
RoadSegmentData* LevelMaths::GetSegmentData(int index) {
    if (!workingMap || index < 0 || index >= static_cast<int>(workingMap->roadDatas.size())) return nullptr;
    return workingMap->roadDatas[static_cast<std::size_t>(index)].get();
}

bool LevelMaths::TileMoveContaint(int comboType) {
    const auto& list = configs.MovingTileApply;
    return std::find(list.begin(), list.end(), comboType) != list.end();
}

// Types come in groups of four, and each maps to the second of its group: 0 to 3 give 1, 6 gives
// 5, and 24 to 27 give 25.
int LevelMaths::ToComboType(int type) {
    if (type < 0 || type > 27) return -1;
    return (type / 4) * 4 + 1;
}

// Takes the values ToComboType produces and moves up one group; 25 is the top and stays put. Other
// input, including its -1, gives -1.
int LevelMaths::PowerComboNoteType(int type) {
    switch (type) {
        case 1: return 5;
        case 5: return 9;
        case 9: return 13;
        case 13: return 17;
        case 17: return 21;
        case 21: return 25;
        case 25: return 25;
        default: return -1;
    }
}

// Under the default rounding mode, ties go to the even number, so 2.5 gives 2 and 3.5 gives 4,
// unlike std::round. The value must fit in an int.
int LevelMaths::RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
