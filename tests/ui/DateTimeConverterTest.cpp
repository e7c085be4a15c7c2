/*
 * Checks the text form of dates, its strict reading with a fixed fallback, and the countdown text.
 * Moments are built from calendar dates in UTC and the present is passed in, so no result depends
 * on when the tests run.
 */
#include "ui/DateTimeConverter.h"

#include <gtest/gtest.h>

using namespace std::chrono;

namespace {
TEST(DateTimeConverterTest, RoundTripsWholeSeconds) {
    const system_clock::time_point moment = sys_days{2024y / February / 29} + 23h + 59min + 58s;
    EXPECT_EQ(DateTimeConverter::ToText(moment), "2024-02-29 23:59:58");
    EXPECT_EQ(DateTimeConverter::ToDateTime(DateTimeConverter::ToText(moment)), moment);
}

// The fraction is cut, not rounded: 5.75 seconds still shows as 05.
TEST(DateTimeConverterTest, DropsTheFraction) {
    const system_clock::time_point moment = sys_days{2023y / July / 4} + 8h + 5s + 750ms;
    EXPECT_EQ(DateTimeConverter::ToText(moment), "2023-07-04 08:00:05");
}

TEST(DateTimeConverterTest, UnreadableTextIsFirstOfJanuary1999) {
    const char* texts[] = {"",
                           "garbage",
                           "2023-02-29 10:00:00",
                           "2023-13-01 10:00:00",
                           "2023-00-10 10:00:00",
                           "2023-01-10 24:00:00",
                           "2023-01-10 10:60:00",
                           "2023/01/10 10:00:00",
                           "2023-01-10T10:00:00",
                           "2023-01-10 10:00:00 ",
                           "-023-01-10 10:00:00",
                           "2023-01-1a 10:00:00",
                           // Real dates, but beyond what the clock holds.
                           "0000-01-01 00:00:00",
                           "9999-12-31 23:59:59"};
    // Wrong shape, impossible dates and years out of range share this one result, so a caller
    // cannot tell them apart. A clock counting nanoseconds in 64 bits spans about 1677 to 2262.
    const system_clock::time_point fallback = sys_days{1999y / January / 1};
    for (const char* text : texts) EXPECT_EQ(DateTimeConverter::ToDateTime(text), fallback) << text;
}

// Fractions are cut, so 9.5 seconds shows 09. A moment now or past gives an empty text, and 25
// hours loses its whole day and shows one hour.
TEST(DateTimeConverterTest, CountDownShowsHoursOfTheDayMinutesAndSeconds) {
    const system_clock::time_point now = sys_days{2024y / May / 1} + 12h;
    struct Case {
        system_clock::duration ahead;
        const char* text;
    };
    const Case cases[] = {{3h + 5min + 9500ms, "03:05:09"}, {59500ms, "00:59"}, {-5s, ""}, {0s, ""},
                          // Whole days and a zero hour part are not shown.
                          {24h + 5min + 30s, "05:30"}, {25h, "01:00:00"}};
    for (const Case& c : cases) EXPECT_EQ(DateTimeConverter::ToCountDown(now + c.ahead, now), c.text);
    // Centuries apart, as a hand-edited saved date can be: no overflow, long past.
    EXPECT_EQ(DateTimeConverter::ToCountDown(DateTimeConverter::ToDateTime("1709-04-29 23:59:59"), now), "");
    // The difference is taken before it is cut: 800 ms remain, so zero is shown. Cutting both
    // moments to seconds first would give one second.
    EXPECT_EQ(DateTimeConverter::ToCountDown(now + 1500ms, now + 700ms), "00:00");
}
}  // namespace
