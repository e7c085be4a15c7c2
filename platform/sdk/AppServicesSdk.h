#pragma once
// The local stand-in for a phone's app-services SDK: the shapes its
// answers take and its dependency check. Every answer reaches the caller on
// the main thread, through the main-thread dispatcher, on a later frame.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sdk {

// How an asynchronous task of the services ended.
enum class TaskState { Completed, Faulted, Canceled };

// One inner error of a faulted task; code is the services' own error code,
// or NotOwnCode for an error from elsewhere (the network, the disk).
struct TaskError {
    static constexpr int NotOwnCode = -1;
    int code = NotOwnCode;
    std::string message;
};

struct TaskResult {
    TaskState state = TaskState::Completed;
    std::vector<TaskError> errors;

    static TaskResult Completed() { return {}; }
    static TaskResult Faulted(int code, std::string message) {
        return {TaskState::Faulted, {{code, std::move(message)}}};
    }
};

using TaskCallback = std::function<void(const TaskResult&)>;

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableOther,
};

class AppServicesSdk {
public:
    // The services' name as error messages give it.
    static constexpr std::string_view Name = "App Services";

    // Answers on the main thread; a scripted fake may not answer at all.
    static void CheckAndFixDependencies(std::function<void(DependencyStatus)> callback);
    static std::string_view DependencyName(DependencyStatus status);
    static std::string_view TaskName(TaskState state);
};

}  // namespace sdk
