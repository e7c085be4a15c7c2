#pragma once
#include "core/BaseSingleton.h"
#include "core/GameState.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

#include <glm/vec3.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class LevelMap;
class RoadPiece;
class RoadPieceData;
class RoadSegment;
class RoadSegmentData;
class RoadTile;
class TileData;
struct NoteData;

// Turns the working map into pooled scene objects while the song plays: a
// window of song time ahead of the ball, one creation per frame, the oldest
// segment given back once the window has passed it.
class RoadController : public BaseSingleton<RoadController> {
public:
    static constexpr int TargetSlots = 4;

    // Scene values.
    bool delayCreateRoad = false;
    bool isTileShowOut = false;
    float sinkMaxY = 1.0f;
    float sinkMaxDistance = 3.0f;
    float tileActionRange = 5.0f;
    int minSegment = 4;
    float delayCreateBonus = 0.2f;
    std::uint32_t tileLayer = 0xFFFFFFFFu;
    engine::Handle<engine::GameObject> endFlat;
    // The camera's target group: slot 0 is the ball's, 1-3 take upcoming bone tiles.
    std::array<engine::Handle<RoadTile>, TargetSlots> targetGroup;

    std::vector<engine::Handle<RoadSegment>> roadSegments;
    float startTime = 0.0f;
    float showTimeLength = 0.0f;
    float timeStart = 0.0f;
    float timeEnd = 0.0f;
    float actionTime = 0.0f;
    engine::Handle<RoadSegment> currentSegment;

    static inline float endOfRoad = 0.0f;
    static inline float PreDeathHeight = -8.0f;
    static inline float DeathHeight = -8.0f;
    static inline int currentRoadIndex = 0;
    static inline engine::Event<const RoadSegmentData*> OnNoteTargetChanged;
    static inline engine::Event<const RoadSegmentData*> OnJumpEnd;
    static inline engine::Event<> OnClear;
    static inline engine::Event<float, float, float, bool> OnRoadUpdate;

    engine::Routine CreateRoad(float speed, float attime, float roadStart, float roadShowLength);
    void UpdateRoad(float attime, float roadStart, float roadShowLength, bool isOne);
    glm::vec3 GetStartPosition(float attime);
    void GCRoads();
    void OnMidiUpdate(const NoteData& note);
    void OnPlayerJumpEnd(const glm::vec3& point);

    static float SinkMaxY() { return Instance() ? Instance()->sinkMaxY : 1.0f; }
    static float SinkMaxDistance() { return Instance() ? Instance()->sinkMaxDistance : 3.0f; }
    static RoadSegment* RoadSegmentGetRoadIndex(int index);
    // Hides the bonus pieces beyond what the run's accuracy reaches.
    void HideBonusDiamond(float perfectPercent);
    // The map's last segment as a bonus segment after the streamed road.
    void CreateEndSegment();
    static RoadTile* DetectTile(const glm::vec3& /*position*/) { return nullptr; }
    static void ResetStatics();

protected:
    void OnInstanceCreated() override;
    void OnFirstFrame() override;

private:
    // The frames the road lies idle stop at the check; laying and the pass
    // are called apart, so that the check alone is what such a frame costs.
    [[gnu::noinline]] void LayRoad(float attime, bool isOne);
    [[gnu::noinline]] void TellRoadUpdate(float attime, float hideTime);
    bool CreationPass(float attime, float windowStart, float windowEnd, bool isOne);
    // True when it gave the oldest segment back.
    bool UpdatePass(float attime, float hideTime);
    RoadSegment* CreateSegment(RoadSegmentData& record);
    void TrimBonus(RoadSegmentData& record) const;
    void CreatePiece(RoadSegment& segment, RoadPieceData& record, engine::Transform& parent);
    RoadTile* CreateTile(RoadPiece& piece, TileData& record, bool plainPiece);
    void CreateJumpSpots(RoadSegment& segment);
    void ClearTargets();
    glm::vec3 FindStartPosition(float attime) const;
    RoadSegment* Newest() const;

    // The leading segments found passed (no piece left ahead of the clock)
    // when the clock stood at passedAt, all starting before passedReach. They
    // stay passed while the clock does not go back and no piece or segment is
    // laid, so the update pass starts after them.
    std::size_t passedFront = 0;
    float passedAt = 0.0f;
    float passedReach = 0.0f;
    void ForgetPassed() {
        passedFront = 0;
        quiet = false;
        idle = false;
    }

    // A pass leaves every piece inside the action window acting; it has
    // nothing more to do until the window's end reaches the next piece or
    // segment ahead (quietUntil), unless the clock goes back, the road is laid
    // or given back, or a piece moves off acting. Until then it is not run.
    bool StillQuiet(float attime) const;
    bool quiet = false;
    float quietAt = 0.0f;
    float quietUntil = 0.0f;
    std::uint64_t quietMoves = 0;
    std::size_t quietCount = 0;
    engine::Handle<RoadSegment> quietFront;
    engine::Handle<RoadSegment> quietBack;

    // A frame that lays nothing, gives nothing back and finds the pass quiet
    // leaves the road idle: so are the frames after it while the window ends
    // before the next record's earliest start (layIdleUntil, from the last
    // creation pass), the oldest segment stays inside the window, the pass
    // stays quiet and the map's records are the same.
    bool StillIdle(float attime, const LevelMap* map) const;
    void NoteIdle();
    float layIdleUntil = 0.0f;
    bool idle = false;
    const LevelMap* idleMap = nullptr;
    std::size_t idleRecords = 0;
    const RoadSegmentData* idleFirst = nullptr;
    const RoadSegmentData* idleLast = nullptr;
    // The record before the first unlaid one, laid while the records stand.
    const RoadSegmentData* idleLaid = nullptr;

    // The records before this index are all laid, so the pass each frame
    // starts after them; a reloaded map starts it again from the front.
    std::size_t firstUnlaid = 0;
    const LevelMap* unlaidOf = nullptr;

    // The earliest start time from each record to the end of the map: once the
    // window ends before it, no later record can be built this frame. Record
    // times are read when a road is built, and again for another map or when
    // the map's list of records changes.
    void ReadRecordTimes(const LevelMap& map);
    bool RecordTimesKnown(const LevelMap& map) const;
    std::vector<float> earliestStart;
    const LevelMap* timesOf = nullptr;
    const RoadSegmentData* timesFirst = nullptr;
    const RoadSegmentData* timesLast = nullptr;
};
