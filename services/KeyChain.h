#pragma once
#include <string>

namespace Corvanta::PrismKit::Core {

// Keychain access. Only iOS has a keychain to offer; elsewhere each call
// warns "[Keychain] Not support platform" and reads "".
class KeyChain {
public:
    static std::string GetKeyChain(const std::string& key);
    static void SetKeyChain(const std::string& key, const std::string& value);
    static void DeleteKeyChain(const std::string& key);
};

}  // namespace Corvanta::PrismKit::Core
