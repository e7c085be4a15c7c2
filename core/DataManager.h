#pragma once
#include "core/BallDatas.h"
#include "core/ConfigData.h"
#include "core/GameData.h"
#include "core/StageDatas.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/StaticInstance.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class UIManager;

// Owns the save record from load to quit and the live song and ball
// catalogues; loads and merges them one step per frame (DOLoad) and writes
// the save file. Create it before GameStateManager: on going to the
// background its save must see isBusy as the ad facade left it.
class DataManager : public engine::Component, public engine::StaticInstance<DataManager> {
public:
    using LoadedDelegate = engine::Event<GameData&>;
    // One analysed stage difficulty, for the developer reorder.
    struct MidiLevelData {
        std::string id;
        std::int32_t level = 0;
        double totalPoint = 0.0;
    };

    static constexpr std::string_view SaveName = "GameData";
    // Whole seconds after the last save from which a start counts a new session.
    static constexpr long long NewSessionSeconds = 900;

    // Settings. When none is assigned, the built-in song catalogue is read
    // from the packaged catalogue asset (or "stage_list.csv" without one)
    // and the ball catalogue is a default ball.
    engine::Handle<UIManager> uiManager;
    std::shared_ptr<ConfigData> configData = std::make_shared<ConfigData>();
    std::shared_ptr<::StageDatas> stageDatas;
    std::shared_ptr<::BallDatas> ballDatas;
    // The load is always started by the start-up sequence.
    bool loadOnStart = true;
    bool saveOnPause = true;
    bool saveOnQuit = true;

    static LoadedDelegate OnLoaded;
    // True on the first start of a profile.
    static inline bool IsFirstTime = false;
    // The build the save last ran on, before this start stamps its own; 0 without a save.
    static inline std::int32_t LoadedVersion = 0;
    static inline std::shared_ptr<Velora::Data::StageData> NextStage;

    static GameData* gameData() { return data.get(); }
    static void SetGameData(std::unique_ptr<GameData> value) { data = std::move(value); }
    // True once DOLoad has raised OnLoaded; saving waits for it.
    static bool IsLoaded() { return loaded; }

    // Null before a record exists; the setter needs a record.
    static ::GameConfig* GameConfig();
    static void SetGameConfig(std::shared_ptr<::GameConfig> value);
    // Always there: a default record is made when none exists yet.
    static ::UserData& UserData();
    static void SetUserData(std::unique_ptr<::UserData> value);
    static std::shared_ptr<Velora::Data::StageData> CurrentStage();
    static std::shared_ptr<Velora::Data::BallData> CurrentBall();
    static const std::shared_ptr<::StageDatas>& StageDatas() { return liveStages; }
    static void SetStageDatas(std::shared_ptr<::StageDatas> value) { liveStages = std::move(value); }
    static const std::shared_ptr<::BallDatas>& BallDatas() { return liveBalls; }
    static void SetBallDatas(std::shared_ptr<::BallDatas> value) { liveBalls = std::move(value); }
    // The distinct entries of the live ball catalogue, rebuilt at every load.
    static std::vector<std::shared_ptr<Velora::Data::ItemData>>& ItemDatas() { return itemDatas; }

    // First-run test mode: the preference "isTestFTUE" is 1; saving is off.
    static bool IsTestFTUE();
    static void SetIsTestFTUE(bool value);

    // Loads the save and merges it with the catalogues, one step per frame:
    // seven frames with a save, four without. Raises OnLoaded at its end.
    static engine::Routine DOLoad();
    // Writes the record; nothing before DOLoad has finished or in test mode.
    static void Save(bool saveCloud = false);
    // Why the last save was not written; empty after one that was.
    static const std::string& lastSaveError() { return saveError; }
    // Deletes the save file (and its backup) and every preference.
    static void ResetData();
    // A new default profile that keeps the configuration; catalogues reset.
    static void ResetUserData(bool save);
    // There is no cloud service: both answer -1 at once.
    static void SaveCloud(const GameData& record, const std::function<void(int)>& onDone);
    static void LoadCloud(const std::function<void(int, std::unique_ptr<GameData>)>& onDone);
    // The cloud copy wins only when it has more play time.
    static void CloudData_OnLoaded(GameData& cloudData);

    // Developer build preparation on the built-in assets.
    void ResetAndUpdateData();
    // Developer reorder of the built-in stages by analysed difficulty.
    void ReoderStageByMidiLevel(const std::vector<MidiLevelData>* midiLevelDatas);

    // The built-in catalogues, read once when not assigned.
    std::shared_ptr<::StageDatas> BuiltInStages();
    std::shared_ptr<::BallDatas> BuiltInBalls();

    static void ResetStatics();

protected:
    void OnCreated() override;
    void OnAppPause(bool paused) override;
    void OnAppQuit() override;

private:
    // Step 7 of the load: the saved profile with its session, stars, wallet and versions.
    static void TakeSavedUser(GameData& working, std::unique_ptr<::UserData> user);

    static std::unique_ptr<GameData> data;
    static std::shared_ptr<::StageDatas> liveStages;
    static std::shared_ptr<::BallDatas> liveBalls;
    static std::vector<std::shared_ptr<Velora::Data::ItemData>> itemDatas;
    static inline bool loaded = false;
    // This start runs the first-run test; its preference is already cleared.
    static inline bool testFTUERun = false;
    static inline std::string saveError;
};
