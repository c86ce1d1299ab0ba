// The one clock (real or manual), time conversions and the process's time zone.
#include <windows.h>

#include <win32/testing.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>

#include "core_internal.h"

namespace {

// Answers time questions from one process-wide clock, which runs on the system clocks until a
// ManualClock freezes it. Wall time is read through NowUnixMs and elapsed time through Ticks, both
// under the same lock. Conversions go through signed milliseconds since 1970: SYSTEMTIME and
// FILETIME values are turned into that count, shifted, and turned back by day arithmetic valid on
// both sides of 1970. Local time comes either from the C library's zone, which SetTimeZone can
// replace, or from a TIME_ZONE_INFORMATION given by the caller. Changes to the manual clock wake
// the message loops after the lock is released.
constexpr long long kEpochDelta100ns = 116444736000000000LL;  // 1601-01-01 to 1970-01-01 in 100 ns
constexpr long long kMsPerDay = 86400000LL;

// The lock guards the three other fields. Wall time and ticks are held apart because set and
// advance may move the wall clock backwards, while manualTicks only ever grows during a manual
// period.
struct ClockState {
    std::mutex lock;
    bool manual = false;
    long long manualUnixMs = 0;
    ULONGLONG manualTicks = 0;
};

ClockState& Clock() {
    static ClockState* s = new ClockState;  // outlives every static destructor that may still ask the time
    return *s;
}

// The steady clock does not follow changes to the system time, so tick differences stay usable as
// durations; its starting point is arbitrary.
ULONGLONG RealTicks() {
    return static_cast<ULONGLONG>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

long long RealUnixMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

long long NowUnixMs() {
    ClockState& c = Clock();
    std::lock_guard g(c.lock);
    return c.manual ? c.manualUnixMs : RealUnixMs();
}

// Days from 1970-01-01 of a proleptic Gregorian date (any year).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // Years are counted from 1 March, so January and February belong to the previous year and the
    // leap day falls at the end. For 2000-03-01: era 5, yoe 0, doy 0, giving 5 * 146097 - 719468 =
    // 11017 days.
    y -= m <= 2;
    // Subtracting 399 first makes the division round down for negative years, which keeps yoe
    // within 0 to 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Inverse of DaysFromCivil: splits the count into 400-year eras of 146097 days, then year of era,
// then a month counted from March. Day 11017 becomes 730485, era 5 with doe 0, and so 2000-03-01.
void CivilFromDays(long long z, int& y, unsigned& m, unsigned& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out the leap days before dividing by 365, so the last day of a leap
    // year is not counted into the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int>(yy + (m <= 2));
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1 to 12, as it indexes the table directly.
int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// 0 = Sunday.
int DayOfWeek(long long daysSince1970) {
    long long w = (daysSince1970 + 4) % 7;  // 1970-01-01 was a Thursday
    return static_cast<int>(w < 0 ? w + 7 : w);
}

// Both year limits are inclusive. The month is checked before the day because DaysInMonth indexes
// by it. wDayOfWeek is not looked at, so a wrong weekday does not make a time invalid.
bool ValidTime(const SYSTEMTIME& st, int minYear, int maxYear) {
    if (st.wYear < minYear || st.wYear > maxYear) return false;
    if (st.wMonth < 1 || st.wMonth > 12) return false;
    if (st.wDay < 1 || st.wDay > DaysInMonth(st.wYear, st.wMonth)) return false;
    return st.wHour < 24 && st.wMinute < 60 && st.wSecond < 60 && st.wMilliseconds < 1000;
}

// Milliseconds since 1970 of a (validated) SYSTEMTIME read as UTC.
long long UnixMsOf(const SYSTEMTIME& st) {
    long long days = DaysFromCivil(st.wYear, st.wMonth, st.wDay);
    return days * kMsPerDay + st.wHour * 3600000LL + st.wMinute * 60000LL + st.wSecond * 1000LL + st.wMilliseconds;
}

SYSTEMTIME SystemTimeOf(long long unixMs) {
    long long days = unixMs / kMsPerDay;
    long long rest = unixMs % kMsPerDay;
    // Division truncates towards zero, so times before 1970 leave a negative remainder. For -1 ms,
    // days 0 and rest -1 become day -1 and 86399999, which is 1969-12-31 23:59:59.999.
    if (rest < 0) {
        rest += kMsPerDay;
        --days;
    }
    int y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    st.wDayOfWeek = static_cast<WORD>(DayOfWeek(days));
    st.wHour = static_cast<WORD>(rest / 3600000);
    st.wMinute = static_cast<WORD>(rest / 60000 % 60);
    st.wSecond = static_cast<WORD>(rest / 1000 % 60);
    st.wMilliseconds = static_cast<WORD>(rest % 1000);
    return st;
}

long long FileTimeValue(const FILETIME& ft) {
    return static_cast<long long>((static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

FILETIME FileTimeOf(long long value) {
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(static_cast<ULONGLONG>(value) & 0xFFFFFFFFu);
    ft.dwHighDateTime = static_cast<DWORD>(static_cast<ULONGLONG>(value) >> 32);
    return ft;
}

// The process zone's offset from UTC (seconds east) at an instant.
long GmtOffsetAt(time_t t, bool* dst = nullptr) {
    struct tm tm {};
    localtime_r(&t, &tm);
    if (dst) *dst = tm.tm_isdst > 0;
    return tm.tm_gmtoff;
}

// Local wall time (read as if UTC) of a local date through the process zone to a UTC instant.
bool LocalToUnixMs(const SYSTEMTIME& local, long long& unixMs) {
    struct tm tm {};
    tm.tm_year = local.wYear - 1900;
    tm.tm_mon = local.wMonth - 1;
    tm.tm_mday = local.wDay;
    tm.tm_hour = local.wHour;
    tm.tm_min = local.wMinute;
    tm.tm_sec = local.wSecond;
    // A negative value makes mktime decide itself whether daylight time applies at that date.
    tm.tm_isdst = -1;
    errno = 0;
    time_t t = mktime(&tm);
    // -1 is also the valid result for one second before 1970, so only errno, cleared above, tells
    // a failure apart.
    if (t == static_cast<time_t>(-1) && errno != 0) return false;
    unixMs = static_cast<long long>(t) * 1000 + local.wMilliseconds;
    return true;
}

// The result is not a real instant: it is the local wall time encoded as if it were UTC, ready for
// SystemTimeOf. Seconds round down, so -1 ms looks up the offset at second -1, not 0.
long long UnixMsToLocalMs(long long unixMs) {
    time_t secs = static_cast<time_t>(unixMs >= 0 ? unixMs / 1000 : (unixMs - 999) / 1000);
    return unixMs + GmtOffsetAt(secs) * 1000LL;
}

// The transition rule of a TIME_ZONE_INFORMATION date for a year, as minutes since 1970 of local wall time.
long long RuleLocalMinutes(const SYSTEMTIME& rule, int year) {
    int day;
    // Year 0 marks a recurring rule, where wDay is the occurrence of wDayOfWeek in the month and 5
    // means the last. Second Sunday of March 2024: the 1st is a Friday (5), so 1 + 2 + 7 = 10.
    // Last Sunday of October 2024: 1 + 5 + 28 = 34, which the loop brings back to 27.
    if (rule.wYear == 0) {
        long long first = DaysFromCivil(year, rule.wMonth, 1);
        int firstDow = DayOfWeek(first);
        day = 1 + (rule.wDayOfWeek - firstDow + 7) % 7 + (rule.wDay - 1) * 7;
        while (day > DaysInMonth(year, rule.wMonth)) day -= 7;
    } else {
        day = rule.wDay;
    }
    return DaysFromCivil(year, rule.wMonth, day) * 1440 + rule.wHour * 60 + rule.wMinute;
}

// Whether a UTC instant (minutes since 1970) falls in the zone's daylight time.
bool ZoneIsDaylight(const TIME_ZONE_INFORMATION& z, long long utcMinutes) {
    // A zero month in either date means the zone has no daylight rule.
    if (z.DaylightDate.wMonth == 0 || z.StandardDate.wMonth == 0) return false;
    int year = SystemTimeOf(utcMinutes * 60000 - static_cast<long long>(z.Bias) * 60000).wYear;
    // Each rule is written in the wall time in force just before the change, so the start of
    // daylight time is converted with the standard bias and its end with the daylight bias.
    long long dstStart = RuleLocalMinutes(z.DaylightDate, year) + z.Bias + z.StandardBias;
    long long stdStart = RuleLocalMinutes(z.StandardDate, year) + z.Bias + z.DaylightBias;
    if (dstStart < stdStart) return utcMinutes >= dstStart && utcMinutes < stdStart;
    // Here daylight time runs over the new year, as in the southern hemisphere, so it covers both
    // ends of the calendar year.
    return utcMinutes >= dstStart || utcMinutes < stdStart;
}

// Turns an instant of change into a recurring rule that RuleLocalMinutes can read back. oldOffset
// must be the offset before the change, because the rule is stated in that wall time.
SYSTEMTIME TransitionRule(time_t transition, long oldOffset) {
    SYSTEMTIME local = SystemTimeOf((static_cast<long long>(transition) + oldOffset) * 1000);
    SYSTEMTIME rule{};
    rule.wYear = 0;
    rule.wMonth = local.wMonth;
    rule.wDayOfWeek = local.wDayOfWeek;
    // A date in the last seven days of the month is stored as 5, the last such weekday. 27 October
    // gives 34 > 31 and so 5; 10 March gives (10 - 1) / 7 + 1 = 2.
    rule.wDay = static_cast<WORD>(local.wDay + 7 > DaysInMonth(local.wYear, local.wMonth) ? 5 : (local.wDay - 1) / 7 + 1);
    rule.wHour = local.wHour;
    rule.wMinute = local.wMinute;
    rule.wSecond = local.wSecond;
    return rule;
}

// Copies at most 31 characters and always terminates, so out needs room for 32. A null name gives
// an empty string.
void CopyName(WCHAR* out, const char* name) {
    size_t i = 0;
    for (; name && name[i] && i < 31; ++i) out[i] = static_cast<unsigned char>(name[i]);
    out[i] = 0;
}

}  // namespace

namespace w32core {
// The same time source as GetTickCount64, so the core's other users follow the manual clock too.
ULONGLONG Ticks() {
    ClockState& c = Clock();
    std::lock_guard g(c.lock);
    return c.manual ? c.manualTicks : RealTicks();
}
}  // namespace w32core

extern "C" {

void GetSystemTime(LPSYSTEMTIME out) {
    if (out) *out = SystemTimeOf(NowUnixMs());
}

void GetLocalTime(LPSYSTEMTIME out) {
    if (out) *out = SystemTimeOf(UnixMsToLocalMs(NowUnixMs()));
}

void GetSystemTimeAsFileTime(LPFILETIME out) {
    if (out) *out = FileTimeOf(NowUnixMs() * 10000 + kEpochDelta100ns);
}

// The cast keeps the low 32 bits, so the value wraps to 0 after about 49.7 days.
DWORD GetTickCount() { return static_cast<DWORD>(w32core::Ticks()); }
ULONGLONG GetTickCount64() { return w32core::Ticks(); }

BOOL SystemTimeToFileTime(const SYSTEMTIME* in, LPFILETIME out) {
    if (!in || !out || !ValidTime(*in, 1601, 30827)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *out = FileTimeOf(UnixMsOf(*in) * 10000 + kEpochDelta100ns);
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* in, LPSYSTEMTIME out) {
    // FILETIME values with the top bit set are refused, since they would turn negative in the
    // signed arithmetic below.
    if (!in || !out || (in->dwHighDateTime & 0x80000000u)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    long long v = FileTimeValue(*in) - kEpochDelta100ns;
    // Rounds down to the millisecond on both sides of 1970: v = -1 gives -1 ms rather than 0.
    long long ms = v >= 0 ? v / 10000 : -((-v + 9999) / 10000);
    *out = SystemTimeOf(ms);
    return TRUE;
}

// Windows uses the zone's current bias here, not the one in force at the given time.
BOOL FileTimeToLocalFileTime(const FILETIME* in, LPFILETIME out) {
    if (!in || !out) return FALSE;
    long long offset = GmtOffsetAt(static_cast<time_t>(NowUnixMs() / 1000));
    *out = FileTimeOf(FileTimeValue(*in) + offset * 10000000LL);
    return TRUE;
}

// Uses the same current offset as FileTimeToLocalFileTime, so the two undo each other as long as
// the zone's offset has not changed between the calls.
BOOL LocalFileTimeToFileTime(const FILETIME* in, LPFILETIME out) {
    if (!in || !out) return FALSE;
    long long offset = GmtOffsetAt(static_cast<time_t>(NowUnixMs() / 1000));
    *out = FileTimeOf(FileTimeValue(*in) - offset * 10000000LL);
    return TRUE;
}

// Compares as unsigned, so a value with the top bit set counts as later. Neither pointer may be
// null.
LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
    ULONGLONG x = FileTimeValue(*a), y = FileTimeValue(*b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* universal,
                                     LPSYSTEMTIME local) {
    if (!universal || !local || !ValidTime(*universal, 1601, 30827)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    long long u = UnixMsOf(*universal);
    if (!zone) {
        *local = SystemTimeOf(UnixMsToLocalMs(u));
        return TRUE;
    }
    long long minutes = u >= 0 ? u / 60000 : (u - 59999) / 60000;
    // Biases are minutes to add to local time to reach UTC, hence the subtraction below. With Bias
    // -60 and DaylightBias -60, daylight time gives -120 and local time is two hours ahead.
    LONG bias = zone->Bias + (ZoneIsDaylight(*zone, minutes) ? zone->DaylightBias : zone->StandardBias);
    *local = SystemTimeOf(u - static_cast<long long>(bias) * 60000);
    return TRUE;
}

BOOL TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* local,
                                     LPSYSTEMTIME universal) {
    if (!local || !universal || !ValidTime(*local, 1601, 30827)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!zone) {
        long long u;
        if (!LocalToUnixMs(*local, u)) return FALSE;
        *universal = SystemTimeOf(u);
        return TRUE;
    }
    long long l = UnixMsOf(*local);
    // The UTC instant is needed to know which bias applies, so standard time is assumed first and
    // replaced if that instant proves to be in daylight time. A wall time that occurs twice in
    // autumn is therefore read as standard time.
    long long u = l + static_cast<long long>(zone->Bias + zone->StandardBias) * 60000;
    long long minutes = u >= 0 ? u / 60000 : (u - 59999) / 60000;
    if (ZoneIsDaylight(*zone, minutes)) u = l + static_cast<long long>(zone->Bias + zone->DaylightBias) * 60000;
    *universal = SystemTimeOf(u);
    return TRUE;
}

DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION out) {
    if (!out) return TIME_ZONE_ID_INVALID;
    *out = TIME_ZONE_INFORMATION{};
    tzset();
    time_t now = static_cast<time_t>(NowUnixMs() / 1000);
    int year = SystemTimeOf(UnixMsToLocalMs(NowUnixMs())).wYear;
    // The 14 hours on either side make the UTC range cover the whole local year even in zones far
    // from UTC.
    time_t t = static_cast<time_t>(DaysFromCivil(year, 1, 1) * 86400 - 14 * 3600);
    time_t end = static_cast<time_t>(DaysFromCivil(year + 1, 1, 1) * 86400 + 14 * 3600);

    // Walk the year a day at a time; narrow each change of offset down to the second.
    long first = GmtOffsetAt(t);
    long minOff = first, maxOff = first;
    time_t toHigh = 0, toLow = 0;
    long lowBefore = 0, highBefore = 0;
    for (time_t day = t; day < end; day += 86400) {
        time_t next = day + 86400;
        long a = GmtOffsetAt(day), b = GmtOffsetAt(next);
        if (a == b) continue;
        time_t lo = day, hi = next;  // offset(lo) == a, offset(hi) != a
        // Bisection keeps lo on the old offset and hi off it, and ends with hi as the first second
        // of the new offset.
        while (hi - lo > 1) {
            time_t mid = lo + (hi - lo) / 2;
            if (GmtOffsetAt(mid) == a) lo = mid;
            else hi = mid;
        }
        if (b > a) {
            toHigh = hi;
            highBefore = a;
        } else {
            toLow = hi;
            lowBefore = a;
        }
        if (b < minOff) minOff = b;
        if (b > maxOff) maxOff = b;
    }

    struct tm tmNow {};
    localtime_r(&now, &tmNow);
    // The lowest offset of the year counts as standard time. tm_gmtoff is seconds east and Bias is
    // minutes west, so 3600 becomes -60.
    out->Bias = static_cast<LONG>(-minOff / 60);
    out->StandardBias = 0;
    // Both directions of change are needed to fill in the rules; otherwise the result is a zone
    // without daylight time.
    if (toHigh && toLow && maxOff != minOff) {
        out->DaylightBias = static_cast<LONG>(-(maxOff - minOff) / 60);
        out->DaylightDate = TransitionRule(toHigh, highBefore);
        out->StandardDate = TransitionRule(toLow, lowBefore);
        struct tm tmStd {}, tmDst {};
        // An hour past each change lies inside the new period, so localtime_r reports that
        // period's abbreviation.
        time_t stdAt = toLow + 3600, dstAt = toHigh + 3600;
        localtime_r(&stdAt, &tmStd);
        localtime_r(&dstAt, &tmDst);
        CopyName(out->StandardName, tmStd.tm_zone);
        CopyName(out->DaylightName, tmDst.tm_zone);
        return tmNow.tm_gmtoff == maxOff ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
    }
    CopyName(out->StandardName, tmNow.tm_zone);
    CopyName(out->DaylightName, tmNow.tm_zone);
    return TIME_ZONE_ID_UNKNOWN;
}

BOOL SystemTimeToVariantTime(const SYSTEMTIME* in, DOUBLE* out) {
    // The output is cleared before validation, so a failed call leaves 0.0 there.
    if (out) *out = 0.0;
    if (!in || !out) return FALSE;
    SYSTEMTIME st = *in;
    st.wMilliseconds = 0;  // OLE dates keep whole seconds
    if (!ValidTime(st, 100, 9999)) return FALSE;
    long long days = DaysFromCivil(st.wYear, st.wMonth, st.wDay) - DaysFromCivil(1899, 12, 30);
    // The time of day as a fraction of a day. For 1899-12-29 06:00, days is -1 and frac 0.25, and
    // the result is -1.25, not -0.75.
    double frac = (st.wHour * 3600.0 + st.wMinute * 60.0 + st.wSecond) / 86400.0;
    // Before the epoch the whole part counts back while the fraction still counts forward.
    *out = days >= 0 ? static_cast<double>(days) + frac : static_cast<double>(days) - frac;
    return TRUE;
}

BOOL VariantTimeToSystemTime(DOUBLE in, LPSYSTEMTIME out) {
    if (!out || in <= -657435.0 || in >= 2958466.0) return FALSE;
    // Truncates towards zero, so the fraction below comes out as a non-negative time of day. -1.25
    // gives whole -1 and frac 0.25, which is 06:00 on 1899-12-29.
    double whole = in < 0 ? -static_cast<double>(static_cast<long long>(-in)) : static_cast<double>(static_cast<long long>(in));
    double frac = in < 0 ? whole - in : in - whole;
    // Rounds to the nearest second, which absorbs floating-point error. A result of 86400 simply
    // carries into the next day, since days and seconds are added up before the split into fields.
    long long secs = static_cast<long long>(frac * 86400.0 + 0.5);
    long long days = static_cast<long long>(whole) + DaysFromCivil(1899, 12, 30);
    *out = SystemTimeOf(days * kMsPerDay + secs * 1000);
    return TRUE;
}

__time64_t _time64(__time64_t* out) {
    __time64_t t = static_cast<__time64_t>(NowUnixMs() / 1000);
    if (out) *out = t;
    return t;
}

namespace {
constexpr __time64_t kMaxTime64 = 32535215999LL;  // 3000-12-31 23:59:59 UTC
}

errno_t _localtime64_s(struct tm* out, const __time64_t* time) {
    if (!out) return EINVAL;
    if (!time || *time < 0 || *time > kMaxTime64) {
        // Sets each int field to -1, so a caller that ignores the error does not find a plausible
        // date.
        std::memset(out, 0xFF, sizeof(*out));
        return EINVAL;
    }
    time_t t = static_cast<time_t>(*time);
    localtime_r(&t, out);
    return 0;
}

errno_t _gmtime64_s(struct tm* out, const __time64_t* time) {
    if (!out) return EINVAL;
    if (!time || *time < 0 || *time > kMaxTime64) {
        std::memset(out, 0xFF, sizeof(*out));
        return EINVAL;
    }
    time_t t = static_cast<time_t>(*time);
    gmtime_r(&t, out);
    return 0;
}

__time64_t _mktime64(struct tm* tm) {
    if (!tm) return -1;
    // mktime normalizes its argument in place; working on a copy leaves the caller's struct
    // untouched when the call fails.
    struct tm copy = *tm;
    errno = 0;
    time_t t = mktime(&copy);
    if ((t == static_cast<time_t>(-1) && errno != 0) || t < 0 || t > kMaxTime64) return -1;
    *tm = copy;
    return static_cast<__time64_t>(t);
}

__time64_t _mkgmtime64(struct tm* tm) {
    if (!tm) return -1;
    struct tm copy = *tm;
    // timegm reads the fields as UTC, so neither the process zone nor tm_isdst shifts the result.
    time_t t = timegm(&copy);
    if (t < 0 || t > kMaxTime64) return -1;
    *tm = copy;
    return static_cast<__time64_t>(t);
}

}  // extern "C"

// The manual clock.
namespace win32 {

namespace {
long long LocalWallToUnixMs(int year, int month, int day, int hour, int minute, int second, int ms) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = static_cast<WORD>(hour);
    st.wMinute = static_cast<WORD>(minute);
    st.wSecond = static_cast<WORD>(second);
    st.wMilliseconds = static_cast<WORD>(ms);
    long long u = 0;
    // A time the zone cannot convert starts the manual clock at 1970-01-01 UTC.
    if (!LocalToUnixMs(st, u)) u = 0;
    return u;
}
}  // namespace

ManualClock::ManualClock(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    long long u = LocalWallToUnixMs(year, month, day, hour, minute, second, millisecond);
    ClockState& c = Clock();
    {
        std::lock_guard g(c.lock);
        // Ticks start from the real value so they do not jump when the clock becomes manual. If it
        // already is manual, its ticks are kept and only the wall time is replaced.
        if (!c.manual) c.manualTicks = RealTicks();
        c.manual = true;
        c.manualUnixMs = u;
    }
    w32core::WakeAllLoops();
}

// The state belongs to the process, not to this object, so destruction puts everyone back on real
// time.
ManualClock::~ManualClock() {
    ClockState& c = Clock();
    ULONGLONG before, after;
    {
        std::lock_guard g(c.lock);
        before = c.manualTicks;
        c.manual = false;
        after = RealTicks();
    }
    // Ticks jump from the manual to the real value here, so the timers get both readings before
    // the loops wake and look at them.
    w32core::RebaseTimers(before, after);
    w32core::WakeAllLoops();
}

void ManualClock::advance(std::chrono::milliseconds by) {
    ClockState& c = Clock();
    {
        std::lock_guard g(c.lock);
        c.manualUnixMs += by.count();
        // A negative step moves only the wall clock back; ticks stay where they are.
        if (by.count() > 0) c.manualTicks += static_cast<ULONGLONG>(by.count());
    }
    w32core::WakeAllLoops();
}

void ManualClock::set(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    long long u = LocalWallToUnixMs(year, month, day, hour, minute, second, millisecond);
    ClockState& c = Clock();
    {
        std::lock_guard g(c.lock);
        // A jump forward counts as elapsed time, so ticks advance by the same amount; a jump
        // backwards leaves them alone.
        if (u > c.manualUnixMs) c.manualTicks += static_cast<ULONGLONG>(u - c.manualUnixMs);
        c.manualUnixMs = u;
    }
    w32core::WakeAllLoops();
}

long long ManualClock::unixMilliseconds() const {
    ClockState& c = Clock();
    std::lock_guard g(c.lock);
    return c.manualUnixMs;
}

void SetTimeZone(const char* tz) {
    if (tz && *tz) setenv("TZ", tz, 1);
    else unsetenv("TZ");
    // localtime_r need not reread TZ by itself, so the new zone is loaded here.
    tzset();
}

}  // namespace win32
