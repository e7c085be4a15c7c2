#pragma once
// What the scripted players share: the reference screen, one finger on it
// through the headless input script, the road read ahead as a player reads
// it, and the built-in tracks.
#include "core/GameStateManager.h"
#include "core/LevelMode.h"
#include "level/LevelMap.h"
#include "level/RoadPieceData.h"
#include "level/RoadSegmentData.h"
#include "level/TileData.h"
#include "platform/headless/HeadlessBackend.h"

#include <glm/vec2.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace scripted_play {

// The reference screen, in pixels.
constexpr float ScreenWidth = 1080.0f;
// A drag of half the screen's width crosses the road's five lanes.
constexpr float PixelsPerLane = ScreenWidth * 0.5f / 5.0f;
// The time to lift the finger and put it down again.
constexpr double LiftSeconds = 0.1;
constexpr double RetapSeconds = 0.5;
// The finger goes down here, and is lifted before it leaves the screen.
constexpr glm::vec2 Home{ScreenWidth * 0.5f, 960.0f};
constexpr float EdgeMargin = 40.0f;
constexpr int FrameCap = 60 * 600;

inline bool Ended(GameState state) {
    return state == GameState::Complete || state == GameState::WaitGameOver || state == GameState::GameOver;
}

// One note of the road as the player reads it ahead: when the ball gets
// there, the lane the player picks to land in, and the lanes the road under
// the ball spans until the next note.
struct Landing {
    float atTime = 0.0f;
    float x = 0.0f;
    float lowX = 0.0f;
    float highX = 0.0f;
    // The ball rolls on to the next note rather than jumping.
    bool rolls = false;
    // The note's index in the level, as a death names it.
    int segment = 0;
};

inline bool Safe(const TileData& tile) {
    return tile.ActionType() != TileActionType::Trap && !IsObstacleObject(tile.element);
}

// Note by note, the safe landing nearest to the one before: a player keeps
// the ball where it is when the road lets it, and goes for the stars.
inline std::vector<Landing> ReadRoad(const LevelMap& map) {
    std::vector<Landing> landings;
    float previous = 0.0f;
    for (const auto& segment : map.roadDatas) {
        if (segment->pieceDatas.empty()) continue;
        Landing landing{segment->atTime, previous, 99.0f, -99.0f};
        float best = 99.0f;
        for (const auto& piece : segment->pieceDatas) {
            for (int lane = 0; lane < RoadPieceData::LaneCount; ++lane) {
                const TileData* tile = piece->GetTileByIndex(lane);
                if (tile == nullptr || !HasTile(tile->type())) continue;
                landing.lowX = std::min(landing.lowX, tile->position.x);
                landing.highX = std::max(landing.highX, tile->position.x);
                const bool onTheNote = piece == segment->pieceDatas.front();
                if (onTheNote) landing.rolls = landing.rolls || tile->moveType == MoveType::Run;
                // A star is worth the way; otherwise the nearest lane.
                const float cost = tile->element == NoteObjectType::X1Star ? -1.0f : std::abs(tile->position.x - previous);
                if (onTheNote && Safe(*tile) && cost < best) {
                    best = cost;
                    landing.x = tile->position.x;
                    landing.segment = tile->segmentIndex;
                }
            }
        }
        if (best > 90.0f) continue;
        previous = landing.x;
        landings.push_back(landing);
    }
    return landings;
}

// One finger on the screen: put down to start or resume play, moved by
// drags, lifted and put down again when it reaches the edge of the screen.
class Finger {
public:
    explicit Finger(engine::HeadlessBackend& backend) : backend(backend) {}

    // Puts the finger down when the game waits for a tap, and taps again when
    // the game did not take one (the screen was still fading in). True when
    // it is down in play and may steer this frame.
    bool ReadyToSteer(double now) {
        const GameState state = GameStateManager::CurrentState();
        const bool waiting = state == GameState::Ready || state == GameState::Pause;
        if (!down) {
            if (now >= liftedUntil && (waiting || state == GameState::Play)) {
                Touch(engine::TouchPhase::Began, Home);
                pressedAt = now;
            }
            return false;
        }
        if (waiting && now - pressedAt > RetapSeconds) Lift(now);
        return state == GameState::Play;
    }

    // Drags by dx pixels; lifts instead when that would leave the screen.
    // False when the finger did not move.
    bool MoveBy(float dx, double now) {
        const float x = at.x + dx;
        if (x < EdgeMargin || x > ScreenWidth - EdgeMargin) {
            Lift(now);
            return false;
        }
        Touch(engine::TouchPhase::Moved, {x, at.y});
        return true;
    }

private:
    void Lift(double now) {
        Touch(engine::TouchPhase::Ended, at);
        liftedUntil = now + LiftSeconds;
    }

    void Touch(engine::TouchPhase phase, glm::vec2 to) {
        backend.inputScript().AddTouch(backend.framesStarted(), phase, 0, to);
        at = to;
        down = phase != engine::TouchPhase::Ended;
    }

    engine::HeadlessBackend& backend;
    glm::vec2 at = Home;
    bool down = false;
    double liftedUntil = 0.0;
    double pressedAt = 0.0;
};

struct Track {
    const char* stage;
    LevelMode mode;
};

// Every built-in track in the catalogue's Easy, Medium and Hard modes.
inline constexpr Track BuiltInTracks[] = {
    {"sunrise_run", LevelMode::Easy},      {"sunrise_run", LevelMode::Medium},      {"sunrise_run", LevelMode::Hard},
    {"neon_drift", LevelMode::Easy},       {"neon_drift", LevelMode::Medium},       {"neon_drift", LevelMode::Hard},
    {"paper_lanterns", LevelMode::Easy},   {"paper_lanterns", LevelMode::Medium},   {"paper_lanterns", LevelMode::Hard},
    {"tidal_steps", LevelMode::Easy},      {"tidal_steps", LevelMode::Medium},      {"tidal_steps", LevelMode::Hard},
    {"clockwork_garden", LevelMode::Easy}, {"clockwork_garden", LevelMode::Medium}, {"clockwork_garden", LevelMode::Hard},
    {"starlight_arcade", LevelMode::Easy}, {"starlight_arcade", LevelMode::Medium}, {"starlight_arcade", LevelMode::Hard},
};

}  // namespace scripted_play
