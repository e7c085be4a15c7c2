#pragma once
// The stand-in remote configuration: defaults set by the game, values
// fetched over HTTPS (plain http on loopback where allowed) or read from a
// local file, a cache in the data folder that answers while it is younger
// than the asked age, a floor on how often the network is asked, and
// activation that makes fetched values the ones the getters see.
#include "platform/engine/WallClock.h"
#include "platform/sdk/AppServicesSdk.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sdk {

enum class FetchStatus { NoFetchYet, Success, Failure, Pending };
enum class FetchFailureReason { Unknown, Throttled, Error, InvalidDocument };

// What the services know of the last fetch.
struct FetchInfo {
    FetchStatus lastFetchStatus = FetchStatus::NoFetchYet;
    FetchFailureReason failureReason = FetchFailureReason::Unknown;
    engine::WallClock::TimePoint fetchTime{};
    engine::WallClock::TimePoint throttledEndTime{};
    std::string error;
};

class RemoteConfigService {
public:
    using Values = std::map<std::string, std::string>;

    // Where values are fetched from: an https:// (or loopback http://)
    // address, a file:// address or a local path; empty: nowhere.
    static void SetSource(std::string address);
    static const std::string& Source();
    static bool HasSource() { return !Source().empty(); }

    // The defaults answer at once; the task ends on a later frame.
    static void SetDefaultsAsync(Values defaults, TaskCallback done);
    // Answers from the cache when it is younger than cacheExpiration (and
    // from the same source), else asks the source unless the last ask was
    // less than the minimum interval ago (then the last fetch is a throttled
    // failure). The task ends on the main thread.
    static void FetchAsync(std::chrono::seconds cacheExpiration, TaskCallback done);
    // Stops the fetches under way when the caller has stopped waiting: their
    // transfers end soon, their workers let go, and their answers change
    // nothing (no values, no cache, no fetch status); each callback hears Canceled.
    static void CancelFetches();
    // Fetched values take over from the defaults.
    static void ActivateAsync(TaskCallback done);
    static const FetchInfo& Info();

    // Activated values over the defaults; nothing for an unknown key.
    static std::optional<std::string> Value(const std::string& key);
    static std::vector<std::string> Keys();

    static void SetMinimumFetchInterval(std::chrono::seconds interval);
    // The network's own limit on one fetch (the caller's limit is usually shorter).
    static void SetFetchTimeout(double seconds);
    // A fetch slower than bytesPerSecond over seconds fails (0 = no floor);
    // by default the floor every web request has.
    static void SetFetchFloor(std::int64_t bytesPerSecond, double seconds);
    // The cache file in the data folder.
    static std::string CachePath();
    // Waits for the workers and forgets everything.
    static void Reset();

    static constexpr std::chrono::seconds DefaultMinimumFetchInterval{60};
    static constexpr double DefaultFetchTimeoutSeconds = 60.0;
    static constexpr const char* CacheFileName = "remote_config_cache.json";
};

std::string_view FetchStatusName(FetchStatus status);
std::string_view FailureReasonName(FetchFailureReason reason);

}  // namespace sdk
