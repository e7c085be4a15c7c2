#include "app/PlaySession.h"

#include "content/LoadGameContent.h"
#include "core/DataManager.h"
#include "core/EnumText.h"
#include "core/GameCoreManager.h"
#include "core/GameStateManager.h"
#include "core/GameStatistics.h"
#include "core/GameUIManager.h"
#include "gameplay/ColorManager.h"
#include "gameplay/EnvironmentController.h"
#include "gameplay/UIBackgroundSprite.h"
#include "level/LevelManager.h"
#include "level/LevelMaths.h"
#include "level/RoadPieceData.h"
#include "level/RoadSegmentData.h"
#include "level/NoteObjectType.h"
#include "level/TileData.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"

#include <algorithm>
#include <fmt/format.h>

namespace {
constexpr std::string_view Tag = "PlaySession";
}

void PlaySession::OnCreated() {
    GameStateManager::Listen(StatePhase::Session, *this,
                             [this](GameState current, GameState last) { OnStateChanged(current, last); });
    // The run stops with the reason; nobody is there to answer the box.
    GameUIManager::OnStageLoadFailed.Add(*this, [this](FileStatus, const std::string& message) {
        if (!started || done) return;
        Finish(2, message.empty() ? "the stage did not load" : message);
    });
}

// The song list's flow rests on Idle, where the session starts its stage.
void PlaySession::OnFrame() {
    if (started || done || !DataManager::IsLoaded() || GameStateManager::CurrentState() != GameState::Idle) return;
    if (Start()) GameStateManager::LoadGame();
}

bool PlaySession::Start() {
    started = true;
    if (std::string reason = PickStage(); !reason.empty()) {
        engine::Log::Error(Tag, reason);
        Finish(2, std::move(reason));
        return false;
    }
    GameCoreManager::SetIsAuto(autoPlay);
    return true;
}

// A flow without the song list never rests on Idle: it loads the current
// stage at once. That load is begun again with this session's stage.
void PlaySession::TakeOverLoad() {
    if (!Start()) return;
    if (GameUIManager* manager = GameUIManager::instance()) manager->LoadGame();
}

std::string PlaySession::PickStage() {
    const auto& stages = DataManager::StageDatas();
    if (!stages) return "No song list to pick '" + stageId + "' from";
    auto stage = stages->Find(stageId);
    if (!stage) {
        std::string known;
        for (const auto& entry : stages->list)
            // An entry without an id cannot be asked for by one.
            if (entry && !entry->id.empty()) known += (known.empty() ? "" : ", ") + entry->id;
        return "No stage with the id '" + stageId + "'; the stages are: " + known;
    }
    stage->SetLevelMode(mode);
    if (!stage->track()) return fmt::format("Stage '{}' has no {} track", stageId, ToString(mode));
    stages->SetCurrent(stage);
    // The stage's theme and scenery, as the song list would show them.
    ColorManager::Set(stage->index);
    UIBackgroundSprite::Set(stage->index, 3);
    EnvironmentController::Set(stage->index);
    engine::Log::InfoF(Tag, "Playing '{}' on {}", stageId, ToString(mode));
    return {};
}

void PlaySession::OnStateChanged(GameState current, GameState last) {
    if (done) return;
    if (!started) {
        if (current == GameState::LoadGame && DataManager::IsLoaded()) TakeOverLoad();
        return;
    }
    switch (current) {
    case GameState::Ready:
        loaded = true;
        break;
    case GameState::GameOver:
    case GameState::Complete:
        Finish(0);
        break;
    case GameState::Idle: {
        // An Idle already left again (a flow without the song list loads
        // the next stage from inside it) is no stop.
        if (GameStateManager::CurrentState() != GameState::Idle) break;
        // Back at the song list after the level was ready: the player left it.
        if (loaded) {
            leftFrom = ToString(last);
            Finish(0);
            break;
        }
        // Before the level was ever ready: the stage failed to load.
        const std::string& reason = LoadGameContent::lastFailure;
        Finish(2, reason.empty() ? "the stage did not load" : reason);
        break;
    }
    default:
        break;
    }
}

void PlaySession::Finish(int code, std::string reason) {
    done = true;
    exit = code;
    // One line, whatever the message held.
    std::replace(reason.begin(), reason.end(), '\n', ' ');
    while (!reason.empty() && reason.back() == ' ') reason.pop_back();
    failure = code != 0 && reason.empty() ? "the stage did not load" : std::move(reason);
    engine::Application::Instance().RequestQuit();
}

namespace {

bool HasTargetNote(const RoadSegmentData& segment) {
    for (const auto& piece : segment.pieceDatas) {
        if (!piece) continue;
        for (const auto& tile : piece->tiles)
            if (tile && IsTargetNote(tile->element)) return true;
    }
    return false;
}

}  // namespace

// Counted by segment, as the level counts its perfect share: a segment with
// notes to take counts once, and is perfect when it was taken perfectly.
std::string PlaySession::ResultLine() const {
    if (!failure.empty()) return "stage not played: " + failure;
    if (!leftFrom.empty()) return "run left: the player went back to the song list from " + leftFrom;
    int perfect = 0;
    int notes = 0;
    const LevelManager* level = LevelManager::Instance();
    const LevelMap* map = LevelManager::GetLevelMap();
    if (level && map && map->startPointSegment && map->endPointSegment) {
        for (const auto& segment : map->roadDatas) {
            if (!segment || segment->index < map->startPointSegment->index ||
                segment->index >= map->endPointSegment->index || !HasTargetNote(*segment))
                continue;
            ++notes;
            const auto at = static_cast<std::size_t>(segment->index);
            if (at < level->noteHitResults.size() && level->noteHitResults[at]) ++perfect;
        }
    }
    return fmt::format("result state={} score={} stars={} perfect={} notes={} accuracy={}",
                       ToString(GameStateManager::CurrentState()), std::max(0, GameStatistics::Score()),
                       GameStatistics::Stars(), perfect, notes, GameStatistics::Accurate);
}

std::string PlaySession::UnfinishedLine(std::string_view reason) const {
    return fmt::format("run unfinished: {} in state {}", reason, ToString(GameStateManager::CurrentState()));
}
