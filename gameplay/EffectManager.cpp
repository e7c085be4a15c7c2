#include "gameplay/EffectManager.h"

#include "platform/engine/StaticReset.h"

namespace {
const bool resetRegistered = [] {
    engine::StaticReset::Register([] { EffectManager::ResetStatics(); });
    return true;
}();
}

void EffectManager::PlayPerfectFx() { ++perfectCount; }

void EffectManager::PlayNormal() { ++normalCount; }

void EffectManager::PlayFirework() { ++fireworkCount; }

void EffectManager::ResetStatics() {
    (void)resetRegistered;
    perfectCount = 0;
    normalCount = 0;
    fireworkCount = 0;
}
