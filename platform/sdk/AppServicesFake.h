#pragma once
// A scripted stand-in for the app services, for tests: what the dependency
// check, the defaults, the permission request and a fetch answer, how late,
// and whether a fetch waits for the test to let it go. Answers are made on a
// worker thread and handed to the main thread, as the services do.
#include "platform/sdk/AppServicesSdk.h"
#include "platform/sdk/RemoteConfigService.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace sdk {

inline FetchInfo SucceededFetch() {
    FetchInfo info;
    info.lastFetchStatus = FetchStatus::Success;
    return info;
}

struct AppServicesScript {
    // Nothing: the check never answers.
    std::optional<DependencyStatus> dependencies = DependencyStatus::Available;
    TaskResult defaults;
    TaskResult permission;
    // What a fetch leaves as the last fetch and how its task ends.
    FetchInfo fetchInfo = SucceededFetch();
    TaskResult fetchTask;
    // Values a successful fetch brings.
    std::map<std::string, std::string> values;
    // Real time the worker waits before it answers a fetch.
    double fetchDelaySeconds = 0.0;
    // The fetch waits until Release().
    bool holdFetch = false;
};

class AppServicesFake {
public:
    // Installs a script (nullptr: the real stand-ins answer again).
    static void Install(std::shared_ptr<AppServicesScript> script);
    static std::shared_ptr<AppServicesScript> Current();
    // Lets held fetches answer and waits until they have handed their answer over.
    static void Release();
    // How many fetches the fake was asked for.
    static int fetches();

    // Called by the stand-ins on a worker thread: waits as the script says,
    // then runs answer (which hands the answer over).
    static void RunFetch(const AppServicesScript& script, const std::function<void()>& answer);
    static void Reset();
};

}  // namespace sdk
