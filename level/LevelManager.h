#pragma once
#include "content/NoteData.h"
#include "core/BaseSingleton.h"
#include "core/GameState.h"
#include "level/LevelMap.h"
#include "platform/engine/Event.h"
#include "platform/engine/Routine.h"
#include "platform/engine/RoutineHandle.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velora::Data {
struct StageData;
}

// The running level: keeps the stage's root map, builds a working map for
// each run, keeps the song clock and feeds the road every frame.
class LevelManager : public BaseSingleton<LevelManager> {
public:
    using LevelResult = std::function<void(LevelMap*, const std::string&)>;
    // The level-file service: (map, message) for a stage.
    using LevelLoader =
        std::function<std::pair<std::unique_ptr<LevelMap>, std::string>(const Velora::Data::StageData&, bool useDataResource, bool save)>;
    // The song player: start at a time, answer once whether it is heard.
    using MusicStart = std::function<void(std::function<void(bool)>, float)>;
    // The song position when the music plays.
    using MusicReading = std::function<bool(float&)>;

    // Scene values.
    bool autoMidi = false;
    bool useDataResource = true;
    float roadShowLength = 30.0f;
    float roadStart = -2.0f;

    // The run.
    float startTime = 0.0f;
    float updateTime = 0.0f;
    float musicTime = 0.0f;
    float timeOut = 1.0f;
    bool beginUpdateTimeOut = false;
    int lastLiveIndex = 0;
    int hitCount = 0;
    int lastIndex = 0;
    std::vector<bool> noteHitResults;
    bool hasNoteHitResults = false;

    std::unique_ptr<LevelMap> rootlevelMap;
    std::unique_ptr<LevelMap> levelMap;

    static inline int ballState = 1;
    static inline engine::Event<const NoteData&> OnMidiUpdate;
    static inline engine::Event<float, float> OnSongTimeUpdate;
    static inline engine::Event<const std::vector<float>&, const std::vector<int>&> OnProcessStarsChanged;

    // Seams to the services this component drives; tests replace them.
    static inline LevelLoader levelLoader;
    static inline MusicStart musicStart;
    static inline MusicReading musicReading;
    // The ball's rendered height; without a ball no segment counts as lived on.
    static inline std::function<float()> ballRenderY;

    static void InitLevel(float startTime);
    static void StartLevel();
    static void CleanLevel();

    static float GetRealtime();
    float GetRealTime() const { return updateTime; }
    // The working map of the current run.
    static ::LevelMap* GetLevelMap() { return Instance() ? Instance()->levelMap.get() : nullptr; }
    static float levelTimeEnd();
    static float speed();

    engine::Routine LoadLevelPattern(const Velora::Data::StageData& stageData, LevelResult result);
    std::string LevelDataValidate(const ::LevelMap* map, const NoteList* noteDatas) const;
    float GetProcess(float time) const;
    void StartMidiThread(float syncStartTime);
    void StoptMidiThread();
    void CheckLastSegmentLive(int index);
    bool IsInitRunning() const { return routineInit.IsRunning(); }

    // Calls seen so far, for tests of the core manager.
    static inline int initCount = 0;
    static inline int startCount = 0;
    static inline int cleanCount = 0;
    static inline float lastInitTime = 0.0f;

    static void ResetStatics();

protected:
    void OnInstanceCreated() override;
    void OnFrame() override;

private:
    void HandleStateChanged(GameState current);
    void Clean();
    void Start();
    void OnMusicStarted(bool isPlay);
    engine::Routine IEInitLevel(float requestedTime);
    engine::Routine SetupLevelData(float requestedTime);
    engine::Routine IEMidiSyncThread(std::size_t k);
    void SetupStars(float requestedTime);
    float RemathStartTime();
    // Step 9 of the set-up; answers the wait before Ready or throws.
    float PlaceRun();
    void RemoveCollectedStar();
    static void ReadMusic(float& reading);
    engine::Routine CreateRoad();
    void FeedRoad();
    std::vector<std::unique_ptr<TileData>> rootStarCopies;

    engine::RoutineHandle routineInit;
    engine::RoutineHandle routineMidi;
};
