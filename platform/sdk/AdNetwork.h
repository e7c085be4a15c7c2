#pragma once
// The local ad network that stands in for a phone's ad mediation service.
#include <string>

namespace sdk {

class AdNetwork {
public:
    // The network's id of this advertiser; empty until it has started.
    static const std::string& AdvertiserId();
    static void Reset();
};

}  // namespace sdk
