#pragma once
#include <cstdint>
#include <string_view>

// Start-up status of one app service, or the outcome of one remote fetch.
enum class ServiceStatus : std::int32_t {
    UnAvailable = 0,
    Checking = 1,
    Available = 2,
    Initialing = 3,
    Initialized = 4,
    Getting = 5,
    Completed = 6,
    Faulted = 7,
    Canceled = 8,
    TimeOut = 9,
    NoInternet = 10,
    UnkownError = 11,
    Success = 12,
    Fetching = 13,
    Pending = 14,
};

// The enumerator's name as written: the splash line and analytics print it.
std::string_view ToString(ServiceStatus status);
