// The one clock: local and system time, ticks, the C run-time's 64-bit time, time zones and conversions.
// It is the real clock unless a test or the demo installs a manual one (win32::ManualClock, win32/testing.h).
#pragma once

#include <ctime>

#include "win32/types.h"

typedef struct _TIME_ZONE_INFORMATION {
    LONG Bias;
    WCHAR StandardName[32];
    SYSTEMTIME StandardDate;
    LONG StandardBias;
    WCHAR DaylightName[32];
    SYSTEMTIME DaylightDate;
    LONG DaylightBias;
} TIME_ZONE_INFORMATION, *PTIME_ZONE_INFORMATION, *LPTIME_ZONE_INFORMATION;

#define TIME_ZONE_ID_UNKNOWN 0
#define TIME_ZONE_ID_STANDARD 1
#define TIME_ZONE_ID_DAYLIGHT 2
#define TIME_ZONE_ID_INVALID 0xFFFFFFFF

typedef long __time64_t;
typedef int errno_t;

extern "C" {
W32_API void GetLocalTime(LPSYSTEMTIME out);
W32_API void GetSystemTime(LPSYSTEMTIME out);
W32_API void GetSystemTimeAsFileTime(LPFILETIME out);
W32_API DWORD GetTickCount(void);
W32_API ULONGLONG GetTickCount64(void);

// wYear 1601..30827, months, days, hours... checked; wDayOfWeek is ignored on input and filled on output.
W32_API BOOL SystemTimeToFileTime(const SYSTEMTIME* in, LPFILETIME out);
W32_API BOOL FileTimeToSystemTime(const FILETIME* in, LPSYSTEMTIME out);
W32_API BOOL FileTimeToLocalFileTime(const FILETIME* in, LPFILETIME out);
W32_API BOOL LocalFileTimeToFileTime(const FILETIME* in, LPFILETIME out);
W32_API LONG CompareFileTime(const FILETIME* a, const FILETIME* b);
// A null zone means the process's own (TZ), with its real rules for the year in question.
W32_API BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* universal,
                                             LPSYSTEMTIME local);
W32_API BOOL TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* local,
                                             LPSYSTEMTIME universal);
// The process's zone (TZ) with the current year's rules; TIME_ZONE_ID_UNKNOWN for a zone without daylight time.
W32_API DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION out);

// OLE dates: days since 1899-12-30, the fraction being the time of day. 0.0 and FALSE on failure.
W32_API BOOL SystemTimeToVariantTime(const SYSTEMTIME* in, DOUBLE* out);
W32_API BOOL VariantTimeToSystemTime(DOUBLE in, LPSYSTEMTIME out);

// C run-time 64-bit time, on the same clock.
W32_API __time64_t _time64(__time64_t* out);
W32_API errno_t _localtime64_s(struct tm* out, const __time64_t* time);
W32_API errno_t _gmtime64_s(struct tm* out, const __time64_t* time);
// -1 for a date it cannot represent; normalises *tm as mktime does.
W32_API __time64_t _mktime64(struct tm* tm);
W32_API __time64_t _mkgmtime64(struct tm* tm);
}
