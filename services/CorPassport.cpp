/*
 * Requests the advertising id and spreads the answer over the static id fields. Init just
 * registers the callback; OnAdvertisingId picks the platform's store function, which also settles
 * the stable id. Other code should read the fields once isInit is true.
 */
#include "services/CorPassport.h"

#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "platform/sdk/DeviceIds.h"
#include "platform/sdk/SdkSettings.h"
#include "services/KeyChain.h"

std::string CorPassport::COR_DEVICE_ID;
std::string CorPassport::IDFA;
std::string CorPassport::IDFV;
std::string CorPassport::GAID;
std::string CorPassport::ANDROID_ID;
bool CorPassport::isInit = false;
std::string CorPassport::advertisingId;

namespace {

const engine::StaticReset::Entry resetStatics{&CorPassport::ResetStatics};

using Corvanta::PrismKit::Core::KeyChain;

// The stable id is a copy of the advertising id, so an empty answer leaves both empty.
void StoreAndroid(const std::string& identifier) {
    CorPassport::GAID = identifier;
    CorPassport::ANDROID_ID = sdk::DeviceIds::DeviceUniqueIdentifier();
    CorPassport::COR_DEVICE_ID = CorPassport::GAID;
    CorPassport::advertisingId = identifier;
}

void StoreIOS(const std::string& identifier) {
    CorPassport::IDFA = identifier;
    CorPassport::IDFV = sdk::DeviceIds::DeviceUniqueIdentifier();
    CorPassport::advertisingId = identifier;
    // The keychain is asked first so that an id made by an earlier run is used again; a new GUID
    // is made, and written back, just when nothing is found.
    CorPassport::COR_DEVICE_ID = KeyChain::GetKeyChain(CorPassport::COR_DEVICE_ID_KEY);
    if (!CorPassport::COR_DEVICE_ID.empty()) return;
    CorPassport::COR_DEVICE_ID = sdk::DeviceIds::NewGuid();
    KeyChain::SetKeyChain(CorPassport::COR_DEVICE_ID_KEY, CorPassport::COR_DEVICE_ID);
}

}  // namespace

void CorPassport::Init() { sdk::DeviceIds::RequestAdvertisingId(&CorPassport::OnAdvertisingId); }

void CorPassport::OnAdvertisingId(const std::string& identifier, bool trackingEnabled, const std::string& error) {
    engine::Log::Info("", "advertisingId " + identifier + " " + (trackingEnabled ? "True" : "False") + " " + error);
    if (sdk::SdkSettings::IsAndroid()) StoreAndroid(identifier);
    else if (sdk::SdkSettings::IsIOS()) StoreIOS(identifier);
    // Set after the ids are stored, and also on a platform where neither branch ran, so true does
    // not promise a non-empty id.
    isInit = true;
    engine::Log::Info("", "COR_DEVICE_ID: " + COR_DEVICE_ID);
}

void CorPassport::ResetStatics() {
    COR_DEVICE_ID.clear();
    IDFA.clear();
    IDFV.clear();
    GAID.clear();
    ANDROID_ID.clear();
    isInit = false;
    advertisingId.clear();
}
