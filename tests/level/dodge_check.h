#pragma once
// The dodges a laid level asks of the ball: from each lane the ball may
// stand on where one note's road ends, to the nearest lane it may land on at
// the next note, wherever that way starts on or crosses a lane of the next
// note that kills or drops the ball. One per note, the longest way.
#include "level/LevelMap.h"
#include "level/RoadPieceData.h"
#include "level/TileData.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

struct Dodge {
    int note = 0;
    float atTime = 0.0f;
    int lanes = 0;
    // From the note before.
    float seconds = 0.0f;
};

namespace dodge_check {

constexpr int Lanes = RoadPieceData::LaneCount;

struct PieceLanes {
    bool safe[Lanes] = {};
    bool unsafe[Lanes] = {};
    bool any = false;
};

inline PieceLanes LanesOf(const RoadPieceData& piece) {
    PieceLanes lanes;
    for (int lane = 0; lane < Lanes; ++lane) {
        const TileData* tile = piece.GetTileByIndex(lane);
        if (tile == nullptr || !HasTile(tile->type())) continue;
        const bool unsafe = tile->isDangerous() || IsObstacleObject(tile->element);
        (unsafe ? lanes.unsafe : lanes.safe)[lane] = true;
        lanes.any = lanes.any || !unsafe;
    }
    return lanes;
}

// Where the ball leaves a segment from: its last piece with a safe tile.
inline PieceLanes Leaving(const RoadSegmentData& segment) {
    for (auto piece = segment.pieceDatas.rbegin(); piece != segment.pieceDatas.rend(); ++piece) {
        const PieceLanes lanes = LanesOf(**piece);
        if (lanes.any) return lanes;
    }
    return {};
}

}  // namespace dodge_check

inline std::vector<Dodge> DodgesPastObstacles(const LevelMap& map) {
    using namespace dodge_check;
    std::vector<Dodge> dodges;
    const RoadSegmentData* before = nullptr;
    for (const auto& segment : map.roadDatas) {
        if (segment->pieceDatas.empty()) continue;
        const PieceLanes landing = LanesOf(*segment->pieceDatas.front());
        if (!landing.any) continue;
        Dodge longest{segment->index, segment->atTime, 0, 0.0f};
        const PieceLanes leaving = before != nullptr ? Leaving(*before) : PieceLanes{};
        for (int from = 0; from < Lanes; ++from) {
            if (!leaving.safe[from]) continue;
            int lanes = Lanes;
            bool past = false;
            for (int to = 0; to < Lanes; ++to) {
                if (!landing.safe[to]) continue;
                bool crosses = false;
                for (int lane = std::min(from, to); lane <= std::max(from, to); ++lane)
                    crosses = crosses || landing.unsafe[lane];
                const int way = std::abs(to - from);
                if (way < lanes || (way == lanes && past && !crosses)) {
                    lanes = way;
                    past = crosses;
                }
            }
            if (past && lanes > longest.lanes) longest.lanes = lanes;
        }
        if (longest.lanes > 0) {
            longest.seconds = segment->atTime - before->atTime;
            dodges.push_back(longest);
        }
        before = segment.get();
    }
    return dodges;
}
