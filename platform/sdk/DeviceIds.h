#pragma once
// The device's identifiers as the platform gives them.
#include <functional>
#include <string>

namespace sdk {

class DeviceIds {
public:
    // (identifier, tracking enabled, error text)
    using AdvertisingIdCallback = std::function<void(const std::string&, bool, const std::string&)>;

    // The platform's id of this device for this app.
    static std::string DeviceUniqueIdentifier();
    // Answers on the main thread, on a later frame or at once.
    static void RequestAdvertisingId(AdvertisingIdCallback callback);
    static void Reset();
};

}  // namespace sdk
