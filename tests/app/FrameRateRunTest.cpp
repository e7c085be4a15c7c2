// One finger path, given in seconds, played through the program at several
// frame rates: the ball travels the same way whatever the rate, so it meets
// the same tiles, stars and obstacles, and each run ends on the same result
// line. The path is recorded once from a player steering by the road's
// lanes at 60 frames a second.
#include "tests/app/AppProcess.h"
#include "tests/support/HeadlessGameTest.h"

#include "core/EnumText.h"
#include "core/GameStateManager.h"
#include "gameplay/InputController.h"
#include "gameplay/PlayerController.h"
#include "gameplay/PlayerMoveController.h"
#include "level/LevelManager.h"
#include "level/LevelMap.h"
#include "level/RoadPieceData.h"
#include "level/RoadSegmentData.h"
#include "level/TileData.h"
#include "platform/engine/Time.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/input/Screen.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

// Named: the program's test files compile together in batches.
namespace frame_rate_run {

using namespace app_process;

// The finger goes down here, once every run has reached its Ready screen,
// and stays down to the end.
constexpr glm::vec2 Home{540.0f, 960.0f};
constexpr double DownAt = 20.0;
// A fast swipe, per frame of the recording.
constexpr float MaxPixelsPerFrame = 50.0f;
// The ball is in its lane this long before each note, so that a frame's
// difference in when the song starts changes nothing.
constexpr float Settled = 0.15f;
constexpr float ReachX = 2.4f;
constexpr int RecordFrames = 60 * 400;

// A note as the player reads it: when the ball gets there, the lane it
// lands in, and the lanes the road spans when it rolls on from there.
struct Landing {
    float atTime = 0.0f;
    float x = 0.0f;
    float lowX = 99.0f;
    float highX = -99.0f;
    bool rolls = false;
};

bool Safe(const TileData& tile) {
    return tile.ActionType() != TileActionType::Trap && !IsObstacleObject(tile.element);
}

// Note by note, the safe lane nearest the one before, a star's first.
std::vector<Landing> ReadRoad(const LevelMap& map) {
    std::vector<Landing> road;
    float previous = 0.0f;
    for (const auto& segment : map.roadDatas) {
        if (segment->pieceDatas.empty()) continue;
        Landing landing{segment->atTime, previous};
        float best = 99.0f;
        for (const auto& piece : segment->pieceDatas) {
            const bool onTheNote = piece == segment->pieceDatas.front();
            for (int lane = 0; lane < RoadPieceData::LaneCount; ++lane) {
                const TileData* tile = piece->GetTileByIndex(lane);
                if (tile == nullptr || !HasTile(tile->type())) continue;
                landing.lowX = std::min(landing.lowX, tile->position.x);
                landing.highX = std::max(landing.highX, tile->position.x);
                if (!onTheNote) continue;
                landing.rolls = landing.rolls || tile->moveType == MoveType::Run;
                const float cost = tile->element == NoteObjectType::X1Star ? -1.0f : std::abs(tile->position.x - previous);
                if (Safe(*tile) && cost < best) {
                    best = cost;
                    landing.x = tile->position.x;
                }
            }
        }
        if (best > 90.0f) continue;
        previous = landing.x;
        road.push_back(landing);
    }
    return road;
}

// Steers the ball's target so that the ball is on each note's lane a little
// before the note, and writes every touch down with its time.
class PathRecorder {
public:
    PathRecorder(engine::HeadlessBackend& backend, std::vector<Landing> road) : backend(backend), road(std::move(road)) {}

    void Act() {
        const double now = static_cast<double>(backend.framesStarted()) * backend.frameDelta();
        if (!down) {
            if (now + 1e-9 >= DownAt) Touch(now, engine::TouchPhase::Began, Home);
            return;
        }
        PlayerMoveController* body = Body();
        if (body == nullptr || GameStateManager::CurrentState() != GameState::Play) return;
        const float step = std::clamp((Aim(*body) - body->right.x) / UnitsPerPixel(), -MaxPixelsPerFrame, MaxPixelsPerFrame);
        if (std::abs(step) >= 0.5f) Touch(now, engine::TouchPhase::Moved, {finger.x + step, finger.y});
    }

    const std::string& script() const { return text; }

private:
    static PlayerMoveController* Body() {
        PlayerController* player = PlayerController::Current();
        return player != nullptr ? player->moveController.Get() : nullptr;
    }

    static float UnitsPerPixel() {
        const InputController* input = InputController::controller();
        return input->touchWidth * input->dragSpeed / static_cast<float>(engine::Screen::width());
    }

    // The target that brings the ball onto the next note's lane `Settled`
    // before it: past the lane while time is short, the lane itself after.
    float Aim(const PlayerMoveController& body) const {
        const float clock = LevelManager::GetRealtime();
        const auto next = std::find_if(road.begin(), road.end(), [clock](const Landing& l) { return l.atTime > clock; });
        if (next == road.end()) return body.right.x;
        const float left = next->atTime - Settled - clock;
        const float x = body.Position().x;
        const float fade = std::exp(-body.smoothX * std::max(0.0f, left));
        float aim = fade < 0.999f ? (next->x - x * fade) / (1.0f - fade) : next->x;
        aim = std::clamp(aim, next->x - 1.0f, next->x + 1.0f);
        if (next != road.begin() && std::prev(next)->rolls) aim = std::clamp(aim, std::prev(next)->lowX, std::prev(next)->highX);
        return std::clamp(aim, -ReachX, ReachX);
    }

    void Touch(double now, engine::TouchPhase phase, glm::vec2 at) {
        backend.inputScript().AddTouch(backend.framesStarted(), phase, 0, at);
        text += fmt::format("{:.6f}s touch {} 0 {:.2f} {:.2f}\n", now, phase == engine::TouchPhase::Began ? "Began" : "Moved",
                            at.x, at.y);
        finger = at;
        down = true;
    }

    engine::HeadlessBackend& backend;
    std::vector<Landing> road;
    glm::vec2 finger = Home;
    bool down = false;
    std::string text;
};

struct Track {
    const char* stage;
    LevelMode mode;
};

class FrameRateRunTest : public HeadlessGameTest, public ::testing::WithParamInterface<Track> {
protected:
    // The path the recorder steers at 60 frames a second, as a script.
    std::string RecordPath(const Track& track) {
        LoadStageToReady(track.stage, track.mode, false);
        PathRecorder recorder(Backend(), ReadRoad(*LevelManager::GetLevelMap()));
        for (int frame = 0; frame < RecordFrames; ++frame) {
            const GameState state = GameStateManager::CurrentState();
            if (state == GameState::Complete || state == GameState::GameOver) break;
            recorder.Act();
            RunFrames(1);
        }
        return recorder.script();
    }
};

TEST_P(FrameRateRunTest, OneFingerPathEndsTheSameAtEveryFrameRate) {
    const Track& track = GetParam();
    const std::string path = RecordPath(track);
    ASSERT_FALSE(HasFatalFailure());
    const fs::path folder = fs::path(dataDir) / "runs";
    fs::create_directories(folder);
    const fs::path script = folder / "path.script";
    std::ofstream(script) << path;
    const int rates[] = {30, 60, 120, 144};
    std::vector<Child> children(std::size(rates));
    for (std::size_t i = 0; i < std::size(rates); ++i) {
        const std::string fps = std::to_string(rates[i]);
        children[i].pid = Spawn({"--headless", "--data-dir", (folder / ("data" + fps)).string(), "--stage", track.stage,
                                 "--mode", std::string(ToString(track.mode)), "--fps", fps, "--input-script",
                                 script.string()},
                                noDisplay, folder / ("out" + fps + ".txt"));
    }
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < std::size(rates); ++i) {
        const int code = children[i].Join();
        const std::string output = ReadFile(folder / ("out" + std::to_string(rates[i]) + ".txt"));
        EXPECT_EQ(code, 0) << rates[i] << " fps:\n" << Tail(output);
        lines.push_back(LastLine(output));
    }
    RecordProperty("result", lines[1]);
    // The path plays the track through at the rate it was recorded at.
    EXPECT_EQ(lines[1].rfind("result state=Complete", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find("stars=3"), std::string::npos) << lines[1];
    for (std::size_t i = 0; i < std::size(rates); ++i) EXPECT_EQ(lines[i], lines[1]) << rates[i] << " fps";
}

// Four stages, two of them on their hardest track.
const Track Tracks[] = {
    {"sunrise_run", LevelMode::Medium},
    {"paper_lanterns", LevelMode::Hard},
    {"clockwork_garden", LevelMode::Hard},
    {"starlight_arcade", LevelMode::Easy},
};

INSTANTIATE_TEST_SUITE_P(BuiltInTracks, FrameRateRunTest, ::testing::ValuesIn(Tracks),
                         [](const ::testing::TestParamInfo<Track>& info) {
                             return std::string(info.param.stage) + "_" + std::string(ToString(info.param.mode));
                         });

}  // namespace frame_rate_run
