#pragma once
#include "content/NoteData.h"
#include "core/BaseSingleton.h"
#include "core/GameState.h"
#include "devtools/EditorModeType.h"
#include "level/LevelMap.h"
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/RoutineHandle.h"

#include <glm/vec3.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Velora::Data {
struct StageData;
}
class NoteComponent;
class UISlider;
class PlayerController;
struct NoteComboData;

// The running level: keeps the stage's root map, builds a working map for
// each run, keeps the song clock, feeds the road and the ball every frame,
// scores the hits and ends each run in a game over or a completion.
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
    // The song position the player hears now, none while no music is heard.
    using MusicHeard = std::function<std::optional<double>()>;
    // Stops the song over a fade time.
    using MusicStop = std::function<void(float)>;

    // Scene values.
    bool autoMidi = false;
    bool useDataResource = true;
    float roadShowLength = 30.0f;
    float roadStart = -2.0f;
    // Stars from progress: 3 on completion, a third of the level each on game over.
    bool levelStarByProcess = false;

    // Developer controls; each is optional.
    engine::Handle<UISlider> previewProcess;
    // Text of the segment-index input, absent without one.
    std::optional<std::string> goIndexInputField;
    int indexToGo = 0;
    EditorModeType editorMode = EditorModeType::None;

    // The run.
    float startTime = 0.0f;
    float updateTime = 0.0f;
    float musicTime = 0.0f;
    float timeOut = 1.0f;
    bool beginUpdateTimeOut = false;
    int lastLiveIndex = 0;
    // Share of perfectly hit segments over the whole level.
    float realPerfect = 0.0f;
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
    static inline MusicHeard musicHeard;
    static inline MusicStop musicStop;
    // The ball's rendered height when no ball is in the scene; without either
    // no segment counts as lived on.
    static inline std::function<float()> ballRenderY;

    static void InitLevel(float startTime);
    static void StartLevel();
    static void CleanLevel();
    // Called by the ball: a death at segment index (0 for a fall), the end of
    // the bonus road, and a star taken on the road.
    static void GameOver(int index);
    static void GameComplete();
    static int GetStartIndex(float attime);
    static void SetCollectedStarIndex(int index);

    // Scores one note contact; the segment is read from the note's tile.
    void PlayerController_OnPlayerHitSuccess(int segmentIndex, NoteComponent& note, bool isPerfect);
    // Bonus-road scale 0.5..1; realPerfect gets the perfect share of the level.
    float GetPerfectPercent(float& realPerfect) const;

    // Developer controls: editing modes, level preview and segment jump.
    void EditorModeChanged(EditorModeType type);
    void SetNormalMode();
    void SetPreviewMode();
    void SetEditorMode();
    void PreviewProcessing(float t);
    void Goto(float t);
    // Where Goto places the ball (between the bone tiles around t); also
    // points the index controls at the segment before t.
    std::optional<glm::vec3> PreviewPositionAt(float t);
    void PlayIndex();
    void Reload();
    void Restart();
    void Pause();
    // Change listener of the index input: parse, clamp, write back.
    void OnGoIndexChanged(const std::string& text);

    // Note analysis for level design; both only write log lines.
    void AnalyticNote();
    engine::Routine IEAnalyticAllStage();
    engine::Routine IEAnalyticNote();
    // Shortest note gap and the fast combos met from other speeds; empty
    // when a speed class cannot be reduced (the failure is logged).
    static std::string AnalyseNotes(const NoteList& notes, const std::vector<NoteComboData>& combos);
    engine::Routine IERestart();

    static float GetRealtime();
    float GetRealTime() const { return updateTime; }
    // The working map of the current run.
    static ::LevelMap* GetLevelMap() { return Instance() ? Instance()->levelMap.get() : nullptr; }
    static float levelTimeEnd();
    static float speed();

    // Loads, checks and keeps the stage's root map; answers once.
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
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    // One answer of the level-file service.
    struct LoadedMap {
        bool answered = false;
        std::unique_ptr<::LevelMap> map;
        std::string message;
    };
    engine::Routine LoadRootMap(const Velora::Data::StageData& stageData, bool fromResource, bool save,
                                std::shared_ptr<LoadedMap> answer);
    void HandleStateChanged(GameState current);
    void Clean();
    void Start();
    void OnMusicStarted(bool isPlay);
    engine::Routine IEInitLevel(float requestedTime);
    engine::Routine SetupLevelData(float requestedTime);
    engine::Routine IEMidiSyncThread(std::size_t k);
    void SetupStars(float requestedTime);
    float RemathStartTime();
    // Places the ball and raises the first events; answers the wait before
    // Ready or throws.
    float PlaceRun();
    void RemoveCollectedStar();
    void ResetLevel();
    void StartBonusRoad(const NoteComponent& note);
    void OnLastSegmentHit();
    engine::Routine IEGameOverMotion();
    engine::Routine IEGameComplete();
    void StartGameOver();
    float RebornTime();
    void StopMusic(float fadeTime);
    void StopEndWait();
    void ClampIndexToGo(int upper);
    void ReloadIfRunning();
    void PlaceBall(const glm::vec3& position);
    void PrepareBall();
    static std::optional<float> BallRenderY();
    static PlayerController* Player();
    static void ReadMusic(float& reading);
    // The same from the music's position read once for the frame.
    static void ReadMusic(float& reading, std::optional<double> playing);
    // Where the playing music is, none while it does not play.
    static std::optional<double> PlayingMusicTime();
    // The song time the clock is held to: what is heard, less the player's
    // latency setting. A faked reading without a faked hearing has none.
    static std::optional<double> HeardSongTime();
    static std::optional<double> HeardSongTime(std::optional<double> playing);
    // The same as a flag and a value, which the frame's clock reads without
    // carrying the optional about.
    static bool HeardAt(std::optional<double> playing, double& heard);
    void AdvanceClock(float frameTime, std::optional<double> playing);
    void LogClock(double heard);
    void WriteClockLog(double heard);
    engine::Routine CreateRoad();
    void FeedRoad();
    // Apart, so that a frame with nobody listening saves no registers for it.
    [[gnu::noinline]] void TellSongTime();
    std::vector<std::unique_ptr<TileData>> rootStarCopies;

    // The clock has taken the music's position once this run.
    bool clockHeld = false;
    // Song time of the next line of the clock's log.
    float nextClockLog = 0.0f;

    engine::RoutineHandle routineInit;
    engine::RoutineHandle routineMidi;
    // The wait between a run's end and its end state.
    engine::RoutineHandle routineEnd;
    // The slider that already hears the preview.
    engine::Handle<UISlider> previewListened;
};
