#pragma once
// The install-attribution service as the game sees it. No such service is
// on this machine: the stand-in keeps its own ids and records what it would
// send.
#include <string>

namespace sdk {

class AttributionSdk {
public:
    // The service's id of this install; empty until it has started.
    static const std::string& UserId();
    static const std::string& AppId();
    static bool IsStarted();
    static void Reset();
};

}  // namespace sdk
