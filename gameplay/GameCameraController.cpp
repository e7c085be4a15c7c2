#include "gameplay/GameCameraController.h"

#include "platform/engine/StaticReset.h"

namespace {
const bool resetRegistered = [] {
    engine::StaticReset::Register([] { GameCameraController::ResetStatics(); });
    return true;
}();
}

void GameCameraController::SetEnable(bool on) { enabled = on; }

void GameCameraController::PlayState(const std::string& state) { currentState = state; }

void GameCameraController::ResetStatics() {
    (void)resetRegistered;
    enabled = true;
    currentState.clear();
}
