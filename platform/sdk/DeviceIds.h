#pragma once
// The device's identifiers as the platform gives them. The device id is this
// app's own: a keyed hash of the machine id, so the machine id itself never
// leaves this class and another app cannot match it. The advertising id is a
// random one the game keeps in the keychain; the player can reset it or
// switch it off.
#include <functional>
#include <string>
#include <string_view>

namespace sdk {

class DeviceIds {
public:
    // (identifier, tracking enabled, error text)
    using AdvertisingIdCallback = std::function<void(const std::string&, bool, const std::string&)>;

    // The platform's id of this device for this app: 32 hex digits, the same
    // on every run. Without a readable machine id, a random one kept in the keychain.
    static std::string DeviceUniqueIdentifier();
    // Answers on the main thread, on a later frame or at once. Switched off,
    // the identifier is empty and the flag false.
    static void RequestAdvertisingId(AdvertisingIdCallback callback);
    static void Reset();

    // A new advertising id from the next request on.
    static void ResetAdvertisingId();
    static void SetTrackingEnabled(bool enabled);
    // A random version-4 GUID in its hyphenated lower-case form.
    static std::string NewGuid();
    // The machine's model name, or "Desktop" when the machine does not say.
    static std::string DeviceModel();

    // HMAC-SHA-256 of message under key, as 64 hex digits.
    static std::string KeyedHash(std::string_view key, std::string_view message);
    // Where the machine id is read; /etc/machine-id unless a test moves it.
    static void SetMachineIdPath(std::string path);
};

}  // namespace sdk
