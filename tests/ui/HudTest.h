#pragma once
// The game's in-game overlay and loading screen as the factory builds them,
// over a state manager and a loaded configuration.
#include "UiTest.h"

#include "core/DataManager.h"
#include "core/GameData.h"
#include "core/GameStateManager.h"
#include "core/GameStatistics.h"
#include "ui/InGameScreen.h"
#include "ui/LoadGameScreen.h"
#include "ui/MessageBoxScreen.h"
#include "ui/UIInGame.h"
#include "ui/UILoadGame.h"

#include <memory>

class HudTest : public UiRootTest {
protected:
    void SetUp() override {
        UiRootTest::SetUp();
        engine::GameObject* core = engine::GameObject::Create("GameManager");
        core->AddComponent<GameStateManager>();
        core->AddComponent<GameStatistics>();
        auto data = std::make_unique<GameData>();
        config = data->config.get();
        DataManager::SetGameData(std::move(data));
        loading = LoadGameScreen::Build(*root);
        overlay = InGameScreen::Build(*root);
        MessageBoxScreen::Build(*root);
        RunFrames(1);
    }

    GameConfig* config = nullptr;
    UILoadGame* loading = nullptr;
    UIInGame* overlay = nullptr;
};
