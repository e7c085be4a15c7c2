#pragma once
#include "core/GameConfig.h"
#include "core/ItemSave.h"
#include "core/StageData.h"
#include "core/UserData.h"

#include <memory>
#include <vector>

// The save root. Only stages and balls the player has unlocked or partly
// paid for are kept; the rest come from the built-in catalogues at every start.
struct GameData {
    // Shared: with no configuration in the save, the shipped one is this object.
    std::shared_ptr<GameConfig> config = std::make_shared<GameConfig>();
    std::unique_ptr<UserData> user = std::make_unique<UserData>();
    std::vector<std::shared_ptr<Velora::Data::StageData>> stages;
    std::vector<Velora::Data::ItemSave> balls;
};
