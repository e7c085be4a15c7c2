#include "gameplay/EnvironmentController.h"

void EnvironmentController::OnInstanceCreated() {
    enviFxID = -1;
    currentEnviFx = -1;
}

EnviFxItem* EnvironmentController::CurrentEnviFx() {
    if (currentEnviFx < 0 || currentEnviFx >= static_cast<int>(enviFxItem.size())) return nullptr;
    return &enviFxItem[static_cast<std::size_t>(currentEnviFx)];
}

void EnvironmentController::InitEnviromentFx(int id, float defaultValue) {
    if (id != enviFxID) {
        if (enviFxID >= 0) ClearEffects();
        enviFxID = id;
    }
    // Also for the same id: a replay starts again from the level's own rate.
    if (id >= 0) ActivateEffect(id, defaultValue);
}

void EnvironmentController::ClearEffects() {
    for (EnviFxItem& fx : enviFxItem) {
        if (engine::GameObject* object = fx.item.Get()) object->SetActive(false);
        fx.emissionRate = fx.baseValue;
        fx.playing = false;
    }
    currentEnviFx = -1;
}

void EnvironmentController::ActivateEffect(int id, float defaultValue) {
    for (std::size_t i = 0; i < enviFxItem.size(); ++i) {
        EnviFxItem& fx = enviFxItem[i];
        engine::GameObject* object = fx.item.Get();
        if (fx.id != id || object == nullptr) {
            if (object != nullptr) object->SetActive(false);
            continue;
        }
        object->SetActive(true);
        fx.playing = true;
        fx.emissionRate = defaultValue < 0.0f ? fx.baseValue : defaultValue;
        currentEnviFx = static_cast<int>(i);
    }
}
