#include "services/CorPassport.h"

#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"

std::string CorPassport::advertisingId;

namespace {
const engine::StaticReset::Entry resetStatics{&CorPassport::ResetStatics};
}  // namespace

void CorPassport::ResetStatics() {
    advertisingId.clear();
}

void CorPassport::Init() {
    advertisingId.clear();
    engine::Log::Info("CorPassport", "No advertising identifier on this platform");
}
