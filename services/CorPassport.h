#pragma once
#include <string>

// The device's identifiers, collected once at start and kept for the other
// services. The stable id is the advertising id on Android and a random id
// kept in the keychain on iOS; elsewhere none is stored. Empty until the
// answer of Init has been handled (isInit).
class CorPassport {
public:
    static constexpr const char* COR_DEVICE_ID_KEY = "cor_device_id";

    static std::string COR_DEVICE_ID;
    static std::string IDFA;
    static std::string IDFV;
    static std::string GAID;
    static std::string ANDROID_ID;
    static bool isInit;
    // The advertising id of either platform (GAID or IDFA).
    static std::string advertisingId;

    // Asks for the advertising identifier; the answer is handled when it comes.
    static void Init();
    // The handling of that answer (identifier, tracking enabled, error).
    static void OnAdvertisingId(const std::string& identifier, bool trackingEnabled, const std::string& error);
    static void ResetStatics();
};
