/*
 * Provides the shared fixture for tests of a running level. A test can take one of two routes:
 * UseMap installs a small, regular map directly and leaves the game state alone, while SetUpRun
 * goes through the real set-up from notes and ends at Ready, after which Play starts the music.
 * MakeNote and Hit then feed the level hits without any collision taking place. Music stops and
 * state changes are recorded from set-up onwards, so tests can check what happened along the way
 * as well as the final state.
 */
#pragma once
// The running level on a hand-made working map, with notes standing on road
// pieces of chosen segments, the ball and the end flat in the scene.
#include "tests/gameplay/RoadScene.h"
#include "tests/level/level_songs.h"
#include "tests/support/GameTest.h"

#include "core/FeedbackBindings.h"
#include "core/GameCoreManager.h"
#include "core/GameStatistics.h"
#include "gameplay/EffectManager.h"
#include "gameplay/EndFlat.h"
#include "gameplay/GameCameraController.h"
#include "gameplay/PlayerController.h"
#include "gameplay/PlayerFactory.h"
#include "gameplay/PlayerMoveController.h"
#include "platform/engine/Transform.h"
#include "platform/physics/Physics.h"

#include <memory>
#include <optional>
#include <vector>

class RunningSceneTest : public GameTest {
protected:
    RoadScene scene;
    PlayerController* player = nullptr;
    EndFlat* endFlat = nullptr;
    // Owns the data behind the pieces that MakeNote creates. RoadPiece holds only a raw pointer to
    // it, so an entry must stay here for as long as its piece may be used.
    std::vector<std::unique_ptr<RoadPieceData>> pieceDatas;
    // The fade passed with each request to stop the music, in order of arrival. Its size is
    // therefore also the number of stops.
    std::vector<float> musicStops;
    // Holds the new state of each change. Changes made before SetUp subscribes are not in it.
    std::vector<GameState> states;

    static constexpr float EndFlatX = 1.5f;

    void SetUp() override {
        GameTest::SetUp();
        engine::Physics::Install();
        LevelMaths::LoadConfigs(LevelMaths::DefaultConfigsPath());
        scene.Build();
        player = PlayerFactory::Create()->GetComponent<PlayerController>();
        engine::GameObject* flat = engine::GameObject::Create("EndFlat");
        flat->transform().SetPosition({EndFlatX, 0.0f, 50.0f});
        endFlat = flat->AddComponent<EndFlat>();
        // The hit effects are bound through the feedback bus, as in the game.
        FeedbackBindings::Place();
        LevelManager::musicStop = [this](float fade) { musicStops.push_back(fade); };
        GameStateManager::OnStateChanged.AddForever([this](GameState current, GameState) { states.push_back(current); });
        RunFrames(1);
        // The statistics are reached through static calls and belong to no scene object, so they
        // are set to zero here to give each test a known starting point.
        GameStatistics::SetScore(0);
        GameStatistics::SetPerfectToScale(0);
        GameStatistics::SetPerfect(0);
    }

    // Segments 0..last, `gap` seconds apart, each with a bone tile on the
    // middle lane at its road position; the level's start is segment 0.
    LevelMap& UseMap(int last, float gap = 0.5f, float speed = 10.0f) {
        auto map = std::make_unique<LevelMap>();
        map->speed = speed;
        for (int i = 0; i <= last; ++i) {
            auto segment = std::make_unique<RoadSegmentData>();
            segment->index = i;
            segment->atTime = static_cast<float>(i) * gap;
            auto piece = std::make_unique<RoadPieceData>();
            piece->segmentIndex = i;
            piece->attime = segment->atTime;
            auto tile = std::make_unique<TileData>(2, i);
            tile->moveType = MoveType::Run;
            tile->attime = segment->atTime;
            tile->position = LevelMaths::startPosition + glm::vec3(0.0f, 0.0f, segment->atTime * speed);
            piece->SetTile(std::move(tile));
            segment->pieceDatas.push_back(std::move(piece));
            // Has to match the lane given to the tile above, because the bone tile is looked up
            // through the segment's indexes.
            segment->mainTileIndex = 2;
            map->roadDatas.push_back(std::move(segment));
        }
        // These raw pointers refer to segments owned by the map itself. They stay valid when the
        // map is moved into the level, since only the owning pointer changes hands.
        map->startPointSegment = map->roadDatas.front().get();
        map->endPointSegment = map->roadDatas.back().get();
        map->checkPointSegment = map->startPointSegment;
        scene.level->levelMap = std::move(map);
        // Taken from the level and not from the local pointer, which is null after the move. Both
        // must name the same map, or road lookups and the level would disagree.
        LevelMaths::workingMap = scene.level->levelMap.get();
        scene.level->noteHitResults.assign(static_cast<std::size_t>(last + 1), false);
        return *scene.level->levelMap;
    }

    // A note standing on a piece of `segment`, or on no tile at all.
    NoteComponent* MakeNote(NoteObjectType type, std::optional<int> segment, float pieceTime = 0.0f) {
        engine::GameObject* object = engine::GameObject::Create("Note");
        auto* note = object->AddComponent<NoteComponent>();
        note->info.type = type;
        if (!segment) return note;
        auto data = std::make_unique<RoadPieceData>();
        data->segmentIndex = *segment;
        data->attime = pieceTime;
        auto* piece = engine::GameObject::Create("Piece")->AddComponent<RoadPiece>();
        piece->data = data.get();
        pieceDatas.push_back(std::move(data));
        auto* tile = engine::GameObject::Create("Tile", &piece->transform())->AddComponent<RoadTile>();
        tile->parent = piece;
        note->tileHolder = tile;
        return note;
    }

    // The event's segment is separate from the one the note stands on and is 0 unless given, so a
    // test can let the two differ.
    void Hit(NoteComponent& note, bool isPerfect, int eventSegment = 0) {
        PlayerController::OnPlayerHitSuccess.Invoke(eventSegment, note, isPerfect);
    }

    // The count may not exceed the size of noteHitResults, which UseMap makes last + 1, because
    // the index is not checked. Slots beyond the count keep their value.
    void MarkPerfect(int count) {
        for (int i = 0; i < count; ++i) scene.level->noteHitResults[static_cast<std::size_t>(i)] = true;
    }

    // Static, so that the capture-less lambdas passed to RunUntil can call it.
    static bool IsState(GameState state) { return GameStateManager::CurrentState() == state; }

    // A level generated from the song and set up to Ready.
    void SetUpRun(const NoteList& song, float startTime = 0.0f) {
        MidiHelper::SetNoteDatas(song);
        GameStateManager::Init();
        LevelManager::InitLevel(startTime);
        ASSERT_TRUE(RunUntil([] { return IsState(GameState::Ready); }));
    }

    // The music position is set after StartLevel, so the start is requested first and then
    // confirmed by a position above zero.
    void Play(float musicPosition = 0.1f) {
        GameStateManager::Play();
        LevelManager::StartLevel();
        scene.musicPosition = musicPosition;
    }
};
