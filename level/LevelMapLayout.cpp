// Road layout of a generated level: move types, lanes, heights, lands and
// obstacles per segment.
#include "level/LevelMap.h"
#include "level/LevelMaths.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {
enum class HeightMode { None, Fast, Slow };
enum class ObstacleKind { FakeTiles = 0, Thorns = 1, Hammers = 2 };

using Land = LandPlan;

bool IsJumpLike(MoveType move) { return move == MoveType::Jump || move == MoveType::CrossJump; }

// Everything the layout carries from one segment to the next.
struct LayoutState {
    // Lands are plans over the tuning's lands and forms: a segment's land
    // is a few words, not a copy of the tuning's strings and lists.
    Land currentLand;
    Land land;
    Land prevLandLaid;
    MoveType prevMove = MoveType::Run;
    RoadSegmentData* prevSeg = nullptr;
    const NoteList* prevCombo = nullptr;
    int nextLane = 2;
    int prevLane = 2;
    bool directionLeft = true;
    int runCredit = 1;
    HeightMode heightMode = HeightMode::None;
    int downCountdown = 2;
    bool raised = false;
    float offsetY = 0.0f;
    float prevOffsetY = 0.0f;
    int lastNextComboClass = -1;
    ObstacleKind obstacleKind = ObstacleKind::FakeTiles;
    int formCounters[3] = {0, 0, 0};
    float lastObstacleDistance = 0.0f;
    bool prevWasRun = false;
    int starCounter = 1;
    int prevMovingAction = 0;
    int lastRelaid = -2;
    std::vector<RoadSegmentData*> diamondRun;
};

// The list place of the first note of each index (-1 for none), for the
// layout's neighbour lookups; empty when the list is not in index order or
// its indexes are sparse (the lookup by halving answers then).
std::vector<int> FirstPlaceByIndex(const NoteList* notes) {
    std::vector<int> byIndex;
    if (!notes || notes->empty()) return byIndex;
    const int last = notes->back()->index;
    if (last < 0 || static_cast<std::size_t>(last) > 4 * notes->size() + 16) return byIndex;
    byIndex.assign(static_cast<std::size_t>(last) + 1, -1);
    int previous = -1;
    for (std::size_t p = 0; p < notes->size(); ++p) {
        const int index = (*notes)[p]->index;
        if (index < previous) return {};
        previous = index;
        if (index >= 0 && byIndex[static_cast<std::size_t>(index)] < 0)
            byIndex[static_cast<std::size_t>(index)] = static_cast<int>(p);
    }
    return byIndex;
}

// A note and its place in the list; -1 when the place is not known.
struct PlacedNote {
    const NoteData* note = nullptr;
    int place = -1;
};

// The lanes of a piece the ball may stand on, and those with a tile that
// kills or drops it, a bit a lane.
struct LaneMasks {
    unsigned safe = 0;
    unsigned unsafe = 0;
};

LaneMasks MasksOf(const RoadPieceData& piece) {
    LaneMasks masks;
    for (int lane = 0; lane < RoadPieceData::LaneCount; ++lane) {
        const TileData* tile = piece.GetTileByIndex(lane);
        if (tile == nullptr || !HasTile(tile->type())) continue;
        const bool unsafe = tile->isDangerous() || IsObstacleObject(tile->element);
        (unsafe ? masks.unsafe : masks.safe) |= 1u << lane;
    }
    return masks;
}

// Lanes a to b, both included, a bit a lane.
unsigned LanesBetween(int a, int b) {
    const int low = std::min(a, b);
    const int high = std::max(a, b);
    return ((2u << high) - 1u) & ~((1u << low) - 1u);
}

// Whether a ball on any safe tile where `from` ends reaches the nearest safe
// tile of `to`'s note in the time the fair dodge timing gives it, wherever
// its way starts on or crosses a lane that is unsafe there. Ways clear of
// obstacles are the layout's own concern.
bool DodgeInTime(const RoadSegmentData& from, const RoadSegmentData& to) {
    if (to.pieceDatas.empty()) return true;
    const LaneMasks landing = MasksOf(*to.pieceDatas.front());
    LaneMasks leaving;
    for (auto piece = from.pieceDatas.rbegin(); piece != from.pieceDatas.rend() && leaving.safe == 0; ++piece)
        leaving = MasksOf(**piece);
    const float seconds = to.atTime - from.atTime;
    for (int start = 0; start < RoadPieceData::LaneCount; ++start) {
        if ((leaving.safe >> start & 1u) == 0) continue;
        // The nearest landing, a clear way before one as near past an obstacle.
        int lanes = RoadPieceData::LaneCount;
        bool pastObstacle = false;
        for (int end = 0; end < RoadPieceData::LaneCount; ++end) {
            if ((landing.safe >> end & 1u) == 0) continue;
            const int way = std::abs(end - start);
            const bool past = (LanesBetween(start, end) & landing.unsafe) != 0;
            if (way < lanes || (way == lanes && pastObstacle && !past)) {
                lanes = way;
                pastObstacle = past;
            }
        }
        if (pastObstacle && seconds < LevelMaths::configs.fairDodge.SecondsFor(lanes)) return false;
    }
    return true;
}

struct MoveChoice {
    MoveType move = MoveType::Jump;
    int credit = 1;
    int lane = 2;
};
}  // namespace

const NoteList* LevelMap::GetNoteDataCombo(const RoadSegmentData& segmentData, int& noteType) const {
    const NoteData* note = segmentData.sourceNote ? segmentData.sourceNote : GetNoteDataByIndex(segmentData.index);
    return ComboOf(note, noteType);
}

void LevelMap::SetupRoadDatas(float /*roadPieceScale*/, float startTime, float levelDifficult, bool isSimpleSegment,
                              bool isSimpleHeight) {
    if (roadDatas.empty()) return;
    const GameplayConfigs& tuning = LevelMaths::configs;
    const float end = roadDatas.back()->atTime;
    const auto progress = [end](const RoadSegmentData& seg) { return end != 0.0f ? seg.atTime / end : 0.0f; };
    const auto stepHeight = [isSimpleHeight](float len) {
        return isSimpleHeight ? 0.0f : LevelMaths::CalculateTileHeight(len);
    };
    LayoutState s;
    // Runs of segments share a tuning land: its plan is made once for a run.
    const GameplayConfigs::LandProperties* tunedLand = nullptr;
    Land tunedPlan;
    const auto landAt = [&](float process) {
        const GameplayConfigs::LandProperties& tuned = LevelMaths::LandPropertiesAt(process);
        if (&tuned != tunedLand) {
            tunedPlan = Land::Of(tuned);
            tunedLand = &tuned;
        }
        return tunedPlan;
    };
    s.currentLand = landAt(0.0f);
    s.prevSeg = roadDatas.front().get();
    const int minClass = ToInt(minNoteType);
    // The next note's combo is asked again as the next segment's own: the
    // last answer is kept for that one pass.
    const NoteData* askedNote = nullptr;
    const NoteList* askedRun = nullptr;
    int askedClass = -1;
    const auto comboOf = [&](PlacedNote placed, int& noteType) {
        if (!placed.note || placed.note != askedNote) {
            askedRun = ComboAt(placed.place, placed.note, askedClass);
            askedNote = placed.note;
        }
        noteType = askedClass;
        return askedRun;
    };
    const std::vector<int> byIndex = FirstPlaceByIndex(notes);
    const auto noteByIndex = [&](int index) -> PlacedNote {
        if (byIndex.empty()) return {GetNoteDataByIndex(index), -1};
        if (index < 0 || static_cast<std::size_t>(index) >= byIndex.size()) return {};
        const int place = byIndex[static_cast<std::size_t>(index)];
        return place < 0 ? PlacedNote{} : PlacedNote{(*notes)[static_cast<std::size_t>(place)].get(), place};
    };

    for (std::size_t i = 0; i < roadDatas.size(); ++i) {
        Guard("SetupRoadDatas", [&] {
            RoadSegmentData& seg = *roadDatas[i];
            const float prevLength = s.prevSeg->length;
            // 1. The combo that holds this note and its neighbours.
            int comboClass = -1;
            // Segments follow the notes one to one, so a segment's place is
            // its note's; ComboAt checks that before it trusts the place.
            const NoteData* own = seg.sourceNote ? seg.sourceNote : GetNoteDataByIndex(seg.index);
            const NoteList* combo = comboOf({own, static_cast<int>(i)}, comboClass);
            const int first = combo && !combo->empty() ? combo->front()->index : seg.index;
            const int last = combo && !combo->empty() ? combo->back()->index : seg.index;
            const PlacedNote nextNote = noteByIndex(last + 1);
            const PlacedNote prevNote = noteByIndex(first - 1);

            // 2. How the ball takes it.
            MoveChoice choice{MoveType::Jump, 1, s.nextLane};
            const auto fastForm = [&](MoveType move) {
                choice = {move, 1, s.prevLane};
                if (s.prevMove != MoveType::Run && s.heightMode == HeightMode::Fast) {
                    s.offsetY += s.raised ? -stepHeight(prevLength) : stepHeight(prevLength);
                    s.raised = !s.raised;
                }
                s.heightMode = HeightMode::Fast;
            };
            const auto crossJump = [&] {
                if (isSimpleSegment) {
                    fastForm(MoveType::Jump);
                    return;
                }
                s.diamondRun.push_back(&seg);
                s.currentLand.landCount = 1;
                s.currentLand.tileSize = 1;
                choice = {MoveType::CrossJump, 1, LevelMaths::Clamp(s.prevLane, 1, 3)};
                s.heightMode = HeightMode::Fast;
            };
            if (!combo) {
                if (i == 0) {
                    choice = {MoveType::Run, s.runCredit - 1, s.nextLane};
                } else if (s.prevMove != MoveType::Run) {
                    s.offsetY += stepHeight(prevLength);
                }
            } else if (comboClass == minClass) {
                if (!nextNote.note || !prevNote.note) {
                    // a jump from the walked lane
                } else {
                    int nextClass = -1;
                    const NoteList* nextCombo = comboOf(nextNote, nextClass);
                    s.lastNextComboClass = nextClass;
                    if (!nextCombo || combo->size() < 3) {
                        // a jump from the walked lane
                    } else if (!IsJumpLike(s.prevMove)) {
                        fastForm(MoveType::Jump);
                    } else if (seg.deltaTimeWithNext <= tuning.breakCombo * MinNoteDeltaTime) {
                        crossJump();
                    } else if (s.lastNextComboClass == comboClass) {
                        fastForm(MoveType::Run);
                    } else {
                        crossJump();
                    }
                }
            } else if (s.runCredit == 0) {
                // a jump from the walked lane
            } else if (s.prevMove == MoveType::Run && combo != s.prevCombo) {
                // a jump from the walked lane
            } else if (s.lastNextComboClass == minClass) {
                choice = {MoveType::Run, s.runCredit, s.nextLane};
            } else {
                choice = {MoveType::Run, s.runCredit - 1, s.nextLane};
                const int d = s.heightMode == HeightMode::Slow ? s.downCountdown : 2;
                if (d == 0) {
                    s.offsetY += stepHeight(prevLength);
                    s.downCountdown = 2;
                    s.raised = true;
                } else {
                    if (s.heightMode == HeightMode::Slow && s.raised) {
                        if (seg.deltaTimeWithPrev * speed >= tuning.minDistanceToDown) {
                            s.offsetY -= stepHeight(prevLength);
                            s.raised = false;
                        }
                    } else {
                        s.raised = false;
                    }
                    s.downCountdown = d - 1;
                }
                s.heightMode = HeightMode::Slow;
            }
            s.runCredit = choice.credit;
            const int lane = choice.lane;

            // 3. The song ends on a jump.
            const MoveType move = i + 1 == roadDatas.size() ? MoveType::Jump : choice.move;

            // 4. Obstacles.
            s.land = s.currentLand;
            Land& land = s.land;
            // Shaped first, so that the land without its obstacle keeps the shape.
            if (s.prevMove != MoveType::Run && !combo && land.landCount == 1) land.SetShape("Tile");
            const Land plain = land;
            const float distance = seg.atTime * speed;
            const bool obstacle = seg.atTime > 3.0f && land.landCount == 3 && move != MoveType::CrossJump &&
                                  distance - s.lastObstacleDistance >
                                      LevelMaths::GetMinDistaceToHasObstacle(progress(seg), levelDifficult);
            const int kind = static_cast<int>(s.obstacleKind);
            if (obstacle) {
                if (s.obstacleKind == ObstacleKind::FakeTiles) {
                    land.landObstacles = LevelMaths::LandObstacleFormAt(s.formCounters[kind]);
                } else if (s.obstacleKind == ObstacleKind::Thorns) {
                    land.objectObstacles = LevelMaths::ThornFormAt(s.formCounters[kind]);
                    land.hammersDown = Land::HammersDown::No;
                } else {
                    land.objectObstacles = LevelMaths::HammerFormAt(s.formCounters[kind]);
                    // After a jump a forward hammer would strike the landing ball: it comes down.
                    land.hammersDown = s.prevMove == MoveType::Run ? Land::HammersDown::No
                                       : move != MoveType::Run     ? Land::HammersDown::Everywhere
                                                                   : Land::HammersDown::AtBottom;
                }
            }

            // 5. Sideways motion of wide lands.
            seg.tileMovingAction =
                (move == MoveType::CrossJump || i < 2 || land.landCount < 3) ? 0 : (s.prevMovingAction == 1 ? 2 : 1);
            s.prevMovingAction = seg.tileMovingAction;

            // 6. Lay the segment. An obstacle the ball could not get past in
            // time from the note before is left out: a later note gets it.
            seg.SetPieces(speed, land, move, s.offsetY, lane, isSimpleSegment);
            const bool kept = obstacle && (!fairDodges || i == 0 || DodgeInTime(*s.prevSeg, seg));
            if (obstacle && !kept) {
                land = plain;
                seg.SetPieces(speed, land, move, s.offsetY, lane, isSimpleSegment);
            }
            if (kept) {
                if (move == MoveType::Jump) ++s.formCounters[kind];
                if (move != MoveType::Run || s.prevWasRun) {
                    s.obstacleKind = static_cast<ObstacleKind>((kind + 1) % 3);
                    s.lastObstacleDistance = distance;
                }
            }

            // 7. Stars and the checkpoint.
            if (move == MoveType::Jump) {
                if (seg.atTime > end * (static_cast<float>(s.starCounter) * 0.34f) || seg.atTime == end) {
                    seg.AddStarNote();
                    ++s.starCounter;
                }
                if (seg.atTime <= startTime) checkPointSegment = &seg;
                else if (!checkPointSegment || checkPointSegment->index == 0) checkPointSegment = &seg;
            }

            // 8. The land and lane for the next segment.
            if (seg.nextSegment) {
                if (move == MoveType::Run) {
                    s.currentLand = land;
                    s.nextLane = lane;
                    s.prevWasRun = true;
                } else {
                    s.currentLand = landAt(progress(*seg.nextSegment));
                    int range = LevelMaths::GetNoteRange(seg.deltaTimeWithNext, seg.atTime);
                    if (lane == 2) range = std::max(range, 1);
                    if (seg.atTime <= 3.0f) range = 0;
                    s.nextLane = s.directionLeft ? lane - range : lane + range;
                    if (range > 0) s.directionLeft = !s.directionLeft;
                    s.prevWasRun = false;
                }
                const bool narrow = move == MoveType::CrossJump || s.currentLand.landCount == 3;
                s.nextLane = narrow ? LevelMaths::Clamp(s.nextLane, 1, 3) : LevelMaths::Clamp(s.nextLane, 0, 4);
            }

            // 9. A lone one-lane run at this height and lane becomes a sliding floor.
            RoadSegmentData& prev = *s.prevSeg;
            if (i > 0 && s.prevLandLaid.landCount == 1 && s.prevMove == MoveType::Run &&
                prev.index - s.lastRelaid > 2 && std::abs(s.offsetY - s.prevOffsetY) < 1e-4f &&
                prev.boneIndex == lane) {
                Land sliding = s.prevLandLaid;
                sliding.tileAction = TileActionType::MoveForward;
                sliding.landCount = 1;
                prev.SetPieces(speed, sliding, MoveType::Run, s.offsetY, lane, isSimpleSegment);
                s.lastRelaid = prev.index;
            }

            // 10. Place in the stretch of floor.
            if (move == MoveType::Run && s.prevMove != MoveType::Run) seg.segmentPosition = SegmentPosition::Start;
            else if (move != MoveType::Run) seg.segmentPosition = SegmentPosition::End;

            // 11. Diamonds along a finished cross-jump run.
            if (s.prevMove == MoveType::CrossJump && move != MoveType::CrossJump) {
                if (s.diamondRun.size() >= 4) SetDiamondPattern(s.diamondRun);
                s.diamondRun.clear();
            }

            // 12. Carry over.
            s.prevMove = move;
            s.prevLane = lane;
            s.prevOffsetY = s.offsetY;
            s.prevSeg = &seg;
            s.prevCombo = combo;
            s.prevLandLaid = land;
        });
    }
    endPosition = {LevelMaths::GetLocalPositionX(static_cast<float>(s.prevLane)), s.offsetY,
                   LevelMaths::GetPositionAttime(end).z};
}

void LevelMap::SetDiamondPattern(const std::vector<RoadSegmentData*>& diamondSegment) {
    const std::size_t n = diamondSegment.size();
    for (std::size_t k = 0; k < n; ++k) {
        RoadSegmentData& seg = *diamondSegment[k];
        const float at = static_cast<float>(k + 1) / static_cast<float>(n);
        const int size = static_cast<int>(std::floor(LevelMaths::configs.diamondSizeForm.Evaluate(at)));
        for (auto& piece : seg.pieceDatas) {
            if (piece->IsEmpty()) continue;
            for (auto& tile : piece->tiles) {
                if (tile) tile->element = NoElement;
            }
            TileData* bone = piece->GetTileByIndex(seg.boneIndex);
            if (!bone) continue;
            if (size == 1) bone->element = NoteObjectType::X1D;
            else if (size == 2) bone->element = NoteObjectType::X2D;
            else if (size == 3) bone->element = NoteObjectType::X3D;
        }
    }
}
