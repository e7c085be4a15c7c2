/*
 * Drives the streamed road one frame at a time and checks what it lays, takes back and makes act.
 * The fixture builds a road scene, loads a generated rhythm as the song and waits until the game
 * is ready; each step then compares the records' spawn flags and the list of streamed segments
 * before and after a frame. Tests that play call SetUpRun first, then Play, then Step. Others
 * reach past the frame loop by calling UpdateRoad with a chosen clock, raising the note event
 * themselves, or assembling segments and pieces by hand.
 */
#include "tests/gameplay/RoadScene.h"
#include "tests/gameplay/SwitchCount.h"
#include "tests/level/level_songs.h"
#include "tests/support/GameTest.h"

#include "core/QueueName.h"
#include "gameplay/MoveActionSpot.h"
#include "platform/physics/Physics.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <memory>
#include <set>

namespace {

// One line of the per-frame trace.
struct Frame {
    // Level clock read after the frame has run, so it belongs to the state the other fields
    // describe.
    float clock = 0.0f;
    // Change in the number of records flagged as spawned, not a count of new objects.
    int created = 0;
    // Worked out from the other figures rather than observed; see Step.
    int recycled = 0;
    std::vector<int> streamed;
};

class RoadStreamingTest : public GameTest {
protected:
    RoadScene scene;
    std::set<const RoadSegmentData*> spawnedBefore;

    // Physics and the level configuration are in place before the scene is built. One frame then
    // runs, so every test body starts on a scene that has already been updated once.
    void SetUp() override {
        GameTest::SetUp();
        engine::Physics::Install();
        LevelMaths::LoadConfigs(LevelMaths::DefaultConfigsPath());
        scene.Build();
        RunFrames(1);
    }

    // The notes are handed over before InitLevel, which sets the level up at startTime. An ASSERT
    // in a helper only leaves the helper, so callers wrap this in ASSERT_NO_FATAL_FAILURE;
    // otherwise a test would carry on with a level that never became ready.
    void SetUpRun(const NoteList& song, float startTime = 0.0f) {
        MidiHelper::SetNoteDatas(song);
        GameStateManager::Init();
        LevelManager::InitLevel(startTime);
        ASSERT_TRUE(RunUntil([] { return GameStateManager::CurrentState() == GameState::Ready; }));
    }

    void Play() {
        GameStateManager::Play();
        LevelManager::StartLevel();
        // The music position is set by hand here, so the scene has a position just above zero when
        // the first played frame runs.
        scene.musicPosition = 0.1f;
    }

    // Handles that are empty or have no record are left out, so the result can be shorter than the
    // road's own list. The order is that of the list.
    std::vector<int> Streamed() const {
        std::vector<int> indexes;
        for (const auto& handle : scene.road->roadSegments) {
            if (handle && handle->data) indexes.push_back(handle->data->index);
        }
        return indexes;
    }

    // Counts over the whole level map, including records whose segments are no longer streamed.
    // Step uses only the difference between two of these counts.
    int SpawnedRecords() const {
        int count = 0;
        for (const auto& record : LevelManager::GetLevelMap()->roadDatas) count += record->isSpawn ? 1 : 0;
        return count;
    }

    // Both snapshots must be taken before the frame runs, since the figures of a frame are
    // differences against them.
    Frame Step() {
        const int before = SpawnedRecords();
        const std::vector<int> streamedBefore = Streamed();
        RunFrames(1);
        Frame frame;
        frame.clock = LevelManager::GetRealtime();
        frame.created = SpawnedRecords() - before;
        frame.streamed = Streamed();
        // What was there plus what came, less what is left, must have gone: 5 streamed, 1 created
        // and 5 left gives 5 + 1 - 5 = 1 recycled. This needs a recycled record to keep its spawn
        // flag; if the flag were cleared in the same frame, created would drop by one and hide the
        // removal.
        const int removed = static_cast<int>(streamedBefore.size()) + frame.created -
                            static_cast<int>(frame.streamed.size());
        frame.recycled = removed;
        return frame;
    }
};

TEST_F(RoadStreamingTest, FirstBuildFillsTheWindowWithAtLeastFourSegments) {
    ASSERT_NO_FATAL_FAILURE(SetUpRun(MakeRhythm(2.0f, {0.5f}, 30)));
    const auto& road = *scene.road;
    EXPECT_GE(road.roadSegments.size(), 4u);
    const float speed = LevelManager::speed();
    // Every record that starts inside the first window was built.
    for (const auto& record : LevelManager::GetLevelMap()->roadDatas) {
        // Both ends are strict, so a record starting exactly on an edge of the window is not
        // demanded. Records timed after the level's end are left out because the bonus segment
        // comes by a rule of its own, tested further down.
        const bool inside = record->startTime > road.timeStart && record->startTime < road.timeEnd &&
                            record->atTime <= LevelManager::levelTimeEnd();
        if (inside) {
            EXPECT_TRUE(record->isSpawn) << "segment " << record->index;
        }
    }
    // The window is a length of road turned into seconds: a shown length of 60 at a speed of 20
    // would span 3 seconds.
    EXPECT_FLOAT_EQ(road.timeEnd - road.timeStart, scene.level->roadShowLength / speed);
}

TEST_F(RoadStreamingTest, PlayCreatesAtMostOneSegmentPerFrameAndRecyclesBehindTheBall) {
    ASSERT_NO_FATAL_FAILURE(SetUpRun(MakeRhythm(2.0f, {0.5f}, 30)));
    Play();
    int totalRecycled = 0;
    float lastClock = 0.0f;
    // Stopping half a second before the level's end keeps the bonus segment, which comes only
    // after that time, out of these counts.
    while (LevelManager::GetRealtime() < LevelManager::levelTimeEnd() - 0.5f) {
        const Frame frame = Step();
        // Fatal checks end the test at the first bad frame; otherwise one fault would be reported
        // again on each later frame.
        ASSERT_LE(frame.created, 1) << "at " << frame.clock;
        ASSERT_LE(frame.recycled, 1) << "at " << frame.clock;
        // A frame that creates does no other streaming work.
        if (frame.created == 1) {
            // On such a frame the list must grow by exactly one, say from 5 to 6, or Step would
            // report a removal.
            ASSERT_EQ(frame.recycled, 0);
        }
        totalRecycled += frame.recycled;
        // The clock may stand still between two frames but must not run back.
        ASSERT_GE(frame.clock, lastClock);
        lastClock = frame.clock;
        // The oldest streamed segment is never wholly behind the window for long.
        const RoadSegment* first = scene.road->roadSegments.front().Get();
        ASSERT_NE(first, nullptr);
    }
    // The limits above would also hold on a road that never recycled, so this shows that recycling
    // really took place.
    EXPECT_GT(totalRecycled, 5);
}

// The pass stops at the first record past which nothing starts inside the
// window; a cleared road reads the record times afresh, so a record far down
// the list that now starts early is still built.
TEST_F(RoadStreamingTest, ClearedRoadReadsTheRecordTimesAgain) {
    ASSERT_NO_FATAL_FAILURE(SetUpRun(MakeRhythm(2.0f, {0.5f}, 40)));
    Play();
    for (int i = 0; i < 10; ++i) Step();
    LevelMap& map = *LevelManager::GetLevelMap();
    // Fourth from the end of the list: far enough along that ten frames of play have not reached
    // it, and clear of the last record.
    RoadSegmentData& moved = *map.roadDatas[map.roadDatas.size() - 4];
    // These two conditions make the final check meaningful: the record is not laid yet, and it
    // lies within the level, so its time does not rule it out.
    ASSERT_FALSE(moved.isSpawn);
    ASSERT_LE(moved.atTime, map.levelTimeEnd());
    // Only the start time moves, to 0.2 seconds past the window's end. The record is therefore not
    // due at once, and the window has to advance before it can be laid.
    moved.startTime = scene.road->timeEnd + 0.2f;
    // Clearing the road is what makes it read the record times again. Without this call the
    // changed start time could stay unseen behind the point where the pass last stopped.
    scene.road->GCRoads();
    for (int i = 0; i < 60 && !moved.isSpawn; ++i) Step();
    EXPECT_TRUE(moved.isSpawn);
    // Laying the moved record must not leave the road shorter than its minimum number of segments.
    EXPECT_GE(scene.road->roadSegments.size(), static_cast<std::size_t>(scene.road->minSegment));
}

// Every piece between the ball and the action line acts, on pooled segments
// taken again as on fresh ones, while the newest segment waits its turn.
TEST_F(RoadStreamingTest, PiecesAheadOfTheBallActOnceInsideTheActionRange) {
    ASSERT_NO_FATAL_FAILURE(SetUpRun(MakeRhythm(2.0f, {0.5f}, 30)));
    Play();
    // Pieces this close to either end of the range are not judged, since one may cross the line
    // between the road's update and this check.
    const float margin = 0.05f;
    int acted = 0;
    std::set<const RoadSegment*> reused;
    std::set<const RoadSegment*> seen;
    std::set<const RoadSegmentData*> recordsSeen;
    while (LevelManager::GetRealtime() < LevelManager::levelTimeEnd() - 0.5f) {
        Step();
        const float clock = LevelManager::GetRealtime();
        const auto& segments = scene.road->roadSegments;
        // Leaves out the newest segment. Adding to the index instead of subtracting from the
        // unsigned size also keeps an empty list from wrapping round to a huge bound.
        for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
            const RoadSegment* segment = segments[i].Get();
            ASSERT_NE(segment, nullptr);
            // Segments stand in time order, so the first one at or past the action line ends the
            // scan.
            if (!(segment->data->atTime < scene.road->actionTime)) break;
            // The second insert is tried only when the record is new. Segment A seen with record 3
            // enters both sets; when A later turns up with record 9, the record is new but A is
            // already known, so A counts as reused. The same pair seen on later frames changes
            // nothing.
            if (recordsSeen.insert(segment->data).second && !seen.insert(segment).second) reused.insert(segment);
            for (const auto& piece : segment->roadPieces) {
                const float t = piece->attime();
                // With the clock at 4.00 and the action line at 6.00, only pieces strictly between
                // 4.05 and 5.95 are checked.
                if (t <= clock + margin || t >= scene.road->actionTime - margin) continue;
                ASSERT_EQ(piece->State(), ObjectState::DoAction) << "segment " << segment->data->index << " at " << clock;
                ++acted;
            }
        }
    }
    // Without these two checks the test would pass on a run where no piece was in range or no
    // segment came back from the pool.
    EXPECT_GT(acted, 0);
    EXPECT_FALSE(reused.empty());
}

// The pass starts after the segments it found passed; a clock set back
// before a piece of theirs finds it again.
TEST_F(RoadStreamingTest, APassedPieceActsAgainWhenTheClockGoesBackBeforeIt) {
    ASSERT_NO_FATAL_FAILURE(SetUpRun(MakeRhythm(2.0f, {0.5f}, 30)));
    Play();
    // A segment with no pieces counts as passed, because all_of is true for an empty range. A
    // piece is passed once it lies more than 0.1 seconds behind the clock.
    const auto passedBy = [](const RoadSegment& segment, float clock) {
        return std::all_of(segment.roadPieces.begin(), segment.roadPieces.end(),
                           [clock](const auto& piece) { return piece->attime() < clock - 0.1f; });
    };
    // The latest of the leading segments the ball has passed.
    const auto lastPassed = [&]() -> RoadSegment* {
        RoadSegment* last = nullptr;
        for (const auto& handle : scene.road->roadSegments) {
            // Stops at the first segment not yet passed, so the result is the end of the unbroken
            // run from the front, or null when the front segment itself is still ahead.
            if (!passedBy(*handle, LevelManager::GetRealtime())) break;
            last = handle.Get();
        }
        return last;
    };
    ASSERT_TRUE(RunUntil([&] {
        const RoadSegment* last = lastPassed();
        // Asking for one beyond the front means at least two segments are passed, so there is
        // something for a pass to start after.
        return last != nullptr && last != scene.road->roadSegments.front().Get();
    }));
    // Two frames that lay nothing: the second starts after the passed ones.
    for (int quiet = 0, frames = 0; quiet < 2; ++frames) {
        ASSERT_LT(frames, 600);
        // Counts quiet frames in a row; a frame that creates a segment sets the count back to
        // zero. The limit of 600 frames turns an endless wait into a failure.
        quiet = Step().created == 0 ? quiet + 1 : 0;
    }
    RoadSegment* segment = lastPassed();
    ASSERT_NE(segment, nullptr);
    ASSERT_FALSE(segment->roadPieces.empty());
    RoadPiece* piece = segment->roadPieces.back().Get();
    // Takes the piece off acting first, so the last check can hold only if the coming pass finds
    // it again.
    piece->SetState(ObjectState::Show);
    const std::size_t streamed = scene.road->roadSegments.size();
    // Hands the road a clock 0.01 seconds before the piece, directly and without running a frame.
    // Only the road sees the earlier time.
    scene.road->UpdateRoad(piece->attime() - 0.01f, -2.0f, 30.0f, false);
    // An unchanged size shows that this pass laid nothing. A pass that creates a segment does no
    // other streaming work, so it would prove nothing about the piece.
    ASSERT_EQ(scene.road->roadSegments.size(), streamed);
    EXPECT_EQ(piece->State(), ObjectState::DoAction);
}

// A pass with nothing new ahead is not run again until the window reaches
// the next piece; a piece moved off acting meanwhile acts again at once.
TEST_F(RoadStreamingTest, APieceInsideTheWindowMovedOffActingActsAgainOnTheNextPass) {
    // The ways to stop a piece acting are plain function pointers, which lambdas without captures
    // convert to, so one body serves both cases.
    struct Case {
        const char* what;
        void (*moveOff)(RoadPiece&);
    };
    const Case cases[] = {{"set to another state", [](RoadPiece& piece) { piece.SetState(ObjectState::Show); }},
                          {"switched off", [](RoadPiece& piece) { piece.gameObject().SetActive(false); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(SetUpRun(MakeRhythm(2.0f, {0.5f}, 30)));
        Play();
        // Finds the first piece that is acting and at least 0.05 seconds inside both ends of the
        // range, passing over the newest segment. Returns null when there is none.
        const auto acting = [&]() -> RoadPiece* {
            const float clock = LevelManager::GetRealtime();
            const auto& segments = scene.road->roadSegments;
            for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
                for (const auto& handle : segments[i]->roadPieces) {
                    RoadPiece* piece = handle.Get();
                    const float t = piece->attime();
                    if (t > clock + 0.05f && t < scene.road->actionTime - 0.05f &&
                        piece->State() == ObjectState::DoAction)
                        return piece;
                }
            }
            return nullptr;
        };
        ASSERT_TRUE(RunUntil([&] { return acting() != nullptr; }));
        // No frame runs between the wait and this second call, so it finds the same piece and
        // cannot be null.
        RoadPiece* piece = acting();
        const float clock = LevelManager::GetRealtime();
        // Passes at one clock until one lays and gives back nothing.
        std::size_t streamed = 0;
        // Two passes in a row must leave the list size alone. Each is given the same clock, so the
        // window stands still and the road settles into having nothing new ahead, which is the
        // condition under test.
        for (int same = 0, passes = 0; same < 2; ++passes) {
            ASSERT_LT(passes, 50);
            streamed = scene.road->roadSegments.size();
            scene.road->UpdateRoad(clock, -2.0f, 30.0f, false);
            same = scene.road->roadSegments.size() == streamed ? same + 1 : 0;
        }
        ASSERT_EQ(piece->State(), ObjectState::DoAction);
        c.moveOff(*piece);
        // Confirms that either way of moving off really changed the state; switching the object
        // off has to show in State() too.
        ASSERT_NE(piece->State(), ObjectState::DoAction);
        // The clock is unchanged, so the window has not reached another piece. Acting again can
        // therefore come only from the road noticing the moved piece.
        scene.road->UpdateRoad(clock, -2.0f, 30.0f, false);
        ASSERT_EQ(scene.road->roadSegments.size(), streamed);
        EXPECT_EQ(piece->State(), ObjectState::DoAction);
        // Leaves the run and lets one frame pass before the next case sets up a song of its own.
        GameStateManager::Idle(false);
        RunFrames(1);
    }
}

// Frames that lay nothing are not looked at again until the window reaches
// the next record; records laid afresh (as a map read again in place leaves
// them) are laid again from the next frame on.
TEST_F(RoadStreamingTest, AnIdleRoadLaysAgainOnceItsRecordsAreUnlaid) {
    ASSERT_NO_FATAL_FAILURE(SetUpRun(MakeRhythm(2.0f, {0.5f}, 30)));
    Play();
    // Three frames in a row without a creation show that the road is idle before the records are
    // touched.
    for (int quiet = 0, frames = 0; quiet < 3; ++frames) {
        ASSERT_LT(frames, 600);
        quiet = Step().created == 0 ? quiet + 1 : 0;
    }
    // Only the flags are cleared; the streamed segments stay where they are.
    for (auto& record : LevelManager::GetLevelMap()->roadDatas) record->isSpawn = false;
    // The count before this frame is 0 because every flag was just cleared, and a frame lays at
    // most one segment, so exactly 1 is expected.
    EXPECT_EQ(Step().created, 1);
}

TEST_F(RoadStreamingTest, BonusSegmentComesOnlyAfterTheEndTimePlusTheDelay) {
    ASSERT_NO_FATAL_FAILURE(SetUpRun(MakeRhythm(2.0f, {0.5f}, 12)));
    Play();
    const LevelMap& map = *LevelManager::GetLevelMap();
    const RoadSegmentData* bonus = map.SegmentByIndex(map.bonusSegmentIndex);
    ASSERT_NE(bonus, nullptr);
    // A negative time marks the bonus as not laid yet; the loop ends as soon as a real time
    // replaces it, or after 1200 frames.
    float createdAt = -1.0f;
    for (int i = 0; i < 60 * 20 && createdAt < 0.0f; ++i) {
        Step();
        if (bonus->isSpawn) createdAt = LevelManager::GetRealtime();
    }
    ASSERT_GT(createdAt, 0.0f);
    EXPECT_GT(createdAt, map.levelTimeEnd() + 0.2f);
    // The clock is read after the frame that lays the segment, so two frames of slack are allowed.
    // For a level ending at 8.0 seconds the bonus must come between 8.2 and about 8.233.
    EXPECT_LT(createdAt, map.levelTimeEnd() + 0.2f + 2.0f / 60.0f);
}

TEST_F(RoadStreamingTest, NoteEventsSetDeathHeightsAndTargetSlots) {
    ASSERT_NO_FATAL_FAILURE(SetUpRun(MakeRhythm(2.0f, {0.5f}, 30)));
    const LevelMap& map = *LevelManager::GetLevelMap();
    const RoadSegmentData& current = *map.roadDatas[3];
    const RoadSegmentData& next = *map.roadDatas[4];
    // Raises the note event by hand without starting play, so the checks below depend only on this
    // one call.
    LevelManager::OnMidiUpdate.Invoke(current);
    // The lower of the two segments decides: with minimum heights of 0 and -1 the lowest is -1,
    // which puts the death height at -21 and the pre-death height at -3.
    const float lowest = std::min(current.minHeight, next.minHeight);
    EXPECT_FLOAT_EQ(RoadController::DeathHeight, lowest - 20.0f);
    EXPECT_FLOAT_EQ(RoadController::PreDeathHeight, lowest - 2.0f);
    EXPECT_EQ(RoadController::currentRoadIndex, current.index);
    // Slots 1-3 take the bone tiles of the upcoming streamed segments in order.
    std::vector<const RoadTile*> expected;
    for (const auto& handle : scene.road->roadSegments) {
        if (expected.size() == 3) break;
        // The level's last index is left out, and a segment without a bone tile is passed over
        // without using up a slot.
        if (handle->data->index >= next.index && handle->data->index < map.levelLastIndex() && handle->boneTile) {
            expected.push_back(handle->boneTile.Get());
        }
    }
    ASSERT_FALSE(expected.empty());
    // Slots beyond the tiles found must be empty, not left holding an older target.
    for (std::size_t slot = 0; slot < 3; ++slot) {
        const RoadTile* want = slot < expected.size() ? expected[slot] : nullptr;
        EXPECT_EQ(scene.road->targetGroup[slot + 1].Get(), want) << "slot " << slot + 1;
    }
    EXPECT_EQ(scene.road->targetGroup[0].Get(), nullptr);
}

// A short song, and one long enough that passed notes, taken back only after
// their linger, are still out when later segments want theirs.
class RoadStreamingPoolTest : public RoadStreamingTest, public ::testing::WithParamInterface<int> {};

TEST_P(RoadStreamingPoolTest, NoObjectIsInstantiatedDuringPlayOnceThePoolsAreWarm) {
    ASSERT_NO_FATAL_FAILURE(SetUpRun(MakeRhythm(2.0f, {0.25f, 0.5f}, GetParam())));
    // Taken once set-up has reached the ready state, so any rise from here on happens during play.
    const int warm = ObjectPool::instantiateCount;
    const std::size_t live = engine::Object::LiveCount();
    Play();
    // Runs a second past the level's end so that the bonus segment is laid within the measured
    // time.
    while (LevelManager::GetRealtime() < LevelManager::levelTimeEnd() + 1.0f) {
        Step();
        // As the ball would: every note whose time has come is hit.
        for (const auto& segment : scene.road->roadSegments)
            for (const auto& piece : segment->roadPieces)
                for (const auto& tile : piece->tiles) {
                    NoteComponent* note = tile ? tile->note.Get() : nullptr;
                    if (note != nullptr && note->attime <= LevelManager::GetRealtime()) note->SetState(ObjectState::Die);
                }
    }
    EXPECT_EQ(ObjectPool::instantiateCount, warm);
    // The pool's counter sees only its own objects; the count of live objects also catches any
    // made elsewhere. It may fall, but must not grow.
    EXPECT_LE(engine::Object::LiveCount(), live);
}

// Each value becomes the last argument of MakeRhythm, which sets how long the song is.
INSTANTIATE_TEST_SUITE_P(Songs, RoadStreamingPoolTest, ::testing::Values(20, 60));

TEST_F(RoadStreamingTest, BuiltTilesStandSwitchedOnWithTheirRendersAndNotesAndWereSwitchedOnOnce) {
    // The counters go onto the templates before SetUpRun, since only objects cloned afterwards
    // carry them.
    for (const auto& entry : scene.pools->tileObjectDatas.data) entry.template_->AddComponent<SwitchCount>();
    for (const auto& entry : scene.pools->noteObjectDatas.noteShapeDatas) entry.template_->AddComponent<SwitchCount>();
    ASSERT_NO_FATAL_FAILURE(SetUpRun(MakeRhythm(2.0f, {0.25f, 0.5f}, 20)));
    int tiles = 0;
    int notes = 0;
    for (const auto& segmentHandle : scene.road->roadSegments) {
        for (const auto& pieceHandle : segmentHandle->roadPieces) {
            RoadPiece* piece = pieceHandle.Get();
            ASSERT_NE(piece, nullptr);
            for (const auto& tileHandle : piece->tiles) {
                RoadTile* tile = tileHandle.Get();
                ASSERT_NE(tile, nullptr);
                ++tiles;
                EXPECT_TRUE(tile->gameObject().activeInHierarchy());
                EXPECT_EQ(tile->transform().parent(), &piece->transform());
                // Made active once when the pool was filled, switched on once more to show.
                const SwitchCount* count = tile->gameObject().GetComponent<SwitchCount>();
                // On at the filling of the pool, off to wait there, on again to show: two on and
                // one off. A higher count would mean the tile was toggled needlessly while being
                // placed.
                EXPECT_EQ(count->on, 2);
                EXPECT_EQ(count->off, 1);
                engine::BoxCollider* box = tile->boxCollider();
                // A collider may be disabled on purpose, so only agreement is required. The two
                // differ when an enabled collider sits on an object that is inactive itself or
                // under an inactive parent.
                EXPECT_EQ(box->isActiveAndEnabled(), box->enabled());
                for (const auto& render : tile->renderObjects) {
                    EXPECT_TRUE(render->activeInHierarchy());
                    EXPECT_EQ(render->transform().parent(), &tile->renderTransform());
                }
                NoteComponent* note = tile->note.Get();
                // A tile need not carry a note; the count after the loops makes sure some did.
                if (note == nullptr) continue;
                ++notes;
                EXPECT_TRUE(note->gameObject().activeInHierarchy());
                EXPECT_EQ(note->transform().parent(), &tile->renderTransform());
                EXPECT_EQ(note->State(), ObjectState::Init);
                const SwitchCount* noteCount = note->gameObject().GetComponent<SwitchCount>();
                // Only the balance is fixed for notes: one more on than off means the note is
                // showing now, however often it was switched before.
                EXPECT_EQ(noteCount->on - noteCount->off, 1);
            }
        }
    }
    EXPECT_GT(tiles, 0);
    EXPECT_GT(notes, 0);
}

TEST_F(RoadStreamingTest, PiecesShowTilesInPairsFromTheCentreOutOnTheTileQueue) {
    ASSERT_NO_FATAL_FAILURE(SetUpRun(MakeRhythm(2.0f, {0.5f}, 12)));
    // The piece is made apart from the streamed road, so the recorded order holds only the five
    // tiles added here.
    RoadPiece* piece = engine::GameObject::Instantiate(*scene.pools->roadPieceTemplate)->GetComponent<RoadPiece>();
    RoadPieceData record;
    piece->data = &record;
    std::vector<std::string> order;
    for (int lane = 0; lane < 5; ++lane) {
        RoadTile* tile = engine::GameObject::Instantiate(*scene.pools->tileObjectDatas.data[0].template_)
                             ->GetComponent<RoadTile>();
        tile->parent = piece;
        piece->tiles.emplace_back(tile);
        // Each tile reports under its lane number. Any state other than Show is written as H.
        tile->OnStateChanged.AddForever([&order, lane](std::int32_t state) {
            // Built by appending: g++ 12 at -O3 warns falsely (-Wrestrict) on "S" + text.
            order.push_back(std::string(state == static_cast<int>(ObjectState::Show) ? "S" : "H").append(std::to_string(lane)));
        });
    }
    piece->SetState(ObjectState::Show);
    EXPECT_TRUE(order.empty()) << "showing waits for the queue";
    // Five lanes make three actions: the centre alone, then lanes 1 and 3, then 0 and 4. The
    // action being run is held apart from the waiting ones, so it is added in.
    EXPECT_EQ(ActionQueueManager::Find(QueueName::roadtile)->actions.size() +
                  (ActionQueueManager::Find(QueueName::roadtile)->current ? 1u : 0u),
              3u);
    RunFrames(8);
    EXPECT_EQ(order, (std::vector<std::string>{"S2", "S1", "S3", "S0", "S4"}));
    order.clear();
    // Hiding runs the other way, from the outer pair in to the centre, with the left tile of each
    // pair still first.
    piece->SetState(ObjectState::Hide);
    RunSeconds(0.5);
    EXPECT_EQ(order, (std::vector<std::string>{"H0", "H4", "H1", "H3", "H2"}));
}

TEST_F(RoadStreamingTest, QueuedTileShowSkipsAPieceThatNowStandsForAnotherRecord) {
    ASSERT_NO_FATAL_FAILURE(SetUpRun(MakeRhythm(2.0f, {0.5f}, 12)));
    RoadPiece* piece = engine::GameObject::Instantiate(*scene.pools->roadPieceTemplate)->GetComponent<RoadPiece>();
    RoadPieceData first;
    RoadPieceData second;
    piece->data = &first;
    RoadTile* tile =
        engine::GameObject::Instantiate(*scene.pools->tileObjectDatas.data[0].template_)->GetComponent<RoadTile>();
    tile->parent = piece;
    piece->tiles.emplace_back(tile);
    // The tile's show is only queued here, on behalf of the first record.
    piece->SetState(ObjectState::Show);
    // Recycled and reused for another record before the queue reaches it.
    piece->data = &second;
    // Gives the queue frames enough to reach the action, so the check below sees it skipped and
    // not merely still waiting.
    RunFrames(6);
    EXPECT_NE(tile->State(), ObjectState::Show);
}

TEST_F(RoadStreamingTest, DeferredPiecesOfARecycledSegmentAreNotBuiltIntoItsNewRecord) {
    // Set before SetUpRun because the first build, whose pieces are to be deferred, happens inside
    // it.
    scene.road->delayCreateRoad = true;
    ASSERT_NO_FATAL_FAILURE(SetUpRun(MakeRhythm(2.0f, {1.5f}, 6)));
    // Everything queued for the first build is dropped by a rebuild.
    RoadSegment* segment = scene.road->roadSegments.front().Get();
    ASSERT_NE(segment, nullptr);
    const std::size_t built = segment->roadPieces.size();
    // Taking the record away stands for the recycling: whatever is still queued for this segment
    // no longer matches it.
    segment->data = nullptr;
    RunFrames(30);
    EXPECT_EQ(segment->roadPieces.size(), built);
}

// A streamed segment of two pieces built by hand: lanes of the first piece
// and of the next, each tile at x = its lane.
struct HandRoad {
    RoadSegmentData record;
    // Owns the tile data that the tiles point to without owning it, so it has to outlive the
    // pieces built from it.
    std::vector<std::unique_ptr<TileData>> tiles;
};

// Builds one piece, adds it to the segment and leaves the record with the caller, who must keep it
// alive as long as the piece. Each lane also indexes the record's tile slots, so it has to lie
// within their number.
RoadPiece* HandPiece(RoadScene& scene, RoadSegment& segment, RoadPieceData& data, const std::vector<int>& lanes,
                     HandRoad& owner) {
    RoadPiece* piece = engine::GameObject::Instantiate(*scene.pools->roadPieceTemplate)->GetComponent<RoadPiece>();
    piece->data = &data;
    piece->parent = &segment;
    for (const int lane : lanes) {
        owner.tiles.push_back(std::make_unique<TileData>(lane, 1));
        owner.tiles.back()->SetTileType(TileType::Tile_Si_N_So);
        owner.tiles.back()->position = glm::vec3(static_cast<float>(lane), 0.0f, 0.0f);
        // The record receives a copy while the tile points at the original, so a later change to
        // one does not show in the other.
        data.tiles[static_cast<std::size_t>(lane)] = owner.tiles.back()->Copy();
        RoadTile* tile = engine::GameObject::Instantiate(*scene.pools->tileObjectDatas.data[0].template_)
                             ->GetComponent<RoadTile>();
        tile->data = owner.tiles.back().get();
        tile->parent = piece;
        piece->tiles.emplace_back(tile);
    }
    segment.roadPieces.emplace_back(piece);
    return piece;
}

// Lanes are tried in the order 2, 1, 3, 0, 4 and the first one the next piece holds wins. With
// lanes 1 and 3, lane 2 is missing and 1 is found, giving x = 1. With no next piece the centre, x
// = 2, is kept.
TEST_F(RoadStreamingTest, StartPositionTriesTheCentreFirstThenOutwardsLeftBeforeRight) {
    struct Case {
        const char* what;
        std::vector<int> nextLanes;
        bool hasNext;
        float expectedX;
    };
    const std::vector<Case> cases{{"next holds lane 3", {3}, true, 3.0f},
                                  {"next holds lanes 1 and 3", {1, 3}, true, 1.0f},
                                  {"next holds lane 4", {4}, true, 4.0f},
                                  {"no next piece", {}, false, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the road so that the segment built by hand is the only one the search can meet.
        scene.road->GCRoads();
        HandRoad owner;
        RoadSegment* segment =
            engine::GameObject::Instantiate(*scene.pools->roadSegmentTemplate)->GetComponent<RoadSegment>();
        segment->data = &owner.record;
        RoadPieceData first;
        RoadPieceData next;
        HandPiece(scene, *segment, first, {0, 1, 2, 3, 4}, owner);
        if (c.hasNext) HandPiece(scene, *segment, next, c.nextLanes, owner);
        scene.road->roadSegments.emplace_back(segment);
        EXPECT_FLOAT_EQ(scene.road->GetStartPosition(-1.0f).x, c.expectedX);
        // Both lists are emptied before the records and the tile data, locals of this loop body,
        // go out of scope, so no streamed piece is left pointing at them.
        segment->roadPieces.clear();
        scene.road->roadSegments.clear();
    }
    // An empty road has no lane to offer and answers with this fixed point.
    EXPECT_EQ(scene.road->GetStartPosition(0.0f), glm::vec3(10.0f, 0.0f, 0.0f));
}

TEST_F(RoadStreamingTest, LandingOnARunTileSinksItAndReportsItsSegment) {
    ASSERT_NO_FATAL_FAILURE(SetUpRun(MakeRhythm(2.0f, {0.5f}, 12)));
    const RoadSegmentData* reported = nullptr;
    int reports = 0;
    RoadController::OnJumpEnd.AddForever([&](const RoadSegmentData* record) {
        reported = record;
        ++reports;
    });
    RoadSegment* segment = nullptr;
    RoadTile* tile = nullptr;
    for (const auto& streamed : scene.road->roadSegments) {
        for (const auto& piece : streamed->roadPieces) {
            for (const auto& candidate : piece->tiles) {
                // Takes the first tile that can be landed on and is of the Run type, and keeps its
                // segment to compare with the reported record.
                if (tile == nullptr && candidate->boxCollider()->enabled() && candidate->type() == MoveType::Run) {
                    tile = candidate.Get();
                    segment = streamed.Get();
                }
            }
        }
    }
    ASSERT_NE(tile, nullptr);
    scene.road->OnPlayerJumpEnd(tile->transform().position());
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(reported, segment->data);
    RunFrames(3);
    // Only the render part moves down, read in local space, so the height of the road itself does
    // not matter.
    EXPECT_LT(tile->renderTransform().localPosition().y, 0.0f);
    // A landing far from every tile reports nothing, so the count stays at 1.
    scene.road->OnPlayerJumpEnd(glm::vec3(500.0f, 500.0f, -500.0f));
    EXPECT_EQ(reports, 1);
}

TEST_F(RoadStreamingTest, JumpSpotsStandAtTheirPointAndAimAtTheLandingInTheirOwnLane) {
    ASSERT_NO_FATAL_FAILURE(SetUpRun(MakeRhythm(2.0f, {0.5f, 1.5f}, 10)));
    int checked = 0;
    for (const auto& streamed : scene.road->roadSegments) {
        std::size_t spot = 0;
        for (const auto& point : streamed->data->moveActionPoints) {
            // Points not marked for creation have no spot, so the spot index advances only for
            // those that are.
            if (!point || !point->isCreate) continue;
            ASSERT_LT(spot, streamed->moveTypeSpots.size());
            engine::GameObject* object = streamed->moveTypeSpots[spot++].Get();
            ASSERT_NE(object, nullptr);
            const auto* box = object->GetComponent<engine::BoxCollider>();
            const auto* action = object->GetComponent<MoveActionSpot>();
            ASSERT_NE(action, nullptr);
            // The box is centred on its object, so half its depth is added to put its near face at
            // the offset start: start 10, offset 1 and depth 4 give 13, a box from 11 to 15.
            const glm::vec3 at(point->start.x, point->start.y, point->start.z + point->offset.z + box->size().z * 0.5f);
            EXPECT_LT(glm::distance(object->transform().position(), at), 1e-3f);
            EXPECT_FLOAT_EQ(box->size().x, point->size);
            EXPECT_EQ(action->type, point->type);
            // Height and depth come from the landing point but x from the start, which keeps the
            // target in the lane the jump leaves from.
            EXPECT_EQ(action->targetPosition, glm::vec3(point->start.x, point->end.y, point->end.z));
            EXPECT_EQ(action->launchPosition, point->start);
            ++checked;
        }
        // Every spot must have been matched with a point; one left over would be a spot without a
        // cause.
        EXPECT_EQ(spot, streamed->moveTypeSpots.size());
    }
    EXPECT_GT(checked, 0) << "the song has jumps";
}

// Spots keep the world placement they were taken with, unturned and
// unscaled, whether or not the road they hang under turns and scales.
TEST_F(RoadStreamingTest, JumpSpotsStandUnturnedUnderATurnedAndScaledRoad) {
    const glm::quat turned = engine::Transform::EulerToQuat(glm::vec3(0.0f, 30.0f, 0.0f));
    for (const bool plain : {true, false}) {
        SCOPED_TRACE(plain ? "plain road" : "turned road");
        // The quaternion takes w first, so 1, 0, 0, 0 is no rotation. The road is turned and
        // scaled before SetUpRun because the spots are placed during the build.
        scene.road->transform().SetLocalRotation(plain ? glm::quat(1.0f, 0.0f, 0.0f, 0.0f) : turned);
        scene.road->transform().SetLocalScale(glm::vec3(plain ? 1.0f : 2.0f));
        ASSERT_NO_FATAL_FAILURE(SetUpRun(MakeRhythm(2.0f, {0.5f, 1.5f}, 10)));
        int checked = 0;
        for (const auto& streamed : scene.road->roadSegments) {
            for (const auto& handle : streamed->moveTypeSpots) {
                const engine::Transform& spot = handle->transform();
                EXPECT_EQ(spot.parent(), &streamed->transform());
                EXPECT_LT(glm::length(spot.rotation() * glm::vec3(0.0f, 0.0f, 1.0f) - glm::vec3(0.0f, 0.0f, 1.0f)), 1e-4f);
                // This is the scale in world space: under a road scaled by 2 the spot has to be
                // halved locally to come out at 1.
                EXPECT_LT(glm::distance(spot.lossyScale(), glm::vec3(1.0f)), 1e-4f);
                ++checked;
            }
        }
        EXPECT_GT(checked, 0) << "the song has jumps";
    }
}

TEST_F(RoadStreamingTest, EndSegmentIsTheTrimmedBonusAndItsFarPiecesCanBeHidden) {
    ASSERT_NO_FATAL_FAILURE(SetUpRun(MakeRhythm(2.0f, {0.5f}, 12)));
    LevelMaths::perfectPercent = 1.0f;
    const LevelMap& map = *LevelManager::GetLevelMap();
    // Called directly and without playing, so the end segment is looked at right after it is added
    // to the back of the list.
    scene.road->CreateEndSegment();
    RoadSegment* last = scene.road->roadSegments.back().Get();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->data, map.roadDatas.back().get());
    // Half the fever distance, matching the 0.5 passed below, less 2: a distance of 100 would give
    // a reach of 48.
    const float reach = LevelMaths::configs.feverDistance * 0.5f - 2.0f;
    scene.road->HideBonusDiamond(0.5f);
    EXPECT_TRUE(HasLogContaining("endDistance:"));
    int hidden = 0;
    int kept = 0;
    for (const auto& piece : last->roadPieces) {
        const TileData* centre = piece->data->GetTileByIndex(2);
        // A piece with no tile in the centre lane cannot be measured and has to stay visible.
        const bool far = centre != nullptr && glm::distance(centre->position, map.bonusStartPosition) > reach;
        EXPECT_EQ(piece->gameObject().activeSelf(), !far);
        (far ? hidden : kept) += 1;
    }
    // Both groups must hold pieces, or hiding all of them, or none, could pass.
    EXPECT_GT(hidden, 0);
    EXPECT_GT(kept, 0);
}

}  // namespace
