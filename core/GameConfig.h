#pragma once
#include "core/AdsConfig.h"
#include "core/GameMode.h"
#include "core/RebornType.h"
#include "core/ShowGameLevelMode.h"
#include "services/AnalyticsValue.h"

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

// Every tunable setting of the game. Getters with a repair rule fix an
// out-of-range stored value in place, so the repaired value is what the next
// save keeps; setters store their value unchanged.
class GameConfig : public AdsConfig {
public:
    enum class RemoteKind { Text, Whole, Fraction };
    struct RemoteKey {
        std::string_view key;
        RemoteKind kind;
    };
    // How the remote values are read; a key the service lacks reads as
    // "" or MissingNumber.
    struct RemoteReaders {
        std::function<std::string(const std::string&)> text;
        std::function<int(const std::string&)> whole;
        std::function<float(const std::string&)> fraction;
    };
    static constexpr int MissingNumber = -9999;

    std::string remoteData;
    std::string gameStageUrl;
    std::string gameStageData;
    std::int32_t gamePlayAtFirstTime = 1;
    std::int32_t suggestUpdateVersion = 0;
    std::int32_t showPauseInGame = 0;
    std::int32_t showScaleOnReward = 0;
    std::int32_t gameVisualVibration = 0;
    float rebornOnlyProcess = 0.1f;
    // How a continued run resumes.
    RebornType rebornType = RebornType::Continue;

    GameMode gameFlow() const { return _gameFlow; }
    void SetGameFlow(GameMode value) { _gameFlow = value; }
    ShowGameLevelMode gameShowLevelMode() const { return _gameShowLevelMode; }
    void SetGameShowLevelMode(ShowGameLevelMode value) { _gameShowLevelMode = value; }
    std::int32_t gameVibrate() const { return _gameVibrate; }
    void SetGameVibrate(std::int32_t value) { _gameVibrate = value; }

    float gameDifficult();
    void SetGameDifficult(float value) { _gameDifficult = value; }
    float gameDifficultMax();
    void SetGameDifficultMax(float value) { _gameDifficultMax = value; }
    float gameSpeedMin();
    void SetGameSpeedMin(float value) { _gameSpeedMin = value; }
    float gameSpeedMax();
    void SetGameSpeedMax(float value) { _gameSpeedMax = value; }
    float gameTileMoveIn();
    void SetGameTileMoveIn(float value) { _gameTileMoveIn = value; }
    float gameShowTutorialControl();
    void SetGameShowTutorialControl(float value) { _gameShowTutorialControl = value; }
    float gameShowTutorialOnLoading();
    void SetGameShowTutorialOnLoading(float value) { _gameShowTutorialOnLoading = value; }
    std::int32_t gameShowProcessReward();
    void SetGameShowProcessReward(std::int32_t value) { _gameShowProcessReward = value; }
    std::int32_t winStreakMode();
    void SetWinStreakMode(std::int32_t value) { _winStreakMode = value; }
    std::int32_t playStart();
    void SetPlayStart(std::int32_t value) { _playStart = value; }
    std::int32_t removeObstacle();
    void SetRemoveObstacle(std::int32_t value) { _removeObstacle = value; }
    std::int32_t removeObstacleStep();
    void SetRemoveObstacleStep(std::int32_t value) { _removeObstacleStep = value; }
    std::int32_t liveAtStart();
    void SetLiveAtStart(std::int32_t value) { _liveAtStart = value; }
    std::int32_t liveAtReborn();
    void SetLiveAtReborn(std::int32_t value) { _liveAtReborn = value; }
    std::int32_t rebornCountDown();
    void SetRebornCountDown(std::int32_t value) { _rebornCountDown = value; }
    std::int32_t rebornCountMax();
    void SetRebornCountMax(std::int32_t value) { _rebornCountMax = value; }
    std::int32_t rebornFree();
    void SetRebornFree(std::int32_t value) { _rebornFree = value; }
    std::int32_t rebornAutoHide();
    void SetRebornAutoHide(std::int32_t value) { _rebornAutoHide = value; }
    std::int32_t rebornNoThanks();
    void SetRebornNoThanks(std::int32_t value) { _rebornNoThanks = value; }

    // The remote keys in the order they are registered as defaults. The A/B
    // group key "abTesting" belongs to the user record and is not among them.
    static std::span<const RemoteKey> RemoteKeys();
    // Every remote key with its current value (repaired where a repair exists).
    std::map<std::string, AnalyticsValue> RemoteDefaults();
    // Writes each fetched value that lies in its key's range into its stored
    // field. A value outside the range is logged and leaves the setting as it
    // was, as does one that came back as the missing marker.
    void ApplyRemote(const RemoteReaders& readers);
    // The same through the app services' remote configuration.
    void ApplyRemote();

private:
    // The save reads and writes the stored fields as they are, unrepaired.
    friend class SaveSerializer;

    GameMode _gameFlow = GameMode::StageList;
    ShowGameLevelMode _gameShowLevelMode = ShowGameLevelMode::None;
    float _gameDifficult = 1.0f;
    float _gameDifficultMax = 1.75f;
    float _gameSpeedMin = 8.0f;
    float _gameSpeedMax = 12.0f;
    std::int32_t _gameVibrate = -1;
    float _gameTileMoveIn = 0.0f;
    float _gameShowTutorialControl = 0.05f;
    float _gameShowTutorialOnLoading = 1.0f;
    std::int32_t _gameShowProcessReward = 1;
    std::int32_t _winStreakMode = 1;
    std::int32_t _playStart = 100;
    std::int32_t _removeObstacle = 1;
    std::int32_t _removeObstacleStep = 2;
    std::int32_t _liveAtStart = 3;
    std::int32_t _liveAtReborn = 1;
    std::int32_t _rebornCountDown = 5;
    std::int32_t _rebornCountMax = 3;
    std::int32_t _rebornFree = 1;
    std::int32_t _rebornAutoHide = 1;
    std::int32_t _rebornNoThanks = 1;
};
