#pragma once
// The ball on a small road built in code: a floor, notes on tiles of pieces,
// jump spots, the running level's calls recorded, and a driver that feeds
// the ball the song clock every frame as the running level does.
#include "core/GameStateManager.h"
#include "gameplay/MoveActionSpot.h"
#include "gameplay/NoteComponent.h"
#include "gameplay/PlayerController.h"
#include "gameplay/PlayerFactory.h"
#include "gameplay/PlayerMoveController.h"
#include "gameplay/RoadPiece.h"
#include "gameplay/RoadTile.h"
#include "level/LevelMap.h"
#include "level/LevelMaths.h"
#include "level/RoadPieceData.h"
#include "level/TileData.h"
#include "platform/engine/Application.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Physics.h"

#include <memory>
#include <utility>
#include <vector>

// Feeds UpdatePlayer once per frame with a clock that follows game time.
class BallDriver : public engine::Component {
public:
    PlayerController* player = nullptr;
    float clock = 0.0f;
    int ballState = 2;
    bool running = true;

protected:
    void OnFrame() override {
        if (!running || player == nullptr) return;
        clock += engine::Time::deltaTime();
        player->UpdatePlayer(clock, engine::Time::deltaTime(), ballState);
    }
};

struct BallScene {
    static constexpr float RoadSpeed = 12.0f;

    engine::GameObject* playerObject = nullptr;
    PlayerController* player = nullptr;
    PlayerMoveController* body = nullptr;
    BallDriver* driver = nullptr;
    std::unique_ptr<LevelMap> map;
    std::vector<std::unique_ptr<RoadPieceData>> pieceDatas;
    std::vector<std::unique_ptr<TileData>> tileDatas;

    // Calls the ball made to the running level.
    std::vector<int> gameOvers;
    int completes = 0;
    std::vector<int> collectedStars;
    int starIndex = -1;

    void Build() {
        engine::Physics::Install();
        engine::GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
        map = std::make_unique<LevelMap>();
        map->speed = RoadSpeed;
        // A long song: every test segment lies before its last one.
        auto last = std::make_unique<RoadSegmentData>();
        last->index = 1000;
        last->atTime = 100.0f;
        map->endPointSegment = last.get();
        map->roadDatas.push_back(std::move(last));
        LevelMaths::workingMap = map.get();
        PlayerController::levelCalls.gameOver = [this](int index) { gameOvers.push_back(index); };
        PlayerController::levelCalls.gameComplete = [this] { ++completes; };
        PlayerController::levelCalls.getStartIndex = [this](float) { return starIndex; };
        PlayerController::levelCalls.setCollectedStarIndex = [this](int index) { collectedStars.push_back(index); };
        playerObject = PlayerFactory::Create();
        player = playerObject->GetComponent<PlayerController>();
        body = player->moveController.Get();
        player->ResetOffset();
        driver = engine::GameObject::Create("Driver")->AddComponent<BallDriver>();
        driver->player = player;
        driver->running = false;
    }

    // Solid ground whose top is at y = 0 along the whole test road.
    static engine::GameObject* Floor(float width = 20.0f) {
        engine::GameObject* floor = engine::GameObject::Create("Floor");
        floor->transform().SetPosition(glm::vec3(0.0f, -0.5f, 100.0f));
        floor->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(width, 1.0f, 400.0f));
        return floor;
    }

    // The ball standing on the floor at road z (its position is its foot).
    void PlaceBall(float x, float z) const { player->SetStartPosition(glm::vec3(x, 0.0f, z)); }

    // A note standing on a tile of a piece of the given segment, found by the ball's query.
    NoteComponent* Note(NoteObjectType type, const glm::vec3& position, int segmentIndex = 3,
                        glm::vec3 size = glm::vec3(0.8f)) {
        engine::GameObject* piece = engine::GameObject::Create("Piece");
        auto* pieceComponent = piece->AddComponent<RoadPiece>();
        pieceDatas.push_back(std::make_unique<RoadPieceData>());
        pieceDatas.back()->segmentIndex = segmentIndex;
        pieceComponent->data = pieceDatas.back().get();
        engine::GameObject* tile = engine::GameObject::Create("Tile", &piece->transform());
        auto* tileComponent = tile->AddComponent<RoadTile>();
        tileDatas.push_back(std::make_unique<TileData>(2, segmentIndex));
        tileDatas.back()->moveType = MoveType::Run;
        tileDatas.back()->position = position;
        // Its row's time: one row along the road, one time.
        tileDatas.back()->attime = position.z;
        tileComponent->data = tileDatas.back().get();
        tileComponent->parent = pieceComponent;
        NoteComponent* note = LooseNote(type, position, size);
        note->tileHolder = tileComponent;
        return note;
    }

    // A note with no tile under it.
    static NoteComponent* LooseNote(NoteObjectType type, const glm::vec3& position, glm::vec3 size = glm::vec3(0.8f)) {
        engine::GameObject* object = engine::GameObject::Create("Note");
        object->SetLayer(engine::LayerMask::NameToLayer(PlayerFactory::NoteLayer));
        object->transform().SetPosition(position);
        auto* note = object->AddComponent<NoteComponent>();
        note->info.type = type;
        note->dieGC = false;
        auto* box = object->AddComponent<engine::BoxCollider>();
        box->SetTrigger(true);
        box->SetSize(size);
        note->render = engine::GameObject::Create(NoteComponent::RenderName, &object->transform());
        return note;
    }

    // A jump or fly trigger laid across the road at z, leaving from the floor there.
    static MoveActionSpot* Spot(MoveType type, float z, const glm::vec3& target, float depth = 0.2f) {
        engine::GameObject* object = engine::GameObject::Create("Spot");
        object->SetLayer(engine::LayerMask::NameToLayer(PlayerFactory::SpotLayer));
        object->transform().SetPosition(glm::vec3(0.0f, 0.5f, z));
        auto* box = object->AddComponent<engine::BoxCollider>();
        box->SetTrigger(true);
        box->SetSize(glm::vec3(6.0f, 1.0f, depth));
        auto* spot = object->AddComponent<MoveActionSpot>();
        spot->type = type;
        spot->launchPosition = glm::vec3(0.0f, 0.0f, z);
        spot->targetPosition = target;
        return spot;
    }

    // Frames of the given length from now on.
    static void SetFrameDelta(double seconds) {
        engine::HeadlessOptions options;
        options.frameDelta = seconds;
        engine::Application::Instance().SetBackend(std::make_unique<engine::HeadlessBackend>(options));
    }

    static void Play() {
        GameStateManager::Ready();
        GameStateManager::Play();
    }
};
