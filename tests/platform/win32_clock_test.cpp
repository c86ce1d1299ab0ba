// The clock: system-time and file-time conversions, the manual clock in the process zone, time-zone rules.
#include <windows.h>

#include <win32/testing.h>

#include "SystemTime.h"

#include <gtest/gtest.h>

namespace {

using testsupport::Time;

// Checks the Win32 time functions against fixed dates whose answers are known, working up from
// plain calendar conversion to time zones and the C run-time. Value joins the two halves of a
// FILETIME into one count of 100 ns ticks, so that times can be subtracted and compared. Tests
// whose answers depend on the zone call SetTimeZone before anything else, because the zone belongs
// to the process and ManualClock reads its numbers as local time in it. A ManualClock holds the
// time only for its own scope.
ULONGLONG Value(const FILETIME& ft) { return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }

TEST(Win32Clock, SystemTimeToFileTimeRejectsWhatWindowsRejects) {
    struct Case {
        SYSTEMTIME st;
        bool ok;
    };
    // The rejected rows mostly break one field at a time, just past its limit: month 13, hour 24,
    // millisecond 1000. 29 February fails in 2027 and passes in 2028, so the day is checked
    // against the real length of the month. The last three rows mark the range, from the start of
    // 1601 to the end of 30827.
    const Case cases[] = {
        {SYSTEMTIME{}, false},
        {Time(2026, 13, 1), false},
        {Time(2026, 0, 1), false},
        {Time(2026, 1, 0), false},
        {Time(2027, 2, 29), false},
        {Time(2028, 2, 29), true},
        {Time(2026, 4, 31), false},
        {Time(2026, 1, 1, 24), false},
        {Time(2026, 1, 1, 0, 60), false},
        {Time(2026, 1, 1, 0, 0, 60), false},
        {Time(2026, 1, 1, 0, 0, 0, 1000), false},
        {Time(1600, 12, 31), false},
        {Time(1601, 1, 1), true},
        {Time(30827, 12, 31, 23, 59, 59, 999), true},
    };
    for (const Case& c : cases) {
        FILETIME ft{};
        EXPECT_EQ(SystemTimeToFileTime(&c.st, &ft), c.ok ? TRUE : FALSE)
            << c.st.wYear << "-" << c.st.wMonth << "-" << c.st.wDay << " " << c.st.wHour << ":" << c.st.wMinute << ":"
            << c.st.wSecond << "." << c.st.wMilliseconds;
    }
    FILETIME ft{};
    SYSTEMTIME first = Time(1601, 1, 1);
    ASSERT_TRUE(SystemTimeToFileTime(&first, &ft));
    // File times count from the start of 1601, so the earliest accepted date is tick zero.
    EXPECT_EQ(Value(ft), 0u);
}

TEST(Win32Clock, FileTimeRoundTripFillsDayOfWeek) {
    struct Case {
        SYSTEMTIME st;
        WORD dayOfWeek;
    };
    const Case cases[] = {
        {Time(1601, 1, 1), 1},
        {Time(2000, 2, 29, 23, 59, 59, 999), 2},
        {Time(2026, 12, 28, 9, 30), 1},
        {Time(1970, 1, 1), 4},
    };
    for (const Case& c : cases) {
        // The copy gets a weekday that no row expects, so a value merely carried through from the
        // input would show up as a mismatch.
        SYSTEMTIME in = c.st;
        in.wDayOfWeek = 6;  // ignored on input
        FILETIME ft;
        ASSERT_TRUE(SystemTimeToFileTime(&in, &ft));
        SYSTEMTIME out{};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &out));
        EXPECT_EQ(out.wDayOfWeek, c.dayOfWeek) << c.st.wYear;
        EXPECT_EQ(out.wYear, c.st.wYear);
        EXPECT_EQ(out.wMonth, c.st.wMonth);
        EXPECT_EQ(out.wDay, c.st.wDay);
        EXPECT_EQ(out.wHour, c.st.wHour);
        EXPECT_EQ(out.wMilliseconds, c.st.wMilliseconds);
    }
    // The high half comes second in a FILETIME, so this is 2^63 ticks. As a signed 64-bit number
    // that is negative, and the conversion has to refuse it.
    FILETIME bad{0, 0x80000000u};
    SYSTEMTIME out;
    EXPECT_FALSE(FileTimeToSystemTime(&bad, &out));
}

TEST(Win32Clock, UnixSecondsAndFileTimeDifferByTheEpochWithoutZone) {
    // A zone away from UTC is set on purpose. If either conversion applied it, the results below
    // would be hours off.
    win32::SetTimeZone("America/New_York");
    SYSTEMTIME epoch = Time(1970, 1, 1);
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&epoch, &ft));
    EXPECT_EQ(Value(ft), 116444736000000000ULL);

    const long long unix = 1798467000;  // 2026-12-28 14:10:00 UTC
    // 11644473600 is the number of seconds from 1601 to 1970. It is added before scaling to 100 ns
    // ticks, and times 10000000 it gives the 116444736000000000 seen above.
    ULONGLONG ticks = (static_cast<ULONGLONG>(unix) + 11644473600ULL) * 10000000ULL;
    FILETIME f{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME st;
    ASSERT_TRUE(FileTimeToSystemTime(&f, &st));
    EXPECT_EQ(st.wHour, 14);
    EXPECT_EQ(st.wMinute, 10);
    EXPECT_EQ((Value(f) - 116444736000000000ULL) / 10000000ULL, static_cast<ULONGLONG>(unix));
}

TEST(Win32Clock, ManualClockIsLocalWallTimeAndMovesEverything) {
    win32::SetTimeZone("America/New_York");
    // The numbers are wall time in New York, so 9:00 here must read as 14:00 through
    // GetSystemTime.
    win32::ManualClock clock{2026, 12, 28, 9, 0};
    SYSTEMTIME local, utc;
    GetLocalTime(&local);
    GetSystemTime(&utc);
    EXPECT_EQ(local.wHour, 9);
    EXPECT_EQ(local.wDayOfWeek, 1);
    EXPECT_EQ(utc.wHour, 14);  // EST is UTC-5 in December
    __time64_t t = _time64(nullptr);
    EXPECT_EQ(t, 1798466400);  // 2026-12-28 14:00:00 UTC
    // The starting values of the tick counters are not fixed, so both are kept and only the
    // differences are checked later.
    DWORD ticks = GetTickCount();
    ULONGLONG ticks64 = GetTickCount64();

    clock.advance(std::chrono::minutes(25));
    GetLocalTime(&local);
    EXPECT_EQ(local.wHour, 9);
    EXPECT_EQ(local.wMinute, 25);
    // The match is exact: 25 minutes are 1500000 ms, so the counter moves with the manual clock
    // and not with real time. Unsigned subtraction also stays right if the 32-bit counter wraps in
    // between.
    EXPECT_EQ(GetTickCount() - ticks, 25u * 60 * 1000);
    EXPECT_EQ(GetTickCount64() - ticks64, 25u * 60 * 1000);
    struct tm tm {};
    t = _time64(nullptr);
    ASSERT_EQ(_localtime64_s(&tm, &t), 0);
    EXPECT_EQ(tm.tm_hour, 9);
    EXPECT_EQ(tm.tm_min, 25);

    clock.set(2026, 7, 1, 9, 0);  // summer: EDT, UTC-4
    GetSystemTime(&utc);
    EXPECT_EQ(utc.wHour, 13);
    FILETIME now, localFt;
    GetSystemTimeAsFileTime(&now);
    ASSERT_TRUE(FileTimeToLocalFileTime(&now, &localFt));
    // UTC less local time is the offset itself, here four hours in 100 ns ticks. The clock was
    // moved to July first, so the summer offset applies.
    EXPECT_EQ(Value(now) - Value(localFt), 4ULL * 3600 * 10000000ULL);
}

TEST(Win32Clock, RealClockIsBackAfterTheManualOne) {
    __time64_t before = _time64(nullptr);
    { win32::ManualClock clock{2001, 1, 1}; }
    // The manual clock lived only inside the braces above. Had its 2001 date stayed in force, the
    // time now would lie before the one taken at the start.
    EXPECT_GE(_time64(nullptr), before);
}

TEST(Win32Clock, TimeZoneInformationFromTheZoneDatabase) {
    // Biases are minutes to add to local time to reach UTC, so zones east of Greenwich are
    // negative. In the change dates the day is a week of the month, with 5 meaning the last one,
    // and the hour is the local time in force just before the change.
    struct Case {
        const char* tz;
        LONG bias;
        LONG daylightBias;
        WORD dstMonth, dstDay, dstHour;
        WORD stdMonth, stdDay, stdHour;
        DWORD id;  // on the clock's day, 2026-12-28
    };
    // Berlin changes at 01:00 UTC both ways. That is 2:00 by winter time in March but 3:00 by
    // summer time in October, hence the different hours. Sydney has its summer in December, so it
    // alone reports daylight time.
    const Case cases[] = {
        {"America/New_York", 300, -60, 3, 2, 2, 11, 1, 2, TIME_ZONE_ID_STANDARD},
        {"Europe/Berlin", -60, -60, 3, 5, 2, 10, 5, 3, TIME_ZONE_ID_STANDARD},
        {"Australia/Sydney", -600, -60, 10, 1, 2, 4, 1, 3, TIME_ZONE_ID_DAYLIGHT},
        {"Asia/Kolkata", -330, 0, 0, 0, 0, 0, 0, 0, TIME_ZONE_ID_UNKNOWN},
        {"UTC", 0, 0, 0, 0, 0, 0, 0, 0, TIME_ZONE_ID_UNKNOWN},
    };
    for (const Case& c : cases) {
        win32::SetTimeZone(c.tz);
        win32::ManualClock clock{2026, 12, 28, 12, 0};
        TIME_ZONE_INFORMATION tzi;
        EXPECT_EQ(GetTimeZoneInformation(&tzi), c.id) << c.tz;
        EXPECT_EQ(tzi.Bias, c.bias) << c.tz;
        EXPECT_EQ(tzi.StandardBias, 0) << c.tz;
        EXPECT_EQ(tzi.DaylightBias, c.daylightBias) << c.tz;
        // A zero year marks a rule that recurs yearly instead of one fixed date.
        EXPECT_EQ(tzi.DaylightDate.wYear, 0) << c.tz;
        EXPECT_EQ(tzi.DaylightDate.wMonth, c.dstMonth) << c.tz;
        EXPECT_EQ(tzi.DaylightDate.wDay, c.dstDay) << c.tz;
        EXPECT_EQ(tzi.DaylightDate.wHour, c.dstHour) << c.tz;
        EXPECT_EQ(tzi.StandardDate.wMonth, c.stdMonth) << c.tz;
        EXPECT_EQ(tzi.StandardDate.wDay, c.stdDay) << c.tz;
        EXPECT_EQ(tzi.StandardDate.wHour, c.stdHour) << c.tz;
        // Zones without daylight saving have month 0 in both dates, so there is no weekday to
        // check.
        if (c.dstMonth) {
            EXPECT_EQ(tzi.DaylightDate.wDayOfWeek, 0) << c.tz;  // Sundays
            EXPECT_EQ(tzi.StandardDate.wDayOfWeek, 0) << c.tz;
        }

        // The rules give the same local times as the zone database on either side of each change (around
        // 2026's changes in New York, Berlin and Sydney); away from the changes they also convert back.
        struct Point {
            SYSTEMTIME utc;
            bool unambiguous;
        };
        // The points stand in pairs one minute apart in UTC. For New York, 06:59 on 8 March is
        // 1:59 local and 07:00 is 3:00, so a change placed a minute off is caught. Each zone is
        // tried with the whole list, including the other zones' changes.
        const Point points[] = {{Time(2026, 1, 15, 12), true},     {Time(2026, 7, 4, 3), true},
                                {Time(2026, 3, 8, 6, 59), false},  {Time(2026, 3, 8, 7, 0), false},
                                {Time(2026, 11, 1, 5, 59), false}, {Time(2026, 11, 1, 6, 0), false},
                                {Time(2026, 3, 29, 0, 59), false}, {Time(2026, 3, 29, 1, 0), false},
                                {Time(2026, 10, 25, 0, 59), false}, {Time(2026, 10, 25, 1, 0), false},
                                {Time(2026, 10, 3, 15, 59), false}, {Time(2026, 10, 3, 16, 0), false},
                                {Time(2026, 4, 4, 15, 59), false}, {Time(2026, 4, 4, 16, 0), false}};
        for (const Point& p : points) {
            SYSTEMTIME byRules, byDatabase;
            ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(&tzi, &p.utc, &byRules));
            // A null zone means the current one, which the loop set to c.tz.
            ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &p.utc, &byDatabase));
            EXPECT_EQ(byRules.wHour, byDatabase.wHour) << c.tz << " " << p.utc.wMonth << "/" << p.utc.wDay << " "
                                                       << p.utc.wHour << ":" << p.utc.wMinute;
            EXPECT_EQ(byRules.wDay, byDatabase.wDay) << c.tz;
            // When clocks go back an hour repeats: in New York both 05:30 and 06:30 UTC on 1
            // November are 1:30 local. Converting back has no single answer there, so these points
            // stop here.
            if (!p.unambiguous) continue;
            SYSTEMTIME back;
            ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(&tzi, &byRules, &back));
            EXPECT_EQ(back.wHour, p.utc.wHour) << c.tz;
            EXPECT_EQ(back.wDay, p.utc.wDay) << c.tz;
        }
    }
}

TEST(Win32Clock, MkTime64RefusesDatesOutsideItsRange) {
    win32::SetTimeZone("UTC");
    struct tm tm {};
    // Years count from 1900 and months from 0, so this is 28 December 2026. A tm_isdst of -1
    // leaves it to the run-time to decide on daylight saving.
    tm.tm_year = 126;
    tm.tm_mon = 11;
    tm.tm_mday = 28;
    tm.tm_hour = 14;
    tm.tm_isdst = -1;
    EXPECT_EQ(_mktime64(&tm), 1798466400);
    EXPECT_EQ(tm.tm_wday, 1);
    struct tm early = tm;
    // 1969 lies before the Unix epoch and 3001 past the last supported year; both give -1.
    early.tm_year = 69;
    EXPECT_EQ(_mktime64(&early), -1);
    struct tm late = tm;
    late.tm_year = 1101;  // 3001
    EXPECT_EQ(_mktime64(&late), -1);
    struct tm rolled = tm;
    // 32 December is 1 January 2027, four days after the 28th, so the month in the struct rolls
    // over to 0.
    rolled.tm_mday = 32;  // normalised, as the C run-time does
    EXPECT_EQ(_mktime64(&rolled), 1798466400 + 4 * 86400);
    EXPECT_EQ(rolled.tm_mon, 0);
    __time64_t negative = -1;
    EXPECT_EQ(_localtime64_s(&tm, &negative), EINVAL);
}

TEST(Win32Clock, VariantTimeIsDaysSince1899WithTimeOfDayFraction) {
    struct Case {
        SYSTEMTIME st;
        double expected;
    };
    // Whole days count from 30 December 1899, which makes 1 January 1900 day 2. For a negative
    // date the fraction is taken away from the day number: 6:00 on day -1 is -1 - 0.25 = -1.25.
    const Case cases[] = {
        {Time(1899, 12, 30), 0.0},
        {Time(1900, 1, 1), 2.0},
        {Time(2026, 12, 28, 12), 46384.5},
        {Time(2026, 12, 28, 18, 0, 0, 999), 46384.75},  // milliseconds are dropped
        {Time(1899, 12, 29, 6), -1.25},                 // before the epoch the fraction still counts forward
    };
    for (const Case& c : cases) {
        double v = -99;
        ASSERT_TRUE(SystemTimeToVariantTime(&c.st, &v)) << c.st.wYear;
        EXPECT_DOUBLE_EQ(v, c.expected) << c.st.wYear;
    }
    SYSTEMTIME bad = Time(2026, 2, 30);
    // The 7 shows that a failed conversion still writes its output, setting it to 0.
    double v = 7;
    EXPECT_FALSE(SystemTimeToVariantTime(&bad, &v));
    EXPECT_EQ(v, 0.0);
}

}  // namespace
