// Framework times and the local date.
#include <windows.h>

#include "StringHelper.h"

namespace {

// Added to a Unix time, this moves its zero point back to 1601, where FILETIME counting starts.
constexpr int64_t kEpochDifferenceSeconds = 11644473600LL;  // 1601-01-01 to 1970-01-01
constexpr int64_t kTicksPerSecond = 10000000LL;

// Year, then month, then day.
int CompareDates(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    // The first field that differs decides, so 2018/01/01 comes after 2017/12/31 although its
    // month and day are smaller. Hours and minutes play no part.
    if (a.wYear != b.wYear)
        return a.wYear < b.wYear ? -1 : 1;
    if (a.wMonth != b.wMonth)
        return a.wMonth < b.wMonth ? -1 : 1;
    if (a.wDay != b.wDay)
        return a.wDay < b.wDay ? -1 : 1;
    return 0;
}

}  // namespace

SYSTEMTIME UnixTimeToSystemTime(int64_t seconds) {
    SYSTEMTIME time = {};
    // Times before 1601 or past the FILETIME range stay all zero, as a failed conversion leaves them.
    if (seconds < -kEpochDifferenceSeconds || seconds > INT64_MAX / kTicksPerSecond - kEpochDifferenceSeconds)
        return time;
    // The range check above keeps the sum at zero or more and the product within INT64_MAX, so
    // neither the cast nor the multiplication can wrap. For 0 seconds this gives
    // 116444736000000000 ticks, which is 1970/01/01 00:00.
    const uint64_t ticks = static_cast<uint64_t>(seconds + kEpochDifferenceSeconds) * kTicksPerSecond;
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    if (!FileTimeToSystemTime(&ft, &time))
        time = SYSTEMTIME{};
    return time;
}

std::u16string FormatSystemTime(const SYSTEMTIME& time) {
    std::u16string text;
    FormatString(text, u"%d/%02d/%02d %02d:%02d", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute);
    return text;
}

bool IsToday(const SYSTEMTIME& time) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return CompareDates(time, now) == 0;
}

// A time later today is not after today: equal dates compare as 0.
bool IsAfterToday(const SYSTEMTIME& time) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return CompareDates(time, now) > 0;
}
