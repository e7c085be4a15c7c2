#pragma once
#include <chrono>
#include <string>
#include <string_view>

// Dates of the save as text. One fixed form, "yyyy-MM-dd HH:mm:ss" in UTC,
// so that a save reads the same on every device and in every time zone.
class DateTimeConverter {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    // 1 January 1999 00:00:00 when the text is not exactly a valid date in that form.
    static TimePoint ToDateTime(std::string_view text);
    // Whole seconds; the fraction is dropped.
    static std::string ToText(TimePoint time);

    static TimePoint Fallback();

    // Time left until pointTime: "mm:ss" under an hour (of the day part),
    // else "hh:mm:ss"; whole days are not shown; empty once it has passed.
    static std::string ToCountDown(TimePoint pointTime);
    static std::string ToCountDown(TimePoint pointTime, TimePoint now);
};
