#include "core/UpdateManager.h"

#include "platform/engine/Time.h"

UpdateManager::UpdateDelegate UpdateManager::OnUpdate;

namespace {
const bool registered = [] {
    engine::StaticReset::Register([] { UpdateManager::OnUpdate.Clear(); });
    return true;
}();
}  // namespace

void UpdateManager::OnFrame() {
    (void)registered;
    if (!OnUpdate.empty()) OnUpdate.Invoke(engine::Time::deltaTime());
}
