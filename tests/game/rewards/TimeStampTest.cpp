/*
 * Tests the text forms of time stamps: the stored one, the HTTP date and the readable ones for
 * logs and inspection. Stored text is checked in both directions, including the limits of the
 * range, while HTTP dates are only parsed and readable texts are only written. The tests are
 * independent and need no engine, but one changes the locale of the whole process and sets it back
 * at the end.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "game/rewards/TimeStamp.h"

using namespace std::chrono;
using TS = TimeStamp;

namespace {

// Casts to the duration type of TimeStamp, which is finer than a millisecond, so the rounding
// tests can add single ticks.
TS::Instant Utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0) {
    return time_point_cast<TS::Duration>(sys_days(year(y) / month(mo) / day(d)) + hours(h) + minutes(mi) + seconds(s));
}

// Rounding goes down and not towards zero: one tick before 1970 gives -1, where plain integer
// division would give 0. The last two rejected texts are one millisecond below the minimum and the
// first instant of the year 10000.
TEST(TimeStamp, StoredTextIsSignedUnixMilliseconds) {
    EXPECT_EQ(TS::ToText(Utc(2024, 1, 1)), "1704067200000");
    EXPECT_EQ(TS::ToText(Utc(1969, 12, 31, 23, 59, 59)), "-1000");
    EXPECT_EQ(TS::ToText(Utc(1970, 1, 1)), "0");
    // Below a millisecond rounds down, also before 1970.
    EXPECT_EQ(TS::ToText(Utc(2024, 1, 1) + TS::Duration(9999)), "1704067200000");
    EXPECT_EQ(TS::ToText(Utc(1970, 1, 1) - TS::Duration(1)), "-1");
    EXPECT_EQ(TS::ToText(TS::MinValue()), "-62135596800000");
    EXPECT_EQ(TS::Parse("1704067200000"), Utc(2024, 1, 1));
    EXPECT_EQ(TS::Parse("-1000"), Utc(1969, 12, 31, 23, 59, 59));
    EXPECT_EQ(TS::Parse("-62135596800000"), TS::MinValue());
    for (const char* bad : {"", " 1", "1 ", "+1", "1.0", "1e3", "12a", "--1", "99999999999999999999", "-62135596800001", "253402300800000"})
        EXPECT_FALSE(TS::Parse(bad).has_value()) << "'" << bad << "'";
}

// If the German locale is not installed, setlocale changes nothing and the test still passes, but
// then it says nothing about locales.
TEST(TimeStamp, HttpDateParsesOnlyTheFixedEnglishForm) {
    // The machine's locale must not matter.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    EXPECT_EQ(TS::ParseHttpDate("Mon, 01 Jan 2024 00:00:00 GMT"), Utc(2024, 1, 1));
    EXPECT_EQ(TS::ParseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), Utc(1994, 11, 6, 8, 49, 37));
    EXPECT_EQ(TS::ParseHttpDate("Thu, 29 Feb 2024 23:59:59 GMT"), Utc(2024, 2, 29, 23, 59, 59));
    EXPECT_EQ(TS::ParseHttpDate("mon, 01 jan 2024 00:00:00 GMT"), Utc(2024, 1, 1)) << "names are matched without case";
    for (const char* bad : {
             "",
             "Sunday, 06-Nov-94 08:49:37 GMT",  // the obsolete RFC 850 form
             "Sun Nov  6 08:49:37 1994",        // asctime
             "2024-01-01T00:00:00Z",
             "Tue, 01 Jan 2024 00:00:00 GMT",  // 2024-01-01 was a Monday
             "Mon, 1 Jan 2024 00:00:00 GMT",
             "Mon, 01 Jan 2024 00:00:00 UTC",
             "Mon, 01 Jan 2024 00:00:00 GMT ",
             "Fri, 30 Feb 2024 00:00:00 GMT",
             "Mon, 01 Jan 2024 24:00:00 GMT",
             "Mon, 01 Jan 2024 00:00:60 GMT",
             "Mon, 01 Jän 2024 00:00:00 GMT",
             "Mon, 01 Jan 20x4 00:00:00 GMT",
         })
        EXPECT_FALSE(TS::ParseHttpDate(bad).has_value()) << "'" << bad << "'";
    // The locale belongs to the process, so leaving it changed would affect the tests that run
    // later.
    std::setlocale(LC_ALL, "C");
}

// Days appear only when needed: 26 h 5 min is written as 1.02:05:00. The sign stands once, in
// front of the whole text. In the 12-hour clock, hour 0 is written as 12 AM.
TEST(TimeStamp, DefaultTexts) {
    EXPECT_EQ(TS::DurationText(TS::Duration(0)), "00:00:00");
    EXPECT_EQ(TS::DurationText(hours(26) + minutes(5)), "1.02:05:00");
    EXPECT_EQ(TS::DurationText(-hours(24)), "-1.00:00:00");
    EXPECT_EQ(TS::DurationText(-minutes(90)), "-01:30:00");
    EXPECT_EQ(TS::DurationText(milliseconds(1500)), "00:00:01.5000000");
    EXPECT_EQ(TS::InstantText(Utc(2024, 1, 15, 10, 30)), "1/15/2024 10:30:00 AM +00:00");
    EXPECT_EQ(TS::InstantText(Utc(2024, 12, 31, 0, 0, 5)), "12/31/2024 12:00:05 AM +00:00");
    EXPECT_EQ(TS::InstantText(Utc(2024, 7, 4, 23, 59, 59)), "7/4/2024 11:59:59 PM +00:00");
    EXPECT_EQ(TS::InstantText(TS::MinValue()), "1/1/0001 12:00:00 AM +00:00");
}

}  // namespace
