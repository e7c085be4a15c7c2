#include "services/CorPassport.h"

#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"

std::string CorPassport::advertisingId;

namespace {
const bool registered = [] {
    engine::StaticReset::Register(&CorPassport::ResetStatics);
    return true;
}();
}  // namespace

void CorPassport::ResetStatics() {
    (void)registered;
    advertisingId.clear();
}

void CorPassport::Init() {
    advertisingId.clear();
    engine::Log::Info("CorPassport", "No advertising identifier on this platform");
}
