// Framework times, their text and the local date, on the manual clock.
#include <gtest/gtest.h>
#include <windows.h>

#include "StringHelper.h"
#include "SystemTime.h"
#include "win32/testing.h"

namespace {

using testsupport::Time;

TEST(TimeHelper, UnixSecondsBecomeWallClockFieldsWithoutZoneConversion) {
    // A zone away from UTC makes an unwanted conversion visible: second 0 would become the evening
    // of 1969/12/31 in New York.
    win32::SetTimeZone("America/New_York");
    struct Case {
        int64_t seconds;
        // The day of the week counts from Sunday as 0, so Thursday 1970/01/01 expects 4. Second -1
        // steps back to Wednesday, 23:59:59.
        WORD y, mo, d, dow, h, mi, s;
    } cases[] = {
        {0, 1970, 1, 1, 4, 0, 0, 0},
        {1496048700, 2017, 5, 29, 1, 9, 5, 0},
        {951782400, 2000, 2, 29, 2, 0, 0, 0},
        {-1, 1969, 12, 31, 3, 23, 59, 59},
        {253402300799, 9999, 12, 31, 5, 23, 59, 59},
    };
    for (const auto& c : cases) {
        SYSTEMTIME t = UnixTimeToSystemTime(c.seconds);
        EXPECT_EQ(t.wYear, c.y) << c.seconds;
        EXPECT_EQ(t.wMonth, c.mo) << c.seconds;
        EXPECT_EQ(t.wDay, c.d) << c.seconds;
        EXPECT_EQ(t.wDayOfWeek, c.dow) << c.seconds;
        EXPECT_EQ(t.wHour, c.h) << c.seconds;
        EXPECT_EQ(t.wMinute, c.mi) << c.seconds;
        EXPECT_EQ(t.wSecond, c.s) << c.seconds;
        EXPECT_EQ(t.wMilliseconds, 0) << c.seconds;
    }
    // Before 1601 there is no FILETIME: the record stays zero.
    SYSTEMTIME early = UnixTimeToSystemTime(-11644473601LL);
    // The input is one second below -11644473600, which is the start of 1601 in Unix seconds.
    EXPECT_EQ(early.wYear, 0);
    EXPECT_EQ(early.wMonth, 0);
}

TEST(TimeHelper, FormatSystemTime) {
    // Month, day, hour and minute are padded to two digits, and seconds are left out.
    EXPECT_EQ(FormatSystemTime(Time(2017, 5, 29, 9, 5)), u"2017/05/29 09:05");
    EXPECT_EQ(FormatSystemTime(Time(2024, 12, 1, 23, 59)), u"2024/12/01 23:59");
}

TEST(TimeHelper, TodayAndAfterTodayLookOnlyAtTheDate) {
    win32::ManualClock clock(2017, 5, 29, 10, 30);
    EXPECT_TRUE(IsToday(Time(2017, 5, 29, 0, 0)));
    EXPECT_TRUE(IsToday(Time(2017, 5, 29, 23, 59)));
    EXPECT_FALSE(IsToday(Time(2017, 5, 30)));
    // Same month and day, but a year earlier: the year has to be compared as well.
    EXPECT_FALSE(IsToday(Time(2016, 5, 29)));

    EXPECT_FALSE(IsAfterToday(Time(2017, 5, 29, 23, 59)));
    EXPECT_TRUE(IsAfterToday(Time(2017, 6, 1)));   // a smaller day number in a later month
    EXPECT_TRUE(IsAfterToday(Time(2018, 1, 1)));
    EXPECT_FALSE(IsAfterToday(Time(2017, 5, 28, 23, 59)));
    // Month and day are both larger than today's, yet the earlier year decides.
    EXPECT_FALSE(IsAfterToday(Time(2016, 12, 31)));

    // A move of the clock past midnight moves "today" with it.
    clock.advance(std::chrono::hours(14));
    // 10:30 plus 14 hours is 00:30 on the 30th, so the 29th is now past.
    EXPECT_FALSE(IsToday(Time(2017, 5, 29)));
    EXPECT_TRUE(IsToday(Time(2017, 5, 30)));
    EXPECT_FALSE(IsAfterToday(Time(2017, 5, 30, 23, 0)));
}

}  // namespace
