// The ball the player sees meets every note on the beat: on built-in tracks
// played by the game itself, the drawn ball comes down on its tile, leaves it
// or flies through it at the note's time on the song clock, whatever the
// tile's kind.
#include "core/EnumText.h"
#include "core/GameStateManager.h"
#include "gameplay/PlayerController.h"
#include "gameplay/PlayerMoveController.h"
#include "level/LevelManager.h"
#include "level/LevelMap.h"
#include "level/RoadSegmentData.h"
#include "level/TileData.h"
#include "tests/support/HeadlessGameTest.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// What the player sees in one frame: the song clock and the height of the
// drawn ball's lowest point.
struct SeenFrame {
    float clock = 0.0f;
    float foot = 0.0f;
};
using Seen = std::vector<SeenFrame>;

// Closer than this to a tile's top, the drawn ball stands on it.
constexpr float OnTop = 0.01f;
// How far from its note the ball's meeting with the tile is looked for.
constexpr float NoteWindow = 0.15f;
constexpr float MostOff = 0.020f;
constexpr float MedianOff = 0.010f;
constexpr float NeverMet = std::numeric_limits<float>::infinity();

enum class Side { Above, On, Below };

Side SideOf(float foot, float top) {
    if (foot > top + OnTop) return Side::Above;
    if (foot < top - OnTop) return Side::Below;
    return Side::On;
}

// When the drawn ball reaches or leaves `top` between frames i - 1 and i: its
// way in the air is followed at the speed it has there, so a touch-down
// between two frames is placed where the fall meets the tile.
float CrossingTime(const Seen& seen, std::size_t i, float top) {
    const SeenFrame& a = seen[i - 1];
    const SeenFrame& b = seen[i];
    const auto along = [&](const SeenFrame& near, const SeenFrame& far) {
        const float speed = (near.foot - far.foot) / (near.clock - far.clock);
        const float at = speed != 0.0f ? near.clock + (top - near.foot) / speed : near.clock;
        return std::clamp(at, a.clock, b.clock);
    };
    const Side from = SideOf(a.foot, top);
    const Side to = SideOf(b.foot, top);
    if (from == Side::Above && to == Side::On && i >= 2 && SideOf(seen[i - 2].foot, top) == Side::Above)
        return along(a, seen[i - 2]);
    if (from == Side::On && to == Side::Above && i + 1 < seen.size() && SideOf(seen[i + 1].foot, top) == Side::Above)
        return along(b, seen[i + 1]);
    const float share = a.foot != b.foot ? (a.foot - top) / (a.foot - b.foot) : 1.0f;
    return a.clock + (b.clock - a.clock) * std::clamp(share, 0.0f, 1.0f);
}

// The moment nearest to the note at which the drawn ball comes down on the
// tile's top or leaves it; none for a ball that rolls on over it.
std::optional<float> StandingOffset(const Seen& seen, float note, float top) {
    std::optional<float> best;
    bool rollsOver = false;
    for (std::size_t i = 1; i < seen.size(); ++i) {
        if (seen[i].clock < note - NoteWindow) continue;
        if (seen[i - 1].clock > note + NoteWindow) break;
        const Side before = SideOf(seen[i - 1].foot, top);
        const Side after = SideOf(seen[i].foot, top);
        if (seen[i - 1].clock <= note && note <= seen[i].clock) rollsOver = before == Side::On && after == Side::On;
        if (before == after) continue;
        const float off = CrossingTime(seen, i, top) - note;
        if (!best || std::abs(off) < std::abs(*best)) best = off;
    }
    if (best || rollsOver) return best;
    return NeverMet;
}

// A tile the ball flies through, lifted onto its arc: the moment nearest to
// the note at which the drawn ball's way passes the tile's top, or touches it
// where the way turns.
float PassingOffset(const Seen& seen, float note, float top) {
    float best = NeverMet;
    const auto take = [&](float at) {
        if (std::abs(at - note) < std::abs(best)) best = at - note;
    };
    for (std::size_t i = 1; i + 1 < seen.size(); ++i) {
        if (seen[i].clock < note - NoteWindow) continue;
        if (seen[i - 1].clock > note + NoteWindow) break;
        const SeenFrame& a = seen[i - 1];
        const SeenFrame& b = seen[i];
        const SeenFrame& c = seen[i + 1];
        if ((a.foot > top) != (b.foot > top))
            take(a.clock + (b.clock - a.clock) * (a.foot - top) / (a.foot - b.foot));
        // The top of the way, from the parabola through the three frames.
        const float slope = (b.foot - a.foot) / (b.clock - a.clock);
        const float curve = ((c.foot - b.foot) / (c.clock - b.clock) - slope) / (c.clock - a.clock);
        const bool turns = (b.foot - a.foot) * (c.foot - b.foot) <= 0.0f && curve != 0.0f;
        if (turns && std::abs(b.foot - top) <= OnTop)
            take(std::clamp(0.5f * (a.clock + b.clock) - slope / (2.0f * curve), a.clock, c.clock));
    }
    return best;
}

struct LandingTrack {
    const char* stage;
    LevelMode mode;
};

struct Meeting {
    std::string where;
    float off = 0.0f;
};

std::string KindOf(const TileData& tile, bool runStart) {
    static const std::map<MoveType, std::string> ways{{MoveType::Run, "run"},
                                                      {MoveType::Jump, "jump"},
                                                      {MoveType::CrossJump, "cross jump"},
                                                      {MoveType::Fly, "fly"}};
    const auto way = ways.find(tile.moveType);
    return fmt::format("{} size {}{} {}", tile.shape == TileShape::Square ? "Tile" : "Circle", tile.size,
                       tile.ActionType() == TileActionType::MoveForward ? " sliding" : "",
                       runStart ? "run start" : way != ways.end() ? way->second : "other");
}

// One track of every stage; between them they hold every kind of tile the
// ball lands on, leaves from or flies through.
const LandingTrack LandingTracks[] = {
    {"sunrise_run", LevelMode::Hard},      {"neon_drift", LevelMode::Expert},
    {"paper_lanterns", LevelMode::Medium}, {"tidal_steps", LevelMode::Hard},
    {"clockwork_garden", LevelMode::Easy}, {"starlight_arcade", LevelMode::Medium},
};

const char* const EveryKind[] = {
    "Tile size 1 run start",   "Tile size 1 sliding run start",   "Tile size 1 jump",
    "Tile size 1 cross jump",  "Tile size 2 jump",                "Tile size 2 cross jump",
    "Circle size 1 run start", "Circle size 1 jump",              "Circle size 1 cross jump",
    "Circle size 2 run start", "Circle size 2 sliding run start", "Circle size 2 jump",
    "Circle size 2 cross jump",
};

class BallLandingTest : public HeadlessGameTest {
protected:
    // Plays the track by itself and gives, by tile kind, how far from each
    // note the drawn ball met the note's tile.
    void Play(const LandingTrack& track, std::map<std::string, std::vector<Meeting>>& byKind) {
        LoadStageToReady(track.stage, track.mode);
        if (HasFatalFailure()) return;
        GameStateManager::Play();
        Seen seen;
        for (int frame = 0; frame < 60 * 600; ++frame) {
            RunFrames(1);
            if (GameStateManager::CurrentState() != GameState::Play) {
                if (!seen.empty()) break;
                continue;
            }
            const PlayerController* player = PlayerController::Current();
            const PlayerMoveController* body = player != nullptr ? player->moveController.Get() : nullptr;
            if (body == nullptr) continue;
            seen.push_back({LevelManager::GetRealtime(), body->SubPosition().y - body->bodyRadius});
        }
        const LevelMap* map = LevelManager::GetLevelMap();
        ASSERT_NE(map, nullptr);
        ASSERT_NE(map->endPointSegment, nullptr);
        ASSERT_FALSE(seen.empty());
        const TileData* last = nullptr;
        for (const auto& segment : map->roadDatas) {
            if (segment->index > map->endPointSegment->index) break;
            const TileData* tile = segment->GetBoneTile();
            const TileData* before = std::exchange(last, tile);
            // The ball is placed on the first note, not brought to it.
            if (tile == nullptr || !HasTile(tile->type())) continue;
            if (segment->atTime < seen.front().clock + NoteWindow) continue;
            const float top = tile->position.y;
            const std::optional<float> off = tile->moveType == MoveType::CrossJump
                                                 ? PassingOffset(seen, segment->atTime, top)
                                                 : StandingOffset(seen, segment->atTime, top);
            if (!off) continue;
            const bool runStart =
                tile->moveType == MoveType::Run && (before == nullptr || before->moveType != MoveType::Run);
            byKind[KindOf(*tile, runStart)].push_back(
                {fmt::format("{} {}, note at {:.3f} s", track.stage, ToString(track.mode), segment->atTime), *off});
        }
    }
};

TEST_F(BallLandingTest, EveryTileKindIsMetOnItsNote) {
    std::map<std::string, std::vector<Meeting>> byKind;
    bool first = true;
    for (const LandingTrack& track : LandingTracks) {
        // Each track from a fresh start, as the program plays it.
        if (!std::exchange(first, false)) {
            TearDown();
            SetUp();
        }
        Play(track, byKind);
    }
    for (auto& [kind, met] : byKind) {
        std::sort(met.begin(), met.end(), [](const Meeting& a, const Meeting& b) { return a.off < b.off; });
        const Meeting& worst = std::abs(met.front().off) > std::abs(met.back().off) ? met.front() : met.back();
        const std::string seenOff =
            std::isinf(worst.off) ? "never met" : fmt::format("{:+.1f} ms", worst.off * 1000.0f);
        EXPECT_LE(std::abs(worst.off), MostOff) << kind << ", " << worst.where << ": " << seenOff;
        const float median = met[met.size() / 2].off;
        EXPECT_LE(std::abs(median), MedianOff)
            << kind << ": median of " << met.size() << " is " << median * 1000.0f << " ms";
    }
    for (const char* kind : EveryKind) EXPECT_TRUE(byKind.contains(kind)) << kind << " is never met";
}

}  // namespace
