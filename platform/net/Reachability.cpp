#include "platform/net/Reachability.h"

#include <atomic>
#include <ifaddrs.h>
#include <memory>
#include <net/if.h>
#include <sys/socket.h>

namespace engine {

namespace {

constexpr int kNoOverride = -1;

std::atomic<int>& OverrideValue() {
    static std::atomic<int> value{kNoOverride};
    return value;
}

struct AddressListCloser {
    void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

bool IsOutward(const ifaddrs& entry) {
    const unsigned flags = entry.ifa_flags;
    const bool up = (flags & IFF_UP) != 0 && (flags & IFF_RUNNING) != 0 && (flags & IFF_LOOPBACK) == 0;
    const bool addressed = entry.ifa_addr != nullptr &&
                           (entry.ifa_addr->sa_family == AF_INET || entry.ifa_addr->sa_family == AF_INET6);
    return up && addressed;
}

}  // namespace

bool Reachability::IsReachable() {
    const int fixed = OverrideValue().load(std::memory_order_relaxed);
    return fixed == kNoOverride ? Probe() : fixed != 0;
}

NetworkReach Reachability::Current() {
    return IsReachable() ? NetworkReach::ViaLocalNetwork : NetworkReach::NotReachable;
}

void Reachability::SetOverride(std::optional<bool> reachable) {
    OverrideValue().store(reachable ? static_cast<int>(*reachable) : kNoOverride, std::memory_order_relaxed);
}

bool Reachability::Probe() {
    ifaddrs* raw = nullptr;
    if (getifaddrs(&raw) != 0) {
        return true;  // cannot tell: let the requests themselves find out
    }
    const std::unique_ptr<ifaddrs, AddressListCloser> list(raw);
    for (const ifaddrs* entry = list.get(); entry; entry = entry->ifa_next) {
        if (IsOutward(*entry)) {
            return true;
        }
    }
    return false;
}

}  // namespace engine
