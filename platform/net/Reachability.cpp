/*
 * Answers whether the machine has a network by looking for a usable interface, without contacting
 * a host. IsReachable tries three sources in order: the override, the answer kept from the last
 * probe, then a fresh probe. The override is an atomic read without the lock, while the kept
 * answer and the probe function share one mutex.
 */
#include "platform/net/Reachability.h"

#include <atomic>
#include <chrono>
#include <ifaddrs.h>
#include <memory>
#include <mutex>
#include <net/if.h>
#include <sys/socket.h>

namespace engine {

namespace {

constexpr int kNoOverride = -1;

std::atomic<int>& OverrideValue() {
    static std::atomic<int> value{kNoOverride};
    return value;
}

// Asking the system for its interfaces is a round trip to the kernel, near a
// millisecond on some machines, and its answer seldom changes: it is kept
// for a second of real time.
constexpr std::chrono::seconds kAnswerLife{1};

struct Answer {
    std::mutex lock;
    bool known = false;
    bool reachable = true;
    std::chrono::steady_clock::time_point at;
    bool (*probe)() = nullptr;
};

Answer& Kept() {
    static Answer answer;
    return answer;
}

struct AddressListCloser {
    void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

// IFF_UP means the interface is enabled and IFF_RUNNING that it is operational; both are required.
// Entries can come with a null ifa_addr, so the pointer is tested before the family is read.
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
    if (fixed != kNoOverride) return fixed != 0;
    Answer& kept = Kept();
    // Held during the probe as well, so threads asking at the same moment wait for one answer
    // instead of each probing.
    const std::lock_guard<std::mutex> hold(kept.lock);
    const auto now = std::chrono::steady_clock::now();
    // An answer taken at 10.0 s serves calls up to 10.9 s and is replaced at 11.0 s. The steady
    // clock keeps changes of the system time out of this.
    if (!kept.known || now - kept.at >= kAnswerLife) {
        kept.reachable = kept.probe ? kept.probe() : Probe();
        kept.known = true;
        kept.at = now;
    }
    return kept.reachable;
}

NetworkReach Reachability::Current() {
    return IsReachable() ? NetworkReach::ViaLocalNetwork : NetworkReach::NotReachable;
}

void Reachability::SetOverride(std::optional<bool> reachable) {
    // True is stored as 1, false as 0 and nullopt as -1, which IsReachable reads as no override.
    OverrideValue().store(reachable ? static_cast<int>(*reachable) : kNoOverride, std::memory_order_relaxed);
    // Without this, lifting an override could bring back an answer kept from before it was set.
    Forget();
}

void Reachability::Forget() {
    Answer& kept = Kept();
    const std::lock_guard<std::mutex> hold(kept.lock);
    kept.known = false;
}

void Reachability::SetProbe(bool (*probe)()) {
    Answer& kept = Kept();
    const std::lock_guard<std::mutex> hold(kept.lock);
    kept.probe = probe;
    // The kept answer came from the previous probe, so it must not outlive the change.
    kept.known = false;
}

bool Reachability::Probe() {
    ifaddrs* raw = nullptr;
    if (getifaddrs(&raw) != 0) {
        return true;  // cannot tell: let the requests themselves find out
    }
    // Owns the whole list, so both returns below free it; the entries are valid only until then.
    const std::unique_ptr<ifaddrs, AddressListCloser> list(raw);
    for (const ifaddrs* entry = list.get(); entry; entry = entry->ifa_next) {
        if (IsOutward(*entry)) {
            return true;
        }
    }
    return false;
}

}  // namespace engine
