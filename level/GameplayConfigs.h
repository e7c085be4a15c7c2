#pragma once
#include "core/LevelMode.h"
#include "level/NoteObjectType.h"
#include "level/TileActionType.h"
#include "level/TileType.h"
#include "level/TuningCurve.h"

#include <glm/vec3.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Every number that shapes a level. Constructor values are the defaults;
// curves and tables come from the tuning file (resources/tuning/gameplay.json).
class GameplayConfigs {
public:
    // The cell of a land that an obstacle form addresses.
    enum class ObstaclePosition : int {
        Left = 0, Mid = 1, Right = 2, TopLeft = 3, TopMid = 4, TopRight = 5,
        BotLeft = 6, BotMid = 7, BotRight = 8, None = 9,
    };

    struct TileObstacle {
        ObstaclePosition position = ObstaclePosition::None;
        std::string type;  // action part given to the tile: "DS", "DD", "M1"
        static TileObstacle Default() { return {}; }
    };
    struct ObjectObstacle {
        ObstaclePosition position = ObstaclePosition::None;
        NoteObjectType type = NoElement;
        static ObjectObstacle Default() { return {}; }
    };
    struct LandObstacleForm {
        std::vector<TileObstacle> obstacles;
        static LandObstacleForm Default() { return {}; }
    };
    struct ObjectObstacleForm {
        std::vector<ObjectObstacle> obstacles;
        static ObjectObstacleForm Default() { return {}; }
    };
    struct LandProperties {
        float process = 0.0f;
        int tileRange = 0;
        TileType tileShape = TileType::None;
        TileActionType tileAction = TileActionType::None;
        std::string shape = "Tile";
        int tileSize = 1;
        int landCount = 1;
        LandObstacleForm landObstacles;
        ObjectObstacleForm objectObstacles;
        static LandProperties Default() { return {}; }
    };

    float gravity = 20.0f;
    float jumpHeight = 1.0f;
    float jumpHeightMax = 0.5f;
    float jumpHeightMin = 2.5f;
    float extraJumpHeightDistance = 1.0f;
    float feverSpeed = 20.0f;
    glm::vec3 endFlatOffset{0.0f, 10.0f, 15.0f};
    glm::vec3 feverDirection{0.0f, 0.0f, 1.0f};
    float feverStartOffsetZ = 10.0f;
    float feverDistance = 40.0f;
    float feverPassBonus = 5.0f;
    TuningCurve feverScaleSpeed;
    TuningCurve feverDiamondSizeForm;
    TuningCurve diamondSizeForm;
    int comboToJump = 2;
    float breakCombo = 1.5f;
    float yLevel = 0.75f;
    float yLevelMaxRatio = 0.8f;
    float yLevelMin = 1.5f;
    float columnNoteSpace = 1.0f;
    float _minNoteSpaceWithMinDeltaTime = 2.0f;
    float perfectRange = 0.5f;
    float roadPieceScale = 0.25f;
    float scaleFillRate = 0.1f;
    float leftTileRate = 0.25f;
    float rightTileRate = 0.25f;
    float rebornBackTime = 5.0f;
    TuningCurve tileSpaceCurve;
    float noteRangeByTime = 0.12f;
    TuningCurve obstacleDistanceCurve;
    float minDistObstacle = 3.0f;
    float minDistanceToDown = 3.0f;
    std::vector<LandProperties> landProperties;
    std::vector<LandObstacleForm> fakeTileForms;
    std::vector<ObjectObstacleForm> thornForms;
    std::vector<ObjectObstacleForm> hammerForms;
    std::vector<int> MovingTileApply;  // speed-class values
    float tileLengthRound = 0.9f;
    // How soon a person can move the ball out of an obstacle's way: a stroke
    // of the finger, then the ball easing after it with its follow time
    // constant until it is within marginLanes of its new lane's centre (an
    // obstacle kills within half a lane of its line). The layout of the modes
    // listed never asks a dodge sooner; no mode is listed by default.
    struct DodgeTiming {
        std::vector<LevelMode> modes;
        float strokeSeconds = 0.14f;
        float followSeconds = 0.2f;
        float marginLanes = 0.3f;
        // The shortest time between two notes for a dodge across `lanes`
        // lanes: the ease is exponential, so each further lane costs less.
        float SecondsFor(int lanes) const;
        bool HoldsIn(LevelMode mode) const;
    };
    DodgeTiming fairDodge;
    // Environment effect names by id; the level file names its effect, and
    // NoEffectName (never an effect's own) names none.
    std::vector<std::string> enviFxNames;
    static constexpr std::string_view NoEffectName = "Default";

    float minNoteSpaceWithMinDeltaTime() const { return _minNoteSpaceWithMinDeltaTime; }

    // Reads the tuning text over the constructor defaults and checks it; on
    // failure `error` names the field and nothing is answered.
    static std::optional<GameplayConfigs> FromJson(std::string_view text, std::string& error);
    static std::optional<GameplayConfigs> FromFile(const std::string& path, std::string& error);
    static constexpr std::size_t MaxTuningBytes = std::size_t{1} << 20;
    // Empty when the tables fit the builder's expectations.
    std::string Validate() const;

    // NoEffectName for an id without a name.
    std::string GetNameFXByID(int id) const;
    // Trimmed, any letter case; -1 for NoEffectName and when no effect has that name.
    int GetFxIDByName(std::string_view name) const;

    static std::optional<ObstaclePosition> ParseObstaclePosition(std::string_view name);
};
