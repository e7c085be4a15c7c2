/*
 * Answers the dependency check from the installed script, or as available without one, and gives
 * status values their names. The answer is queued for the main thread, so the callback does not
 * run inside the check itself.
 */
#include "platform/sdk/AppServicesSdk.h"

#include "platform/engine/MainThreadDispatcher.h"
#include "platform/sdk/AppServicesFake.h"

#include <array>

namespace sdk {

void AppServicesSdk::CheckAndFixDependencies(std::function<void(DependencyStatus)> callback) {
    if (!callback) return;
    const auto script = AppServicesFake::Current();
    // The stand-in needs nothing installed on the machine.
    const std::optional<DependencyStatus> answer = script ? script->dependencies : DependencyStatus::Available;
    // A script without an answer drops the callback, so a caller can be tested against a check
    // that stays silent.
    if (!answer) return;
    engine::MainThreadDispatcher::Enqueue([callback = std::move(callback), status = *answer] { callback(status); });
}

std::string_view AppServicesSdk::DependencyName(DependencyStatus status) {
    static constexpr std::array<std::string_view, 7> names = {
        "Available",          "UnavailableDisabled",       "UnavailableInvalid", "UnavailableMissing",
        "UnavailablePermission", "UnavailableUpdateRequired", "UnavailableOther"};
    // Picked by the enum's number, so the list must keep the enum's order; a value beyond it makes
    // at throw.
    return names.at(static_cast<std::size_t>(status));
}

std::string_view AppServicesSdk::TaskName(TaskState state) {
    static constexpr std::array<std::string_view, 3> names = {"Completed", "Faulted", "Canceled"};
    return names.at(static_cast<std::size_t>(state));
}

}  // namespace sdk
