// The running level's hits, bonus road and run ends.
#include "level/LevelManager.h"

#include "content/MusicManager.h"
#include "core/DataManager.h"
#include "core/FeedbackManager.h"
#include "core/GameCoreManager.h"
#include "core/GameStateManager.h"
#include "core/GameStatistics.h"
#include "core/UserData.h"
#include "gameplay/EffectManager.h"
#include "gameplay/EndFlat.h"
#include "gameplay/GameCameraController.h"
#include "gameplay/NoteComponent.h"
#include "gameplay/PlayerController.h"
#include "gameplay/PlayerMoveController.h"
#include "gameplay/RoadPiece.h"
#include "gameplay/RoadTile.h"
#include "level/LevelMaths.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr std::string_view Tag = "LevelManager";
constexpr int PerfectScore = 15;
constexpr int NormalScore = 5;
constexpr float EndNoteFade = 0.5f;
constexpr float BonusRoadDelay = 0.65f;
constexpr float GameOverFade = 0.25f;
constexpr float GameOverWait = 0.5f;
constexpr float CompleteWait = 2.0f;
constexpr float DeathAfterEndGrace = 0.5f;
constexpr float RebornLead = 0.05f;
constexpr float StarShare = 0.33f;
constexpr int MaxStars = 3;
constexpr float FullBonusShare = 0.8f;
// Win-streak points: an early death, a later one with or without a star, a win.
constexpr int EarlyDeathPoints = -5;
constexpr int StarDeathPoints = -1;
constexpr int StarlessDeathPoints = -2;
constexpr int WinPoints = 3;
constexpr std::string_view BonusRoadTweenId = "LevelManager.BonusRoad";

// The defaults are the answer for a note without a tile or road piece: -1 sets no perfect flag and
// cannot be the end segment.
struct Segment {
    int index = -1;
    bool onRoad = false;
};

// A note's segment comes from the road it stands on, never from the event.
Segment SegmentOf(const NoteComponent& note) {
    const RoadTile* tile = note.tileHolder.Get();
    if (tile == nullptr) return {};
    const RoadPiece* piece = tile->parent.Get();
    if (piece == nullptr || piece->data == nullptr) return {};
    // Road laid past the end time is not counted as the level's road, so hits there send no
    // feedback unless the X1D rule applies.
    return {piece->data->segmentIndex, piece->data->attime <= LevelManager::levelTimeEnd()};
}

float EndFlatX() {
    const EndFlat* flat = EndFlat::Current();
    return flat ? flat->transform().position().x : 0.0f;
}

void FixBallX(float x, bool lock) {
    if (PlayerController* player = PlayerController::Current()) player->FixXdelta(x, lock);
}

void StopBallAction() {
    if (PlayerController* player = PlayerController::Current()) player->playerActionState = PlayerActionState::None;
}

void AddWinStart(int delta) {
    UserData& user = DataManager::UserData();
    user.SetWinStart(user.winStart() + delta);
}

// A run ends once: a second death or completion in the same end is ignored.
bool RunHasEnded() {
    switch (GameStateManager::CurrentState()) {
        case GameState::WaitGameOver:
        case GameState::GameOver:
        case GameState::WaitComplete:
        case GameState::Complete: return true;
        default: return false;
    }
}

bool ApproximatelyEqual(float a, float b) {
    // The tolerance is a millionth of the larger value, about 0.0000005 near 0.5. The tiny lower
    // limit lets two zeros pass the strict comparison below.
    const float tolerance =
        std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), std::numeric_limits<float>::denorm_min() * 8.0f);
    return std::fabs(a - b) < tolerance;
}
}  // namespace

// --- hits ------------------------------------------------------------------------

void LevelManager::PlayerController_OnPlayerHitSuccess(int, NoteComponent& note, bool isPerfect) {
    const auto [segment, onRoad] = SegmentOf(note);
    bool fx = onRoad;
    // Counts a segment when it lies beyond the furthest one hit so far, so a second note on the
    // same segment adds nothing.
    if (segment > lastIndex) {
        ++hitCount;
        lastIndex = segment;
    }
    // One flag per segment: two perfect notes on it count once, and a later normal hit does not
    // take it back.
    if (isPerfect && segment >= 0 && segment < static_cast<int>(noteHitResults.size())) {
        noteHitResults[static_cast<std::size_t>(segment)] = true;
    }
    // An X1D note also sends feedback off the level's road until the bonus road's delayed call
    // sets ballState to 4.
    if (note.Type() == NoteObjectType::X1D) fx = fx || ballState < 4;
    // The END note and the level's last segment return before the scoring and bring no points,
    // though the count and the flags above have already taken them in.
    if (note.Type() == NoteObjectType::END) {
        StartBonusRoad(note);
        return;
    }
    if (segment > 0 && levelMap && levelMap->endPointSegment && segment == levelMap->endPointSegment->index) {
        OnLastSegmentHit();
        return;
    }
    // The bus carries the hit to its effects, only for hits on the level's road.
    if (isPerfect) {
        GameStatistics::SetScore(GameStatistics::Score() + PerfectScore);
        GameStatistics::SetPerfectToScale(GameStatistics::PerfectToScale() + 1);
        GameStatistics::SetPerfect(GameStatistics::Perfect() + 1);
        if (fx) FeedbackManager::Send(FeedbackState::ActionPerfect);
        return;
    }
    // A normal hit still brings 5 points but clears both perfect counters: from zero, perfect,
    // perfect, normal gives 35 points and counters at 0.
    GameStatistics::SetScore(GameStatistics::Score() + NormalScore);
    GameStatistics::SetPerfectToScale(0);
    GameStatistics::SetPerfect(0);
    if (fx) FeedbackManager::Send(FeedbackState::ActionNormal);
}

void LevelManager::OnLastSegmentHit() {
    // Steered onto the end flat's lane and held there.
    FixBallX(EndFlatX(), true);
    ballState = 3;
    // The call has two results: the bonus scale goes to LevelMaths, and realPerfect is filled for
    // the delayed call in StartBonusRoad, which turns it into Accurate.
    LevelMaths::perfectPercent = GetPerfectPercent(realPerfect);
}

void LevelManager::StartBonusRoad(const NoteComponent& note) {
    StopMusic(EndNoteFade);
    if (PlayerController* player = Player(); player != nullptr && player->moveController != nullptr) {
        PlayerMoveController& body = *player->moveController;
        const glm::vec3 at = note.Position();
        body.UpdatePosition({body.Position().x, at.y, at.z}, {0.0f, 0.0f, 1.0f});
        if (body.groupFx != nullptr) body.groupFx->SetActive(true);
        player->SetMoveType(MoveType::Fly);
        body.JumpAnimate(BonusRoadDelay);
    }
    if (EndFlat* flat = EndFlat::Current()) flat->Active();
    ballState = 1;
    GameCameraController::PlayState("Ready");
    const engine::Handle<LevelManager> self(this);
    // The states set above last for 0.65 seconds, the same time the jump is given. The handle
    // covers a manager that has gone by then, and the id lets StopEndWait cancel the call.
    engine::TweenManager::DelayedCall(
        BonusRoadDelay,
        [self] {
            LevelManager* me = self.Get();
            if (me == nullptr) return;
            GameStatistics::Accurate = LevelMaths::RoundToInt(me->realPerfect * 100.0f);
            GameCameraController::PlayState("Play");
            ballState = 4;
            FixBallX(EndFlatX(), false);
        },
        true)
        .SetId(std::string(BonusRoadTweenId));
}

float LevelManager::GetPerfectPercent(float& perfectShare) const {
    const auto p = static_cast<float>(std::count(noteHitResults.begin(), noteHitResults.end(), true));
    const int end = levelMap && levelMap->endPointSegment ? levelMap->endPointSegment->index : 0;
    const int start = levelMap && levelMap->startPointSegment ? levelMap->startPointSegment->index : 0;
    // Both ends belong to the level, so segments 1 to 40 make 40. A missing mark counts as index
    // 0.
    const int span = end - start + 1;
    perfectShare = span > 0 ? p / static_cast<float>(span) : 0.0f;
    const float full = static_cast<float>(noteHitResults.size()) * FullBonusShare;
    // No flags means nothing to divide by, so the lowest scale is the answer. Otherwise 80 percent
    // perfect earns the full scale: of 100 segments, 60 give 60 / 80 = 0.75, and 40 or fewer give
    // 0.5.
    if (full <= 0.0f) return 0.5f;
    return LevelMaths::Clamp(p / full, 0.5f, 1.0f);
}

void LevelManager::StopMusic(float fadeTime) {
    if (musicStop) musicStop(fadeTime);
    else MusicManager::Stop({}, false, fadeTime);
}

// --- game over -------------------------------------------------------------------

void LevelManager::GameOver(int index) {
    if (RunHasEnded()) return;
    // A death in the first third costs 5; a later one costs 1 with a star in hand and 2 without.
    if (GameStatistics::Process() < StarShare) AddWinStart(EarlyDeathPoints);
    else AddWinStart(GameStatistics::Stars() > 0 ? StarDeathPoints : StarlessDeathPoints);
    // With the level ending at 60, a death from 60.5 on is handed to GameComplete. The state has
    // not changed yet, so its own check lets the call through.
    if (GetRealtime() >= levelTimeEnd() + DeathAfterEndGrace) {
        GameCoreManager::playerDeathIndex = 0;
        GameComplete();
        return;
    }
    // Counts deaths in a row at one segment. Dying twice at 12 gives 2; a fall sets the count to 0
    // but keeps the index, so the next death at 12 makes it 1.
    if (index <= 0) {
        GameCoreManager::playerDeathIndexCount = 0;
    } else if (index == GameCoreManager::playerDeathIndex) {
        ++GameCoreManager::playerDeathIndexCount;
    } else {
        GameCoreManager::playerDeathIndex = index;
        GameCoreManager::playerDeathIndexCount = 1;
    }
    engine::Log::Info(Tag, "death Index: " + std::to_string(index));
    engine::Log::Info(Tag, "GameOver");
    StopBallAction();
    LevelManager* self = Instance();
    if (self == nullptr) {
        GameStateManager::WaitGameOver();
        GameStateManager::GameOver();
        return;
    }
    self->StartGameOver();
}

void LevelManager::StartGameOver() {
    // A progress of 0.7 gives 0.7 / 0.33 = 2.12, so 2 stars.
    if (levelStarByProcess) GameStatistics::SetStars(static_cast<int>(std::floor(GameStatistics::Process() / StarShare)));
    StopMusic(GameOverFade);
    GameCoreManager::LevelStartTime = RebornTime();
    if (PlayerController* player = Player()) player->SetState(ObjectState::Die);
    // Raised before the wait begins, so RunHasEnded turns away a second death during that half
    // second.
    GameStateManager::WaitGameOver();
    StopEndWait();
    routineEnd = StartRoutine(IEGameOverMotion());
}

float LevelManager::RebornTime() {
    // The next try starts 0.05 seconds before the last lived segment: one at 12 gives 11.95. Index
    // 0 or one out of range falls back to the song's position, with musicTime as the value
    // ReadMusic starts from.
    if (levelMap && lastLiveIndex >= 1 && lastLiveIndex < static_cast<int>(levelMap->roadDatas.size())) {
        return levelMap->roadDatas[static_cast<std::size_t>(lastLiveIndex)]->atTime - RebornLead;
    }
    float position = musicTime;
    ReadMusic(position);
    return position;
}

// Both ends of a run call this before starting their own wait, so a single wait is held at a time.
void LevelManager::StopEndWait() {
    if (routineEnd.IsRunning()) StopRoutine(routineEnd);
    routineEnd = engine::RoutineHandle();
    // A bonus road still waiting to start belongs to the run that ended.
    engine::TweenManager::Kill(std::string(BonusRoadTweenId));
}

engine::Routine LevelManager::IEGameOverMotion() {
    co_await engine::Seconds(GameOverWait);
    GameStateManager::GameOver();
}

// --- completion ------------------------------------------------------------------

void LevelManager::GameComplete() {
    if (RunHasEnded()) return;
    AddWinStart(WinPoints);
    LevelManager* self = Instance();
    if (self != nullptr && self->levelStarByProcess) GameStatistics::SetStars(MaxStars);
    GameStatistics::SetStars(std::clamp(GameStatistics::Stars(), 0, MaxStars));
    engine::Log::Info(Tag, "stars: " + std::to_string(GameStatistics::Stars()));
    StopBallAction();
    GameStateManager::WaitComplete();
    EffectManager::PlayFirework();
    if (self == nullptr) {
        GameStateManager::Complete();
        return;
    }
    self->StopEndWait();
    self->routineEnd = self->StartRoutine(self->IEGameComplete());
}

engine::Routine LevelManager::IEGameComplete() {
    co_await engine::Seconds(CompleteWait);
    GameStateManager::Complete();
}

// --- stars -----------------------------------------------------------------------

int LevelManager::GetStartIndex(float attime) {
    const LevelManager* self = Instance();
    if (self == nullptr || !self->levelMap || !self->rootlevelMap) return -1;
    const float start = self->levelMap->levelTimeStart();
    const float length = self->levelMap->levelTimeLength();
    if (length <= 0.0f) return -1;
    // The stars come from the root map but are measured over the working map's span, so that they
    // share a scale with process below. Start 2, length 60 and a time of 32 give 0.5, and the
    // first star at that share is the answer.
    const std::vector<float> stars = self->rootlevelMap->GetProcessStars(start, length);
    const std::size_t count = std::min(self->levelMap->starTiles.size(), stars.size());
    const float process = (attime - start) / length;
    for (std::size_t i = 0; i < count; ++i) {
        if (ApproximatelyEqual(process, stars[i])) return static_cast<int>(i);
    }
    return -1;
}

void LevelManager::SetCollectedStarIndex(int index) {
    LevelManager* self = Instance();
    if (self == nullptr || !self->rootlevelMap) return;
    // Kept on the root map because the working map is built anew for each run and would lose it.
    self->rootlevelMap->colectedStarIndex.push_back(index);
}
