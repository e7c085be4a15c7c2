/*
 * Names a ServiceStatus by using its number as an index, so the table must keep the enum's order.
 */
#include "services/ServiceStatus.h"

#include <array>

std::string_view ToString(ServiceStatus status) {
    static constexpr std::array<std::string_view, 15> names = {
        "UnAvailable", "Checking", "Available", "Initialing", "Initialized", "Getting",  "Completed", "Faulted",
        "Canceled",    "TimeOut",  "NoInternet", "UnkownError", "Success",   "Fetching", "Pending"};
    const auto index = static_cast<std::size_t>(status);
    // A negative status becomes a huge index, so one comparison covers both ends.
    return index < names.size() ? names[index] : std::string_view();
}
