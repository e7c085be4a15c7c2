/*
 * Holds the one installed notification service, creating the file-based one on first use and
 * dropping it on Reset.
 */
#include "platform/sdk/Notifications.h"

#include "platform/engine/Paths.h"
#include "platform/engine/StaticReset.h"
#include "platform/sdk/NotificationFile.h"

namespace sdk {

namespace {
const engine::StaticReset::Entry resetService{&Notifications::Reset};
}  // namespace

// A function-local static is built on first call, so it does not depend on the order in which
// other files' statics start.
std::unique_ptr<NotificationService>& Notifications::Slot() {
    static std::unique_ptr<NotificationService> current;
    return current;
}

NotificationService& Notifications::Service() {
    std::unique_ptr<NotificationService>& slot = Slot();
    if (!slot) slot = std::make_unique<NotificationFile>(engine::Paths::persistentDataPath() + "/" + FileName);
    return *slot;
}

void Notifications::SetService(std::unique_ptr<NotificationService> service) { Slot() = std::move(service); }

void Notifications::Reset() { Slot().reset(); }

}  // namespace sdk
