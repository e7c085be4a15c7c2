// The save keeps dates as text ("yyyy-MM-dd HH:mm:ss"), and a save can be
// edited by hand: the reader must answer a date or the fallback for any
// bytes, a date it reads must write back as the same text, and a count-down
// to it must be made without a fault.
#include "ui/DateTimeConverter.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const DateTimeConverter::TimePoint date = DateTimeConverter::ToDateTime(text);
    const std::string written = DateTimeConverter::ToText(date);
    if (date != DateTimeConverter::Fallback() && written != text) __builtin_trap();
    if (DateTimeConverter::ToDateTime(written) != date) __builtin_trap();
    const DateTimeConverter::TimePoint now = DateTimeConverter::Fallback() + std::chrono::hours(24 * 365 * 30);
    (void)DateTimeConverter::ToCountDown(date, now);
    (void)DateTimeConverter::ToCountDown(now, date);
    return 0;
}
