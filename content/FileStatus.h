#pragma once
#include "core/EnumText.h"

#include <cstdint>

// The result every loader answers with its value and message.
enum class FileStatus : std::int32_t {
    Fail = -1,
    // In progress; callers' status fields also use it for "not finished yet".
    Download = 0,
    Success = 1,
    TimeOut = 2,
    NoInternet = 3,
    NotFound = 4,
    Exception = 5,
};

template <>
struct EnumNames<FileStatus> {
    static constexpr std::array<std::pair<FileStatus, std::string_view>, 7> table = {{
        {FileStatus::Fail, "Fail"},
        {FileStatus::Download, "Download"},
        {FileStatus::Success, "Success"},
        {FileStatus::TimeOut, "TimeOut"},
        {FileStatus::NoInternet, "NoInternet"},
        {FileStatus::NotFound, "NotFound"},
        {FileStatus::Exception, "Exception"},
    }};
};
