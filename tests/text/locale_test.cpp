// Locale data and date/time pictures, English (United States) unless a test picks another locale.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "SystemTime.h"

namespace {

// Checks GetLocaleInfoW, GetTimeFormatW and GetDateFormatW against fixed texts. Info(), Time() and
// Date() wrap one call each: the returned count includes the terminating null, so they drop one
// character, and a count of 0 becomes "<failed>", which then shows up as a mismatch. The user
// locale is shared state: most expectations need en-US, so the test that switches it must switch
// it back before it ends.
std::u16string Info(LCTYPE type) {
    WCHAR buf[260];
    int n = GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buf, 260);
    return n > 0 ? std::u16string(buf, static_cast<size_t>(n - 1)) : u"<failed>";
}

std::u16string Time(DWORD flags, const SYSTEMTIME& t, const WCHAR* picture) {
    WCHAR buf[260];
    int n = GetTimeFormatW(LOCALE_USER_DEFAULT, flags, &t, picture, buf, 260);
    return n > 0 ? std::u16string(buf, static_cast<size_t>(n - 1)) : u"<failed>";
}

std::u16string Date(LCID lcid, DWORD flags, const SYSTEMTIME& t, const WCHAR* picture) {
    WCHAR buf[260];
    int n = GetDateFormatW(lcid, flags, &t, picture, buf, 260);
    return n > 0 ? std::u16string(buf, static_cast<size_t>(n - 1)) : u"<failed>";
}

TEST(Locale, EnglishUnitedStatesData) {
    EXPECT_EQ(Info(LOCALE_STIMEFORMAT), u"h:mm:ss tt");
    EXPECT_EQ(Info(LOCALE_STIME), u":");
    EXPECT_EQ(Info(LOCALE_SSHORTDATE), u"M/d/yyyy");
    EXPECT_EQ(Info(LOCALE_SDATE), u"/");
    // Without a buffer the call returns the size needed, terminator included: one colon and the
    // null make 2.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIME, nullptr, 0), 2);
    WCHAR small[3];
    // "h:mm:ss tt" needs 11 characters with its null, so a buffer of 3 fails instead of receiving
    // a shortened text.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, small, 3), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(Locale, TimePictures) {
    const SYSTEMTIME morning = testsupport::Time(2017, 5, 29, 9, 5, 7);
    const SYSTEMTIME evening = testsupport::Time(2017, 5, 29, 21, 45, 0);
    const SYSTEMTIME midnight = testsupport::Time(2017, 5, 29, 0, 0, 0);
    // TIME_NOSECONDS also drops the separator before the seconds, so "HH:mm:ss" gives "21:45"
    // without a trailing colon. Hour 0 is 12 on the 12-hour clock, and a doubled quote inside
    // quoted text stands for one quote.
    struct Case {
        std::u16string got, expected;
    } cases[] = {
        {Time(0, morning, nullptr), u"9:05:07 AM"},
        {Time(TIME_NOSECONDS, morning, nullptr), u"9:05 AM"},
        {Time(TIME_NOSECONDS, evening, u"h:mm tt"), u"9:45 PM"},
        {Time(0, evening, u"HH:mm:ss"), u"21:45:00"},
        {Time(TIME_NOSECONDS, evening, u"HH:mm:ss"), u"21:45"},
        {Time(0, morning, u"hh H HH m s ss t"), u"09 9 09 5 7 07 A"},
        {Time(0, midnight, u"h tt"), u"12 AM"},
        {Time(0, morning, u"h 'o''clock' tt"), u"9 o'clock AM"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected);
    // Hours run from 0 to 23, so 24 makes the whole call fail.
    SYSTEMTIME bad = testsupport::Time(2017, 5, 29, 24, 0, 0);
    WCHAR buf[32];
    EXPECT_EQ(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &bad, nullptr, buf, 32), 0);
}

TEST(Locale, DatePictures) {
    const SYSTEMTIME day = testsupport::Time(2017, 5, 29, 9, 5, 0);  // a Monday
    // With a null picture the flag selects the locale's long or short form; with a picture the
    // flags stay 0. Single letters give no leading zero, so January 2 is "1/2" under "M/d", while
    // "MM/dd" pads to "05/29".
    struct Case {
        std::u16string got, expected;
    } cases[] = {
        {Date(LOCALE_USER_DEFAULT, DATE_LONGDATE, day, nullptr), u"Monday, May 29, 2017"},
        {Date(LOCALE_USER_DEFAULT, DATE_SHORTDATE, day, nullptr), u"5/29/2017"},
        {Date(LOCALE_SYSTEM_DEFAULT, 0, day, u"MM/dd"), u"05/29"},
        {Date(LOCALE_SYSTEM_DEFAULT, 0, testsupport::Time(2017, 1, 2, 0, 0, 0), u"M/d"), u"1/2"},
        {Date(LOCALE_SYSTEM_DEFAULT, 0, day, u"ddd MMM yy"), u"Mon May 17"},
        {Date(LOCALE_SYSTEM_DEFAULT, 0, testsupport::Time(2024, 2, 29, 0, 0, 0), u"dddd"), u"Thursday"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected);
    WCHAR buf[32];
    // 2017 is not a leap year, so February 29 does not exist; the 2024 case above is valid.
    SYSTEMTIME invalid = testsupport::Time(2017, 2, 29, 0, 0, 0);
    EXPECT_EQ(GetDateFormatW(LOCALE_SYSTEM_DEFAULT, 0, &invalid, u"M/d", buf, 32), 0);
    // DATE_LONGDATE asks for the locale's own picture and cannot be combined with an explicit one.
    EXPECT_EQ(GetDateFormatW(LOCALE_SYSTEM_DEFAULT, DATE_LONGDATE, &day, u"M/d", buf, 32), 0);
}

TEST(Locale, ATestCanChooseAnotherLocale) {
    // Fatal, since the British expectations below mean nothing if the switch failed.
    ASSERT_TRUE(W32SetUserLocale("en-GB"));
    const SYSTEMTIME day = testsupport::Time(2017, 5, 29, 21, 5, 0);
    EXPECT_EQ(Date(LOCALE_USER_DEFAULT, DATE_SHORTDATE, day, nullptr), u"29/05/2017");
    EXPECT_EQ(Time(TIME_NOSECONDS, day, nullptr), u"21:05");
    EXPECT_FALSE(W32SetUserLocale("xx-XX"));
    // The checks since the switch are non-fatal, so this line is reached even when one of them
    // fails, and later tests find en-US again.
    ASSERT_TRUE(W32SetUserLocale("en-US"));
    EXPECT_EQ(Time(TIME_NOSECONDS, day, nullptr), u"9:05 PM");
}

}  // namespace
