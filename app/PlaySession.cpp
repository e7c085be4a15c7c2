#include "app/PlaySession.h"

#include "core/DataManager.h"
#include "core/EnumText.h"
#include "core/GameCoreManager.h"
#include "core/GameStateManager.h"
#include "core/GameStatistics.h"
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
#include "platform/engine/Time.h"

#include <algorithm>
#include <fmt/format.h>

namespace {
constexpr std::string_view Tag = "PlaySession";
}

void PlaySession::OnCreated() {
    GameStateManager::OnStateChanged.Add(*this, [this](GameState current, GameState) { OnStateChanged(current); });
}

void PlaySession::OnFrame() {
    // A tap the interface held back (its loading blocker is still up when the
    // level turns ready) is tried again every half second.
    if (started && !done && autoPlay && tapPanel && GameStateManager::CurrentState() == GameState::Ready &&
        engine::Time::frameCount() % 30 == 0)
        tapPanel();
    if (started || done || !DataManager::IsLoaded() || GameStateManager::CurrentState() != GameState::Idle) return;
    started = true;
    if (!PickStage()) {
        Finish(2);
        return;
    }
    GameCoreManager::SetIsAuto(autoPlay);
    GameStateManager::LoadGame();
}

bool PlaySession::PickStage() {
    const auto& stages = DataManager::StageDatas();
    if (!stages) {
        engine::Log::Error(Tag, "No song list to pick '" + stageId + "' from");
        return false;
    }
    auto stage = stages->Find(stageId);
    if (!stage) {
        engine::Log::Error(Tag, "No stage with the id '" + stageId + "'");
        return false;
    }
    stage->SetLevelMode(mode);
    if (!stage->track()) {
        engine::Log::ErrorF(Tag, "Stage '{}' has no {} track", stageId, ToString(mode));
        return false;
    }
    stages->SetCurrent(stage);
    // The stage's theme and scenery, as the song list would show them.
    ColorManager::Set(stage->index);
    UIBackgroundSprite::Set(stage->index, 3);
    EnvironmentController::Set(stage->index);
    engine::Log::InfoF(Tag, "Playing '{}' on {}", stageId, ToString(mode));
    return true;
}

void PlaySession::OnStateChanged(GameState current) {
    if (!started || done) return;
    switch (current) {
    case GameState::Ready:
        if (autoPlay && tapPanel) tapPanel();
        break;
    case GameState::GameOver:
    case GameState::Complete:
        Finish(0);
        break;
    case GameState::Idle:
        // Back at the song list without a result: the stage failed to load.
        if (GameStateManager::LastState() == GameState::LoadGame || GameStateManager::LastState() == GameState::Init)
            Finish(2);
        break;
    default:
        break;
    }
}

void PlaySession::Finish(int code) {
    done = true;
    exit = code;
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
