#pragma once
#include "core/GameConfig.h"

#include <memory>

// The configuration shipped with the build. The save root takes this very
// object whenever the save holds no configuration of its own, so run-time
// changes reach it too.
struct ConfigData {
    std::shared_ptr<GameConfig> config = std::make_shared<GameConfig>();
};
