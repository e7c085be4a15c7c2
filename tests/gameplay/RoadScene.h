#pragma once
// A road scene as the game builds it: the state machine, the action queues,
// the road's objects from the game's factory and the running level, with the
// song's music faked.
#include "content/MidiHelper.h"
#include "core/ActionQueueManager.h"
#include "core/GameStateManager.h"
#include "gameplay/NoteComponent.h"
#include "gameplay/ObjectPool.h"
#include "gameplay/PoolManager.h"
#include "gameplay/RoadFactory.h"
#include "gameplay/RoadController.h"
#include "gameplay/RoadPiece.h"
#include "gameplay/RoadSegment.h"
#include "gameplay/RoadTile.h"
#include "level/LevelManager.h"
#include "level/LevelMaths.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/BoxCollider.h"

#include <string>

struct RoadScene {
    engine::GameObject* templates = nullptr;
    PoolManager* pools = nullptr;
    RoadController* road = nullptr;
    LevelManager* level = nullptr;
    // What the fake music reports once it plays.
    float musicPosition = 0.0f;
    bool musicStarts = true;

    void Build() {
        engine::GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
        engine::GameObject::Create("ActionQueueManager")->AddComponent<ActionQueueManager>();
        engine::GameObject::Create("MidiHelper")->AddComponent<MidiHelper>();
        RoadFactory::Create();
        pools = PoolManager::Instance();
        road = RoadController::Instance();
        engine::Transform* held = pools->transform().Find(RoadFactory::TemplatesName);
        templates = held ? &held->gameObject() : nullptr;
        level = engine::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
        LevelManager::musicStart = [this](std::function<void(bool)> onStarted, float) { onStarted(musicStarts); };
        LevelManager::musicReading = [this](float& reading) {
            reading = musicPosition;
            return musicPosition > 0.0f;
        };
    }
};
