/*
 * Puts one platform check in front of each keychain call, so off iOS writes and deletes do nothing
 * beyond the warning.
 */
#include "services/KeyChain.h"

#include "platform/engine/Log.h"
#include "platform/sdk/Keychain.h"
#include "platform/sdk/SdkSettings.h"

namespace Corvanta::PrismKit::Core {
namespace {

bool Supported() {
    if (sdk::SdkSettings::IsIOS()) return true;
    engine::Log::Warning("", "[Keychain] Not support platform");
    return false;
}

}  // namespace

// A key with no entry also reads "", so callers can't tell it from an unsupported platform.
std::string KeyChain::GetKeyChain(const std::string& key) {
    return Supported() ? sdk::Keychain::Get(key).value_or("") : std::string();
}

void KeyChain::SetKeyChain(const std::string& key, const std::string& value) {
    if (Supported()) sdk::Keychain::Set(key, value);
}

void KeyChain::DeleteKeyChain(const std::string& key) {
    if (Supported()) sdk::Keychain::Delete(key);
}

}  // namespace Corvanta::PrismKit::Core
