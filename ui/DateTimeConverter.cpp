/*
 * Converts between time points and the save's date text, and formats the time left until a moment.
 * Reading goes through Parse, which checks the shape and the clock fields, then through the
 * calendar check and the range check in ToDateTime; a failure at any of these gives Fallback
 * instead of an exception. The arithmetic is done in whole seconds where the clock's finer unit
 * could overflow.
 */
#include "ui/DateTimeConverter.h"

#include "platform/engine/WallClock.h"

#include <fmt/format.h>

#include <array>
#include <optional>

namespace {
using namespace std::chrono;

// Only its length is used; the positions in Parse must be changed along with it.
constexpr std::string_view Form = "yyyy-MM-dd HH:mm:ss";

// Digits of text[at, at + count) as a number, or nothing.
std::optional<int> Digits(std::string_view text, std::size_t at, std::size_t count) {
    // The range is not checked here: Parse compares the length first. With at most four digits the
    // value cannot overflow.
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

struct Fields {
    int year, month, day, hour, minute, second;
};

std::optional<Fields> Parse(std::string_view text) {
    if (text.size() != Form.size()) return std::nullopt;
    constexpr std::array<std::pair<std::size_t, char>, 5> separators = {
        {{4, '-'}, {7, '-'}, {10, ' '}, {13, ':'}, {16, ':'}}};
    for (const auto& [at, mark] : separators) {
        if (text[at] != mark) return std::nullopt;
    }
    const auto year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
    const auto hour = Digits(text, 11, 2), minute = Digits(text, 14, 2), second = Digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
    // Month and day are left to date.ok() in ToDateTime, which knows month lengths and leap years:
    // 2023-02-29 passes here and fails there.
    if (*hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
    return Fields{*year, *month, *day, *hour, *minute, *second};
}
}  // namespace

DateTimeConverter::TimePoint DateTimeConverter::Fallback() { return sys_days{1999y / January / 1}; }

DateTimeConverter::TimePoint DateTimeConverter::ToDateTime(std::string_view text) {
    const std::optional<Fields> fields = Parse(text);
    if (!fields) return Fallback();
    const year_month_day date{year{fields->year}, month{static_cast<unsigned>(fields->month)},
                              day{static_cast<unsigned>(fields->day)}};
    if (!date.ok()) return Fallback();
    // Worked out in seconds: the clock's own unit holds only a few centuries
    // around 1970, and a hand-edited year far outside them would overflow it.
    const sys_seconds moment = sys_days{date} + hours{fields->hour} + minutes{fields->minute} + seconds{fields->second};
    // The limits are rounded inwards to whole seconds, so a moment that passes also fits the
    // clock's unit in the cast below.
    if (moment < ceil<seconds>(TimePoint::min()) || moment > floor<seconds>(TimePoint::max())) return Fallback();
    return time_point_cast<TimePoint::duration>(moment);
}

std::string DateTimeConverter::ToText(TimePoint time) {
    // Floor, not a cast, which would round towards zero: half a second before 1970 must read
    // 1969-12-31 23:59:59.
    const auto wholeSeconds = floor<seconds>(time);
    const auto dayStart = floor<days>(wholeSeconds);
    const year_month_day date{dayStart};
    const hh_mm_ss clock{wholeSeconds - dayStart};
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), clock.hours().count(),
                       clock.minutes().count(), clock.seconds().count());
}

std::string DateTimeConverter::ToCountDown(TimePoint pointTime) { return ToCountDown(pointTime, engine::WallClock::Now()); }

std::string DateTimeConverter::ToCountDown(TimePoint pointTime, TimePoint now) {
    // Whole seconds and the rest apart: two dates centuries apart (a saved
    // one edited by hand) would overflow the clock's unit in one difference.
    const sys_seconds pointSecond = floor<seconds>(pointTime);
    const sys_seconds nowSecond = floor<seconds>(now);
    const seconds whole = pointSecond - nowSecond;
    // The difference of the two fractions, between minus one and plus one second. For 10.2 and
    // 5.7, whole is 5 and part is -0.5.
    const system_clock::duration part = (pointTime - pointSecond) - (now - nowSecond);
    if (whole < seconds::zero() || (whole == seconds::zero() && part <= system_clock::duration::zero())) return "";
    // A negative part borrows one second: 5 and -0.5 give 4, the 4.5 seconds left rounded down.
    // During the last second the text is therefore "00:00", not empty.
    const long long total = (whole - (part < system_clock::duration::zero() ? seconds(1) : seconds::zero())).count();
    // Days drop out here: 90061 seconds, a day and 01:01:01, show as "01:01:01", and 24 hours and
    // 5 minutes show as "05:00".
    const long long hoursOfDay = (total / 3600) % 24;
    const long long minutes = (total / 60) % 60;
    const long long secs = total % 60;
    if (hoursOfDay <= 0) return fmt::format("{:02}:{:02}", minutes, secs);
    return fmt::format("{:02}:{:02}:{:02}", hoursOfDay, minutes, secs);
}
