#include "services/GameService.h"

#include "platform/engine/Log.h"
#include "services/ABTestManagerBase.h"

namespace {
}  // namespace

void GameService::OnCreated() { SetInstance(this); }

void GameService::Init(const std::string& remoteData, bool fetchOk) {
    // No A/B configuration is the usual case, not a fault.
    if (remoteData.empty()) {
        engine::Log::Debug("GameService", "remoteData: none");
        return;
    }
    std::string error;
    std::optional<ABTestsConfig> config = ABTestsConfig::Parse(remoteData, &error);
    if (!config) {
        engine::Log::ErrorF("GameService", "remoteData: {}", error);
        return;
    }
    if (GameService* self = instance()) {
        self->abTestsConfig = *config;
        self->isFetchRemoteOk = fetchOk;
    }
    if (ABTestManagerBase* manager = ABTestManagerBase::instance()) {
        manager->Initialize(std::move(config->allABTests), fetchOk);
    }
}
