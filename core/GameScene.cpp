#include "core/GameScene.h"

#include "core/ActionQueueManager.h"
#include "core/DataManager.h"
#include "core/GameCoreManager.h"
#include "core/GameStateManager.h"
#include "core/GameStatistics.h"
#include "core/GameUIManager.h"
#include "core/UpdateManager.h"
#include "level/LevelManager.h"
#include "platform/engine/GameObject.h"

void GameScene::Build() {
    // Creation order is listener order: the core manager must hear a state
    // before the screen manager, whose handlers change the state again
    // (a continue goes straight on to Init, which must see isReborn set).
    // The data manager goes first: on going to the background it saves
    // before the state manager marks the game busy.
    engine::GameObject* root = engine::GameObject::Create("GameManager");
    root->AddComponent<DataManager>();
    root->AddComponent<GameStateManager>();
    root->AddComponent<GameStatistics>();
    root->AddComponent<UpdateManager>();
    root->AddComponent<ActionQueueManager>();
    root->AddComponent<GameCoreManager>();
    root->AddComponent<GameUIManager>();
    engine::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
}
