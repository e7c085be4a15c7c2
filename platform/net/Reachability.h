#pragma once
// Whether there is a network at all. A desktop has no carrier data, so a
// reachable network always reads as a local one.
#include <optional>

namespace engine {

enum class NetworkReach { NotReachable = 0, ViaCarrier = 1, ViaLocalNetwork = 2 };

class Reachability {
public:
    // True unless the override or the interface probe says otherwise; the
    // probe's answer is kept for a second.
    static bool IsReachable();
    static NetworkReach Current();
    // Fixes the answer for tests and headless runs; nullopt probes again.
    static void SetOverride(std::optional<bool> reachable);
    // The next question probes again instead of using the kept answer.
    static void Forget();
    // For tests: what asks the system (none: the interface probe).
    static void SetProbe(bool (*probe)());

private:
    // Any interface that is up, not loopback and has an address.
    static bool Probe();
};

}  // namespace engine
