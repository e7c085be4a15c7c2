#include "level/LevelManager.h"

#include "content/MidiHelper.h"
#include "content/MusicManager.h"
#include "content/SoundFxManager.h"
#include "content/SoundFxRoad.h"
#include "core/ActionQueueManager.h"
#include "core/GameConfig.h"
#include "core/GameStateManager.h"
#include "core/GameStatistics.h"
#include "core/StageData.h"
#include "core/TrackData.h"
#include "devtools/DebugMode.h"
#include "devtools/EditorMode.h"
#include "gameplay/NoteComponent.h"
#include "gameplay/PlayerController.h"
#include "gameplay/PlayerMoveController.h"
#include "gameplay/EnvironmentController.h"
#include "gameplay/PoolManager.h"
#include "gameplay/RoadController.h"
#include "level/LevelGenerate.h"
#include "level/LevelGenerateExtention.h"
#include "level/LevelMaths.h"
#include "level/SongClock.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/Time.h"

#include <algorithm>
#include <exception>
#include <sstream>
#include <stdexcept>

namespace {
const engine::StaticReset::Entry resetStatics{&LevelManager::ResetStatics};

constexpr std::string_view Tag = "LevelManager";
constexpr float StartTimeOut = 1.0f;
constexpr float MusicFadeTime = 0.5f;
constexpr float MaxReadyWait = 1.5f;
constexpr float ReadyWaitShare = 0.75f;
constexpr float EndWait = 1.9f;
// Song seconds between two lines of the clock's log.
constexpr float ClockLogEvery = 0.5f;
// Pooled copies made per set-up frame: some copies are whole trees of
// objects, and a batch stays well under a millisecond.
constexpr int PoolCopiesPerFrame = 64;

std::string NumberText(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// The rest of the run reads its tuning through the level maths.
void ReportError(const std::string& message) {
    DebugMode::LogError(message);
    engine::Log::Error(Tag, message);
}
}  // namespace

void LevelManager::ResetStatics() {
    initCount = 0;
    startCount = 0;
    cleanCount = 0;
    lastInitTime = 0.0f;
    ballState = 1;
    OnMidiUpdate.Clear();
    OnSongTimeUpdate.Clear();
    OnProcessStarsChanged.Clear();
    levelLoader = nullptr;
    musicStart = nullptr;
    musicReading = nullptr;
    musicHeard = nullptr;
    musicStop = nullptr;
    ballRenderY = nullptr;
}

void LevelManager::OnInstanceCreated() {
    PlayerController::OnPlayerHitSuccess.Add(*this, [this](int segmentIndex, NoteComponent& note, bool isPerfect) {
        PlayerController_OnPlayerHitSuccess(segmentIndex, note, isPerfect);
    });
    GameStateManager::Listen(StatePhase::Level, *this, [this](GameState current, GameState) { HandleStateChanged(current); });
    EditorMode::EditorModeChanged.Add(*this, [this](EditorModeType type) { EditorModeChanged(type); });
}

PlayerController* LevelManager::Player() { return PlayerController::Current(); }

void LevelManager::HandleStateChanged(GameState current) {
    PlayerController* player = Player();
    switch (current) {
        case GameState::Idle:
            if (player != nullptr) player->SetState(ObjectState::Idle);
            ActionQueueManager::Stop();
            break;
        case GameState::LoadGame:
            if (player != nullptr) player->SetState(ObjectState::Idle);
            ActionQueueManager::Stop();
            if (RoadController* road = RoadController::Instance()) road->GCRoads();
            break;
        case GameState::Restart:
            // The last run's song, playing or paused, would otherwise carry
            // the new run's clock to where it was before its own start.
            StopMusic(0.0f);  // at once
            break;
        case GameState::Init:
        case GameState::Play: ActionQueueManager::Resume(); break;
        case GameState::Pause: ActionQueueManager::Pause(); break;
        default: break;
    }
}

float LevelManager::GetRealtime() { return Instance() ? Instance()->updateTime : 0.0f; }

float LevelManager::levelTimeEnd() {
    const ::LevelMap* map = GetLevelMap();
    return map ? map->levelTimeEnd() : 0.0f;
}

float LevelManager::speed() {
    const ::LevelMap* map = GetLevelMap();
    return map ? map->speed : 0.0f;
}

float LevelManager::GetProcess(float time) const {
    if (!levelMap) return 0.0f;
    const float begin = levelMap->levelTimeStart();
    const float length = levelMap->levelTimeLength();
    if (length <= 0.0f) return 0.0f;
    return (std::max(time, begin) - begin) / length;
}

// --- level pattern -----------------------------------------------------------

std::string LevelManager::LevelDataValidate(const ::LevelMap* map, const NoteList* noteDatas) const {
    if (autoMidi) return "";
    std::string message;
    if (map == nullptr) message = "levelMap NULL - Parse Data Error!";
    else if (noteDatas == nullptr) message = "noteDatas NULL - Parse Data Error!";
    else if (noteDatas->empty()) message = "noteDatas EMPTY - Parse Data Error!";
    if (!message.empty()) {
        ReportError(message);
        return message;
    }
    const NoteList main = LevelGenerateExtention::GetMainNoteDatas(*noteDatas);
    const std::size_t n = map->roadDatas.size();
    const std::size_t m = main.size();
    const auto indexText = [&](std::size_t i) {
        return "CSV Index != Midi Note Index: " + std::to_string(map->roadDatas[i]->index) +
               " != " + std::to_string(main[i]->index);
    };
    if (n == m) {
        for (std::size_t i = 0; i < n; ++i) {
            if (map->roadDatas[i]->index == main[i]->index) continue;
            message = indexText(i);
            ReportError(message);
        }
        return message;
    }
    for (std::size_t i = 0; i < std::min(n, m); ++i) {
        if (map->roadDatas[i]->index != main[i]->index) message += indexText(i);
        if (map->roadDatas[i]->atTime != main[i]->atTime) {
            message += "CSV Index != Midi Note AtTime: " + NumberText(map->roadDatas[i]->atTime) + " != " +
                       NumberText(main[i]->atTime);
        }
    }
    message += "CSV Index Count != Midi Note Count: " + std::to_string(n) + " != " + std::to_string(m);
    ReportError(message);
    return message;
}

engine::Routine LevelManager::LoadLevelPattern(const Velora::Data::StageData& stageData, LevelResult result) {
    std::string error;
    if (rootlevelMap) rootlevelMap->roadDatas.clear();
    // A new stage: the reborn point of the last one means nothing here.
    lastLiveIndex = 0;
    // Without its tuning the builder lays out a toy road: refuse the stage.
    if (!LevelMaths::configsError.empty()) {
        co_await engine::EndOfFrame();
        result(nullptr, "The level tuning is not usable: " + LevelMaths::configsError);
        co_return;
    }
    const bool generate = autoMidi;
    const std::shared_ptr<Velora::Data::TrackData> track = stageData.track();
    const bool noLevelFile = !track || track->urlLevel.empty();
    const auto first = std::make_shared<LoadedMap>();
    co_await LoadRootMap(stageData, useDataResource, true, first);
    if (first->answered && !generate) {
        rootlevelMap = std::move(first->map);
        error = first->message;
    }
    if (!rootlevelMap || rootlevelMap->roadDatas.empty()) {
        engine::Log::Debug(Tag, "Try levelMap resource file -------->");
        // The packaged file named by the stage's file id, never saved again.
        const auto packaged = std::make_shared<LoadedMap>();
        co_await LoadRootMap(stageData, true, false, packaged);
        if (packaged->answered && !generate) rootlevelMap = std::move(packaged->map);
    }
    // A map that does not match the notes is a failure, never a level to play.
    const std::string invalid =
        rootlevelMap && !rootlevelMap->roadDatas.empty() ? LevelDataValidate(rootlevelMap.get(), &MidiHelper::NoteDatas())
                                                          : "";
    if (!invalid.empty()) {
        if (routineInit.IsRunning()) StopRoutine(routineInit);
        rootlevelMap.reset();
        co_await engine::EndOfFrame();
        result(nullptr, invalid);
        co_return;
    }
    co_await engine::EndOfFrame();
    if (rootlevelMap) {
        rootlevelMap->autoLevel = generate;
    } else {
        rootlevelMap = std::make_unique<::LevelMap>();
        rootlevelMap->autoLevel = generate || noLevelFile;
    }
    rootlevelMap->fairDodges = LevelMaths::configs.fairDodge.HoldsIn(stageData.levelMode());
    result(rootlevelMap.get(), error);
}

engine::Routine LevelManager::LoadRootMap(const Velora::Data::StageData& stageData, bool fromResource, bool save,
                                          std::shared_ptr<LoadedMap> answer) {
    if (LevelGenerate* generator = LevelGenerate::instance()) {
        const LevelGenerate::LevelCallback onCompleted = [answer](std::unique_ptr<::LevelMap> map, std::string message) {
            answer->answered = true;
            answer->map = std::move(map);
            answer->message = std::move(message);
        };
        co_await generator->LoadLevelPattern(stageData, fromResource, save, onCompleted);
        co_return;
    }
    if (!levelLoader) co_return;
    auto [map, message] = levelLoader(stageData, fromResource, save);
    answer->answered = true;
    answer->map = std::move(map);
    answer->message = std::move(message);
    co_await engine::NextFrame();
}

// --- set-up --------------------------------------------------------------------

void LevelManager::InitLevel(float startTime) {
    ++initCount;
    lastInitTime = startTime;
    LevelManager* self = Instance();
    if (self == nullptr) return;
    if (self->routineInit.IsRunning()) self->StopRoutine(self->routineInit);
    self->routineInit = self->StartRoutine(self->IEInitLevel(startTime));
}

void LevelManager::CleanLevel() {
    ++cleanCount;
    if (LevelManager* self = Instance()) self->Clean();
}

void LevelManager::Clean() {
    beginUpdateTimeOut = false;
    musicTime = 0.0f;
    // Every run gets the whole time-out, not what the last start left.
    timeOut = StartTimeOut;
    clockHeld = false;
    StoptMidiThread();
    // A new run or a return to the menus drops the wait of the last run's end.
    StopEndWait();
    hitCount = 0;
    lastIndex = 0;
    ballState = 1;
    ResetLevel();
}

void LevelManager::ResetLevel() {
    ActionQueueManager::Stop();
    if (PlayerController* player = Player()) player->SetState(ObjectState::Done);
}

engine::Routine LevelManager::SetupLevelData(float requestedTime) {
    levelMap = rootlevelMap ? rootlevelMap->Copy() : nullptr;
    GameConfig& config = LevelMaths::Config();
    const GameplayConfigs& configs = LevelMaths::configs;
    if (levelMap && !levelMap->roadDatas.empty()) {
        LevelMaths::workingMap = levelMap.get();
        const float minNoteSpace =
            levelMap->minNoteSpace < 0.0f ? configs.minNoteSpaceWithMinDeltaTime() : levelMap->minNoteSpace;
        co_await levelMap->LevelLoadedSetup(MidiHelper::NoteDatas(), config.gameSpeedMin(), config.gameSpeedMax(),
                                            minNoteSpace, configs.roadPieceScale, requestedTime);
    } else {
        levelMap = std::make_unique<::LevelMap>();
        levelMap->fairDodges = rootlevelMap && rootlevelMap->fairDodges;
        LevelMaths::workingMap = levelMap.get();
        co_await levelMap->MidiAutoGenerateSetup(MidiHelper::NoteDatas(), LevelMaths::GetLevelDifficult(),
                                                 config.gameSpeedMin(), config.gameSpeedMax(),
                                                 configs.minNoteSpaceWithMinDeltaTime(), configs.roadPieceScale,
                                                 requestedTime);
    }
}

void LevelManager::SetupStars(float requestedTime) {
    if (!rootlevelMap) return;
    const float begin = levelMap->startPointSegment ? levelMap->startPointSegment->atTime : 0.0f;
    if (requestedTime <= begin) {
        rootlevelMap->starTiles.clear();
        rootlevelMap->colectedStarIndex.clear();
        rootStarCopies.clear();
        for (const TileData* star : levelMap->starTiles) {
            rootStarCopies.push_back(star->Copy());
            rootlevelMap->starTiles.push_back(rootStarCopies.back().get());
        }
    } else {
        RemoveCollectedStar();
    }
    if (!OnProcessStarsChanged.empty()) {
        OnProcessStarsChanged.Invoke(rootlevelMap->GetProcessStars(levelMap->levelTimeStart(), levelMap->levelTimeLength()),
                                     rootlevelMap->colectedStarIndex);
    }
}

void LevelManager::RemoveCollectedStar() {
    const auto& stars = rootlevelMap->starTiles;
    for (const int k : rootlevelMap->colectedStarIndex) {
        if (k < 0 || k >= static_cast<int>(stars.size())) continue;
        for (TileData* star : levelMap->starTiles) {
            if (star->attime == stars[k]->attime && star->element == NoteObjectType::X1Star) {
                star->element = NoteObjectType::X1L;
            }
        }
    }
}

float LevelManager::RemathStartTime() {
    RoadSegmentData* checkPoint = levelMap ? levelMap->checkPointSegment : nullptr;
    if (checkPoint == nullptr) return 0.0f;
    checkPoint->ClearObstacle();
    GameStatistics::SetProcess(GetProcess(checkPoint->atTime));
    return checkPoint->atTime;
}

void LevelManager::PrepareBall() {
    PlayerController* player = Player();
    if (player == nullptr) return;
    player->SetState(ObjectState::Init);
    player->SetMoveType(MoveType::Run);
    player->SetSpeed(levelMap->speed);
    player->FixXdelta(0.0f, false);
}

float LevelManager::PlaceRun() {
    const RoadSegmentData* checkPoint = levelMap->checkPointSegment;
    if (checkPoint == nullptr) throw std::runtime_error("The level has no checkpoint segment");
    RoadController* road = RoadController::Instance();
    if (PlayerController* player = Player(); player != nullptr && road != nullptr) {
        player->SetStartPosition(road->GetStartPosition(startTime));
    }
    OnMidiUpdate.Invoke(*checkPoint);
    OnSongTimeUpdate.Invoke(checkPoint->atTime, levelTimeEnd());
    const float wait = std::min(roadShowLength / levelMap->speed * ReadyWaitShare, MaxReadyWait);
    if (startTime == 0.0f || !hasNoteHitResults) {
        const int last = levelMap->endPointSegment ? levelMap->endPointSegment->index : 0;
        noteHitResults.assign(static_cast<std::size_t>(std::max(last, 0) + 1), false);
        hasNoteHitResults = true;
    }
    return wait;
}

engine::Routine LevelManager::IEInitLevel(float requestedTime) {
    Clean();
    // No song is loaded (state flows driven by hand): there is nothing to build.
    if (MidiHelper::NoteDatas().empty() && (!rootlevelMap || rootlevelMap->roadDatas.empty())) {
        engine::Log::Warning(Tag, "InitLevel: no notes to build a level from");
        co_return;
    }
    co_await SetupLevelData(requestedTime);
    // A run from the start has no reborn point of an earlier run.
    if (requestedTime <= levelMap->levelTimeStart()) lastLiveIndex = 0;
    SetupStars(requestedTime);
    // Before the road exists: new voices are armed while the level gets ready.
    if (SoundFxManager* sounds = SoundFxManager::manager()) SoundFxRoad::SizePools(*sounds, *levelMap);
    const int stars = GameStatistics::Stars();
    GameStatistics::SetStars(0);
    GameStatistics::SetStars(stars);
    if (EnvironmentController* environment = EnvironmentController::Instance())
        environment->InitEnviromentFx(levelMap->enviromentFXID, levelMap->lastEnviFxValue);
    const double fillFrom = engine::Time::time();
    if (PoolManager* pools = PoolManager::Instance(); pools != nullptr && levelMap->speed > 0.0f) {
        pools->PlanPools(*levelMap, roadShowLength / levelMap->speed);
        // A thousand copies at once would stall one frame: a batch a frame
        // from the next one on, and the road is built only once all exist.
        while (!pools->PoolsFilled()) {
            co_await engine::NextFrame();
            pools = PoolManager::Instance();
            if (pools == nullptr) break;
            pools->FillPools(PoolCopiesPerFrame);
        }
    }
    // The frames spent filling come out of the wait before Ready: the run is
    // ready when it would have been with the copies made in one frame.
    const double spentFilling = engine::Time::time() - fillFrom;
    co_await engine::NextFrame();
    startTime = updateTime = RemathStartTime();
    co_await CreateRoad();
    PrepareBall();
    float wait = 0.0f;
    try {
        wait = PlaceRun();
    } catch (const std::exception& error) {
        engine::Log::Error(Tag, std::string("InitLevel: ") + error.what());
        // A level that cannot be placed is not offered to the player.
        GameStateManager::Idle(false);
        co_return;
    }
    co_await engine::Seconds(static_cast<float>(wait - spentFilling));
    if (PlayerController* player = Player(); player != nullptr && player->moveController != nullptr) {
        player->moveController->MoveReady();
    }
    GameStateManager::Ready();
}

// --- start, clock and feed ---------------------------------------------------

void LevelManager::StartLevel() {
    ++startCount;
    if (LevelManager* self = Instance()) self->Start();
}

void LevelManager::Start() {
    if (LevelMaths::BlockControll) return;
    timeOut = StartTimeOut;
    beginUpdateTimeOut = true;
    clockHeld = false;
    const engine::Handle<LevelManager> self(this);
    auto onStarted = [self](bool isPlay) {
        if (LevelManager* me = self.Get()) me->OnMusicStarted(isPlay);
    };
    if (musicStart) musicStart(onStarted, startTime);
    else MusicManager::Play(onStarted, startTime, false, MusicFadeTime);
}

void LevelManager::OnMusicStarted(bool isPlay) {
    if (!isPlay) {
        GameStateManager::Idle(false);
        return;
    }
    if (PlayerController* player = Player()) {
        player->playerActionState = PlayerActionState::HoldDrag;
        player->SetState(ObjectState::Run);
    }
    // The start is reported once it is heard, up to a frame late: the clock
    // takes the heard position so that the run begins in step.
    if (const std::optional<double> heard = HeardSongTime()) {
        updateTime = static_cast<float>(std::max(static_cast<double>(updateTime), *heard));
        clockHeld = true;
    }
    StartMidiThread(startTime);
    ballState = 2;
    beginUpdateTimeOut = false;
}

std::optional<double> LevelManager::PlayingMusicTime() {
    const engine::AudioSource* source = MusicManager::AudioSourceReal();
    if (source == nullptr || !source->isPlaying()) return std::nullopt;
    return source->time();
}

void LevelManager::ReadMusic(float& reading) { ReadMusic(reading, PlayingMusicTime()); }

void LevelManager::ReadMusic(float& reading, std::optional<double> playing) {
    if (musicReading) {
        musicReading(reading);
        return;
    }
    if (playing) reading = static_cast<float>(*playing);
}

std::optional<double> LevelManager::HeardSongTime() { return HeardSongTime(PlayingMusicTime()); }

std::optional<double> LevelManager::HeardSongTime(std::optional<double> playing) {
    if (musicHeard) return musicHeard();
    if (musicReading || !playing) return std::nullopt;
    return *playing - static_cast<double>(MusicManager::UncompensatedLatency());
}

bool LevelManager::HeardAt(std::optional<double> playing, double& heard) {
    if (musicHeard) {
        const std::optional<double> faked = musicHeard();
        if (faked) heard = *faked;
        return faked.has_value();
    }
    if (musicReading || !playing) return false;
    heard = *playing - static_cast<double>(MusicManager::UncompensatedLatency());
    return true;
}

// Inlined into the frame, its only caller.
[[gnu::always_inline]] inline void LevelManager::AdvanceClock(float frameTime, std::optional<double> playing) {
    double heard = 0.0;
    if (!HeardAt(playing, heard)) {
        // No music to follow (it ended before the bonus road): frame time alone.
        updateTime += frameTime;
        return;
    }
    // Without a hearing at the start the first frame takes the music's
    // position: the ball has stood until now, so the step is not seen.
    const double next = clockHeld ? SongClock::Next(updateTime, frameTime, heard)
                                  : std::max(static_cast<double>(updateTime), heard);
    clockHeld = true;
    updateTime = static_cast<float>(next);
    LogClock(heard);
}

void LevelManager::LogClock(double heard) {
    if (updateTime < nextClockLog && nextClockLog - updateTime <= ClockLogEvery) return;
    WriteClockLog(heard);
}

// Apart from the check above, which most frames stop at: the writing's frame
// is not set up for them.
[[gnu::noinline]] void LevelManager::WriteClockLog(double heard) {
    nextClockLog = updateTime + ClockLogEvery;
    // The output frame lets a recording of the output be laid beside the clock.
    engine::Log::DebugF(Tag, "Song clock {:.4f} s, music heard at {:.4f} s (output frame {})", updateTime, heard,
                        engine::AudioMixer::Instance().heardFrame());
}

void LevelManager::OnFrame() {
    if (GameStateManager::CurrentState() != GameState::Play || LevelMaths::BlockControll) return;
    // One reading of the music serves the whole frame.
    const std::optional<double> playing = musicReading ? std::nullopt : PlayingMusicTime();
    ReadMusic(musicTime, playing);
    const float dt = engine::Time::deltaTime();
    if (musicTime > 0.0f && !beginUpdateTimeOut) {
        AdvanceClock(dt, playing);
    } else {
        timeOut -= dt;
        if (timeOut >= 0.0f) return;
        GameStateManager::Idle(false);
    }
    FeedRoad();
}

// --- note sync -----------------------------------------------------------------

void LevelManager::StartMidiThread(float syncStartTime) {
    const NoteList& notes = MidiHelper::NoteDatas();
    std::size_t k = 0;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (notes[i]->atTime >= 0.0f && notes[i]->atTime >= syncStartTime) {
            k = i;
            break;
        }
    }
    StoptMidiThread();
    routineMidi = StartRoutine(IEMidiSyncThread(k));
}

void LevelManager::StoptMidiThread() {
    if (routineMidi.IsRunning()) StopRoutine(routineMidi);
    routineMidi = engine::RoutineHandle();
}

engine::Routine LevelManager::IEMidiSyncThread(std::size_t k) {
    bool first = true;
    // Held by value: the list may be replaced while this waits.
    const NoteList notes = MidiHelper::NoteDatas();
    // Only notes behind where this run starts (a continue) are passed over;
    // one whose time came during a long frame still goes out.
    const float startedAt = GetRealTime();
    for (; k < notes.size(); ++k) {
        const NoteDataPtr note = notes[k];
        if (first) {
            first = false;
            OnMidiUpdate.Invoke(*note);
        }
        if (note->atTime < startedAt) continue;
        // On the song clock, not on game time: the clock follows the music,
        // and a pause stops both.
        const float at = note->atTime;
        // Waits on the clock itself: frames before the note walk no routine.
        if (GetRealTime() < at) co_await engine::UntilClock{&updateTime, at};
        while (GameStateManager::CurrentState() != GameState::Play) co_await engine::NextFrame();
        OnMidiUpdate.Invoke(*note);
        CheckLastSegmentLive(note->index);
        // The other notes of this instant went out with it.
        while (k + 1 < notes.size() && notes[k + 1]->index == note->index) ++k;
        // The next note waits a frame only when its time has not come yet.
        if (k + 1 >= notes.size() || notes[k + 1]->atTime > GetRealTime()) co_await engine::NextFrame();
        if (note->atTime <= levelTimeEnd()) GameStatistics::SetProcess(GetProcess(note->atTime));
    }
    if (PlayerController* player = Player()) player->SetState(ObjectState::End);
    co_await engine::Seconds(EndWait);
    routineMidi = engine::RoutineHandle();
}

void LevelManager::CheckLastSegmentLive(int index) {
    if (!levelMap || index < 0 || index >= static_cast<int>(levelMap->roadDatas.size())) return;
    const RoadSegmentData& segment = *levelMap->roadDatas[static_cast<std::size_t>(index)];
    if (segment.IsEmpty()) return;
    const TileData* bone = segment.GetBoneTile();
    const std::optional<float> ballY = BallRenderY();
    if (bone != nullptr && ballY && bone->position.y < *ballY) lastLiveIndex = segment.index;
}

engine::Routine LevelManager::CreateRoad() {
    RoadController* road = RoadController::Instance();
    if (road == nullptr) co_return;
    co_await road->CreateRoad(levelMap->speed, startTime, roadStart, roadShowLength);
}

std::optional<float> LevelManager::BallRenderY() {
    const PlayerController* player = Player();
    if (player != nullptr && player->moveController != nullptr) return player->moveController->RenderPosition().y;
    if (ballRenderY) return ballRenderY();
    return std::nullopt;
}

void LevelManager::FeedRoad() {
    // A ball off the road keeps its clock but stops pulling the road along.
    if (!PlayerMoveController::outOfRoad) {
        RoadController* road = RoadController::Instance();
        if (road != nullptr) road->UpdateRoad(updateTime, roadStart, roadShowLength, true);
        if (!OnSongTimeUpdate.empty()) TellSongTime();
    }
    if (PlayerController* player = Player()) player->UpdatePlayer(updateTime, engine::Time::deltaTime(), ballState);
}

void LevelManager::TellSongTime() { OnSongTimeUpdate.Invoke(updateTime, levelTimeEnd()); }
