/*
 * Gives level tests one shared gtest check of a finished map. It goes from the links and order of
 * the segments to the bonus segment, then matches jump ends against the tiles that were laid, and
 * last looks for a safe lane along the run.
 */
#pragma once
// Walks a set-up map and checks that it is well formed.
#include "level/LevelMap.h"
#include "level/LevelMaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// A failed ASSERT leaves this function only; the calling test goes on after it.
inline void ExpectWellFormed(const LevelMap& map) {
    ASSERT_FALSE(map.roadDatas.empty());
    ASSERT_NE(map.endPointSegment, nullptr);
    const int end = map.PositionOf(map.endPointSegment);
    ASSERT_GE(end, 0);
    ASSERT_EQ(end + 2, static_cast<int>(map.roadDatas.size())) << "the bonus segment follows the end note";
    for (int i = 0; i < end; ++i) {
        const RoadSegmentData& a = *map.roadDatas[static_cast<std::size_t>(i)];
        const RoadSegmentData& b = *map.roadDatas[static_cast<std::size_t>(i + 1)];
        EXPECT_EQ(a.nextSegment, &b) << i;
        EXPECT_EQ(b.preSegment, &a) << i;
        // Equal times and indexes are allowed, because the last note of a chord may get a segment
        // of its own at the same time.
        EXPECT_LE(a.atTime, b.atTime) << i;
        EXPECT_LE(a.index, b.index) << i;
    }
    const RoadSegmentData& bonus = *map.roadDatas.back();
    EXPECT_GT(bonus.atTime, map.endPointSegment->atTime);
    EXPECT_GT(bonus.index, map.endPointSegment->index);
    EXPECT_EQ(map.bonusSegmentIndex, bonus.index);
    EXPECT_GT(map.bonusStartPosition.z, map.endPosition.z);

    // Collected over the whole map first, since a jump may end on a tile of a later segment.
    std::vector<glm::vec3> tiles;
    for (const auto& seg : map.roadDatas) {
        for (const auto& piece : seg->pieceDatas) {
            for (const auto& tile : piece->tiles) {
                if (tile && HasTile(tile->type())) {
                    EXPECT_GE(tile->lane(), 0);
                    EXPECT_LE(tile->lane(), 4);
                    EXPECT_TRUE(std::isfinite(tile->position.y) && std::isfinite(tile->position.z));
                    tiles.push_back(tile->position);
                }
            }
        }
    }
    int jumps = 0;
    for (const auto& seg : map.roadDatas) {
        for (const auto& point : seg->moveActionPoints) {
            if (!point->applyEndOffset || point->type == MoveType::Fly) continue;
            ++jumps;
            // Height and distance along the road are compared, to within 0.001; x is not, so a
            // landing in another lane also counts.
            const bool lands = std::any_of(tiles.begin(), tiles.end(), [&](const glm::vec3& t) {
                return std::abs(t.z - point->end.z) < 1e-3f && std::abs(t.y - point->end.y) < 1e-3f;
            });
            EXPECT_TRUE(lands) << "segment " << seg->index << " jump to z " << point->end.z;
            EXPECT_GT(point->end.z, point->start.z) << "segment " << seg->index;
        }
    }
    // Without this a map that has no jumps would pass the loop above unchecked.
    EXPECT_GT(jumps, 0);
    // From the run's start on, every laid segment offers a safe tile.
    const int from = map.PositionOf(map.checkPointSegment);
    ASSERT_GE(from, 0);
    for (int i = from; i <= end; ++i) {
        const RoadSegmentData& seg = *map.roadDatas[static_cast<std::size_t>(i)];
        if (seg.pieceDatas.empty()) continue;
        EXPECT_GE(seg.pieceDatas.front()->Stayable(), 0) << "segment " << seg.index;
    }
}
