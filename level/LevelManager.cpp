#include "level/LevelManager.h"

#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"

namespace {
const bool registered = [] {
    engine::StaticReset::Register(&LevelManager::ResetStatics);
    return true;
}();
}  // namespace

void LevelManager::ResetStatics() {
    (void)registered;
    initCount = 0;
    startCount = 0;
    cleanCount = 0;
    lastInitTime = 0.0f;
}

void LevelManager::InitLevel(float startTime) {
    ++initCount;
    lastInitTime = startTime;
    engine::Log::InfoF("LevelManager", "InitLevel at {:.2f}", startTime);
}

void LevelManager::StartLevel() {
    ++startCount;
    engine::Log::Info("LevelManager", "StartLevel");
}

void LevelManager::CleanLevel() {
    ++cleanCount;
    engine::Log::Info("LevelManager", "CleanLevel");
}
