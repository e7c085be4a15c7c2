#pragma once
#include "level/GameplayConfigs.h"
#include "level/TileType.h"

#include <glm/vec3.hpp>

#include <string>
#include <string_view>

class GameConfig;
class LevelMap;
class RoadSegmentData;

// The level maths and the running level's shared values that the builders,
// the road and the ball read: the tuning, the working map and its speed.
// The running level sets the working map and the configuration.
class LevelMaths {
public:
    static inline const glm::vec3 startPosition{0.0f, 0.0f, 10.0f};
    static constexpr float columnCount = 5.0f;

    // The tuning in force (constructor defaults until loaded).
    static GameplayConfigs configs;
    // Not owned; the map the level maths read.
    static LevelMap* workingMap;
    // Not owned; null reads the save's configuration, or defaults before one exists.
    static GameConfig* gameConfig;
    static float perfectPercent;
    static bool removeMaxSpeed;
    static bool rebornAtCheckPoint;
    static bool BlockControll;

    // Reads the tuning file; on failure logs the error and keeps the defaults.
    // Why the last tuning file read was refused; empty when it loaded (or
    // none was read yet). A refused tuning keeps the code defaults, which
    // make no real level, so no stage loads while this is set.
    static std::string configsError;

    static bool LoadConfigs(const std::string& path);
    // The first tuning value outside what makes a playable level, as
    // "name: value is outside low to high"; "" when every one is inside.
    static std::string TuningOutOfRange(const GameplayConfigs& tuning);
    // "tuning/gameplay.json" in the game's resources folder.
    static std::string DefaultConfigsPath();
    static GameConfig& Config();
    static void ResetStatics();

    // The working map's speed, 0 without one.
    static float speed();

    static glm::vec3 GetPositionAttime(float atTime);
    static float GetAttimeByPositionZ(float posZ);
    // The same for a speed the caller holds: loops over pieces ask it per piece.
    static float AttimeAtZ(float posZ, float speed) {
        return speed != 0.0f ? (posZ - startPosition.z) / speed : 0.0f;
    }
    // Inline: asked for every laid tile.
    static float GetLocalPositionX(float x) {
        const float space = configs.columnNoteSpace;
        return space * x - (columnCount - 1.0f) * space * 0.5f;
    }
    static glm::vec3 GetLocalPosition(const glm::vec3& spawnPosition);
    static float CalculateHeight(float distance, float heightRatio, float heightMax, float heightMin);
    static float CalculateHeight(const glm::vec3& pos1, const glm::vec3& pos2, float heightRatio, float heightMax,
                                 float heightMin);
    static float CalculateTileHeight(float length);
    static float CalculateJumpHeight(const glm::vec3& pos1, const glm::vec3& pos2);
    static int GetNoteRange(float deltaTime, float attime);
    static float GetMinDistaceToHasObstacle(float p, float levelDifficult);
    // winStart: the player's win-streak points.
    static float GetLevelDifficult(GameConfig& config, int winStart);
    // With the configuration in force and the player's profile.
    static float GetLevelDifficult();
    static GameplayConfigs::LandProperties GetLandPropertiesByProcess(float process);
    // The same land in place, for callers that copy it into a land they keep.
    static const GameplayConfigs::LandProperties& LandPropertiesAt(float process);
    static GameplayConfigs::LandObstacleForm GetLandObstacleForm(int fakeLandIndex);
    static GameplayConfigs::ObjectObstacleForm GetThornForm(int thornIndex);
    static GameplayConfigs::ObjectObstacleForm GetHammerForm(int hammerIndex);
    // The same forms in place; none for an empty table.
    static const GameplayConfigs::LandObstacleForm* LandObstacleFormAt(int fakeLandIndex);
    static const GameplayConfigs::ObjectObstacleForm* ThornFormAt(int thornIndex);
    static const GameplayConfigs::ObjectObstacleForm* HammerFormAt(int hammerIndex);
    static TileType JoinTileTypeData(std::string_view shape, std::string_view appear, std::string_view action,
                                     std::string_view hide);
    static bool RemoveObstacle(int index);
    static float GetBonusRoadSpeed(const glm::vec3& pos, bool& isDone);
    static RoadSegmentData* GetSegmentData(int index);
    static bool TileMoveContaint(int comboType);
    static int ToComboType(int type);
    static int PowerComboNoteType(int type);
    static int GetMoveColumnIndex(int movingCollumnIndex) { return movingCollumnIndex == 4 ? 0 : 4; }

    // lo wins when the bounds cross (std::clamp leaves that undefined).
    static float Clamp(float v, float lo, float hi) { return (v < lo || lo > hi) ? lo : (v > hi ? hi : v); }
    static int Clamp(int v, int lo, int hi) { return (v < lo || lo > hi) ? lo : (v > hi ? hi : v); }
    // Halves go to the even neighbour.
    static int RoundToInt(float v);
};
