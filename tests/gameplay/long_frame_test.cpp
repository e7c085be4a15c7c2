// A hitch in the middle of a run: one frame as long as the engine lets a
// frame be, while the ball rides a sliding tile, must not carry it through.
#include "core/DataManager.h"
#include "core/GameCoreManager.h"
#include "core/GameScene.h"
#include "core/GameStateManager.h"
#include "core/StageData.h"
#include "core/StageDatas.h"
#include "gameplay/PlayerController.h"
#include "gameplay/PlayerMoveController.h"
#include "gameplay/RoadTile.h"
#include "content/MidiHelper.h"
#include "level/LevelManager.h"
#include "level/LevelMap.h"
#include "level/RoadPieceData.h"
#include "level/RoadSegmentData.h"
#include "level/TileData.h"
#include "platform/engine/Application.h"
#include "platform/engine/Time.h"
#include "platform/headless/HeadlessBackend.h"
#include "tests/support/HeadlessGameTest.h"

#include <set>
#include <vector>
#include <string>

namespace {

// A sliding tile's kind as the level files write it: shape, "M", size.
std::string Kind(const TileData& tile) {
    return std::string(tile.shape == TileShape::Square ? "S" : "C") + "M" + std::to_string(tile.size);
}

std::set<std::string> SlidingKinds(const LevelMap& map) {
    std::set<std::string> kinds;
    for (const auto& segment : map.roadDatas) {
        for (const auto& piece : segment->pieceDatas) {
            for (int lane = 0; lane < RoadPieceData::LaneCount; ++lane) {
                const TileData* tile = piece->GetTileByIndex(lane);
                if (tile != nullptr && tile->ActionType() == TileActionType::MoveForward) kinds.insert(Kind(*tile));
            }
        }
    }
    return kinds;
}

class LongFrameTest : public HeadlessGameTest {
protected:
    void LoadStage(const std::string& id, LevelMode mode) {
        ASSERT_NO_FATAL_FAILURE(LoadStageToReady(id, mode));
        GameStateManager::Play();
    }

    // One frame of the longest length a frame may have.
    void Hitch() {
        const double normal = Backend().frameDelta();
        Backend().SetFrameDelta(engine::Time::maximumDeltaTime());
        RunFrames(1);
        Backend().SetFrameDelta(normal);
    }
};

TEST_F(LongFrameTest, AHitchOnEachSlidingTileKindLetsTheRunGoOn) {
    LoadStage("neon_drift", LevelMode::Hard);
    const std::set<std::string> kinds = SlidingKinds(*LevelManager::GetLevelMap());
    ASSERT_FALSE(kinds.empty());
    // The sliding tile the ball is riding, from its ride zone.
    const RoadTile* riding = nullptr;
    auto ride = PlayerController::OnPlayerMoveStateProcessAction.Add([&riding](glm::vec3, RoadTile* tile, bool enter) {
        if (tile == nullptr || tile->data == nullptr || tile->data->ActionType() != TileActionType::MoveForward) return;
        if (enter) riding = tile;
        else if (riding == tile) riding = nullptr;
    });
    std::set<std::string> hitched;
    for (int frame = 0; frame < 60 * 300 && GameStateManager::CurrentState() == GameState::Play; ++frame) {
        const PlayerMoveController* body = PlayerController::Current()->moveController.Get();
        if (riding != nullptr && body->grounded && !hitched.contains(Kind(*riding->data))) {
            hitched.insert(Kind(*riding->data));
            const float top = riding->transform().position().y;
            Hitch();
            SCOPED_TRACE(Kind(*riding->data));
            EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play);
            EXPECT_GT(body->Position().y, top - 0.5f) << "the ball fell through";
            continue;
        }
        RunFrames(1);
    }
    EXPECT_EQ(hitched, kinds);
    EXPECT_TRUE(RunUntil([] { return GameStateManager::CurrentState() == GameState::Complete; }, 60 * 60));
}

// Notes whose time comes inside a long frame still reach the running level's
// listeners (the automatic player steers by them), in order, once each.
TEST_F(LongFrameTest, NotesInsideALongFrameStillGoOut) {
    LoadStage("neon_drift", LevelMode::Hard);
    std::vector<int> heard;
    auto listen = LevelManager::OnMidiUpdate.Add([&heard](const NoteData& note) {
        if (heard.empty() || heard.back() != note.index) heard.push_back(note.index);
    });
    for (int frame = 0; frame < 60 * 300 && GameStateManager::CurrentState() == GameState::Play; ++frame) {
        if (frame % 120 == 60) Hitch();
        else RunFrames(1);
    }
    ASSERT_FALSE(heard.empty());
    for (std::size_t i = 1; i < heard.size(); ++i) ASSERT_EQ(heard[i], heard[i - 1] + 1) << "note " << heard[i - 1] + 1 << " was lost";
    EXPECT_EQ(heard.back(), MidiHelper::NoteDatas().back()->index);
}

}  // namespace
