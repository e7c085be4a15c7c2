#include "platform/sdk/DeviceIds.h"

#include "platform/engine/StaticReset.h"

namespace sdk {
namespace {

const engine::StaticReset::Entry resetDeviceIds{&DeviceIds::Reset};

}  // namespace

std::string DeviceIds::DeviceUniqueIdentifier() { return {}; }

void DeviceIds::RequestAdvertisingId(AdvertisingIdCallback callback) {
    if (callback) callback({}, false, "no advertising identifier on this machine");
}

void DeviceIds::Reset() {}

}  // namespace sdk
