/*
 * Hands the frame's delta time to OnUpdate's listeners, or calls RestFrames(true) when there are
 * none, which WakeFrames reverses.
 */
#include "core/UpdateManager.h"

#include "platform/engine/Time.h"

UpdateManager::UpdateDelegate UpdateManager::OnUpdate;

namespace {
const engine::StaticReset::Entry resetStatics{[] { UpdateManager::OnUpdate.Clear(); }};
}  // namespace

void UpdateManager::OnFrame() {
    if (OnUpdate.empty()) {
        RestFrames(true);
        return;
    }
    OnUpdate.Invoke(engine::Time::deltaTime());
}
