#pragma once
// A road scene built in code: the state machine, the action queues, the pool
// manager with a template for every tile type and note element, the road
// controller and the running level, with the song's music faked.
#include "content/MidiHelper.h"
#include "core/ActionQueueManager.h"
#include "core/GameStateManager.h"
#include "gameplay/NoteComponent.h"
#include "gameplay/ObjectPool.h"
#include "gameplay/PoolManager.h"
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
    static constexpr int TileTypeCount = 32;
    static constexpr int ElementCount = 200;

    engine::GameObject* templates = nullptr;
    PoolManager* pools = nullptr;
    RoadController* road = nullptr;
    LevelManager* level = nullptr;
    // What the fake music reports once it plays.
    float musicPosition = 0.0f;
    bool musicStarts = true;

    static engine::GameObject* Template(const std::string& name, engine::GameObject& holder) {
        return engine::GameObject::Create(name, &holder.transform());
    }

    template <class T>
    static engine::GameObject* WithRender(const std::string& name, engine::GameObject& holder) {
        engine::GameObject* made = Template(name, holder);
        made->AddComponent<T>();
        made->AddComponent<engine::BoxCollider>();
        engine::GameObject::Create(T::RenderName, &made->transform());
        return made;
    }

    void BuildTemplates() {
        pools->roadSegmentTemplate = Template("RoadSegment", *templates);
        pools->roadSegmentTemplate->AddComponent<RoadSegment>();
        pools->roadPieceTemplate = Template("RoadPiece", *templates);
        pools->roadPieceTemplate->AddComponent<RoadPiece>();
        pools->jumpPointTemplate = Template("JumpSpot", *templates);
        pools->jumpPointTemplate->AddComponent<engine::BoxCollider>()->isTrigger = true;
        for (int t = 1; t <= TileTypeCount; ++t) {
            const auto type = static_cast<TileType>(t);
            pools->tileObjectDatas.data.push_back(
                {std::string(TileTypeName(type)), type, WithRender<RoadTile>("Tile" + std::to_string(t), *templates)});
        }
        for (int e = 0; e < ElementCount; ++e) {
            engine::GameObject* note = WithRender<NoteComponent>("Note" + std::to_string(e), *templates);
            note->GetComponent<NoteComponent>()->info.type = static_cast<NoteObjectType>(e);
            pools->noteObjectDatas.noteShapeDatas.emplace_back(static_cast<NoteObjectType>(e), note);
        }
        for (std::size_t i = 0; i < 4; ++i) {
            pools->squareRender[i] = Template("Square" + std::to_string(i), *templates);
            pools->circleRender[i] = Template("Circle" + std::to_string(i), *templates);
        }
        pools->tileIcons[0] = Template("JumpFace", *templates);
        pools->tileIcons[1] = Template("ForwardFace", *templates);
    }

    void Build() {
        engine::GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
        engine::GameObject::Create("ActionQueueManager")->AddComponent<ActionQueueManager>();
        engine::GameObject::Create("MidiHelper")->AddComponent<MidiHelper>();
        templates = engine::GameObject::Create("Templates");
        templates->SetActive(false);
        pools = engine::GameObject::Create("PoolManager")->AddComponent<PoolManager>();
        BuildTemplates();
        road = engine::GameObject::Create("RoadController")->AddComponent<RoadController>();
        level = engine::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
        LevelManager::musicStart = [this](std::function<void(bool)> onStarted, float) { onStarted(musicStarts); };
        LevelManager::musicReading = [this](float& reading) {
            reading = musicPosition;
            return musicPosition > 0.0f;
        };
    }
};
