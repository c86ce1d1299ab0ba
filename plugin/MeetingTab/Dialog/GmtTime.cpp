/*
 * Turns a local time into GMT by adding the zone's bias, with the daylight part added when the
 * date itself falls in daylight time. IsDaylightTimeAt decides that by comparing the date with
 * both transitions, which RuleDate computes for the date's year when the zone gives them as yearly
 * rules.
 */
#include "GmtTime.h"

namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, as it indexes the table; RuleDate checks that before calling.
int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// OLE date of a rule "n-th weekday of the month" (n 5: the last one) in the given year.
double RuleDate(const SYSTEMTIME& rule, int year) {
    if (rule.wMonth < 1 || rule.wMonth > 12)
        return 0.0;
    SYSTEMTIME first{};
    first.wYear = static_cast<WORD>(year);
    first.wMonth = rule.wMonth;
    first.wDay = 1;
    first.wHour = rule.wHour;
    first.wMinute = rule.wMinute;
    first.wSecond = rule.wSecond;
    double date = 0.0;
    if (!SystemTimeToVariantTime(&first, &date))
        return 0.0;
    // 1899-12-30, day 0 of OLE dates, was a Saturday.
    const int firstWeekday = static_cast<int>((static_cast<long long>(date) % 7 + 7 + 6) % 7);
    // The first match for a Sunday in that month is 1 + (0 - 5 + 7) % 7 = 3.
    int day = 1 + (rule.wDayOfWeek - firstWeekday + 7) % 7;
    // Stopping at the month's end makes 5 mean the last one: Sundays in October 2024 go 6, 13, 20,
    // 27, and 34 is refused.
    for (int k = 1; k < rule.wDay && day + 7 <= DaysInMonth(year, rule.wMonth); ++k)
        day += 7;
    return date + (day - 1);
}

}  // namespace

bool IsDaylightTimeAt(const double& localDate, const TIME_ZONE_INFORMATION* zone) {
    if (!zone || zone->StandardDate.wMonth == 0)
        return false;
    double standard = 0.0;
    double daylight = 0.0;
    // A year in the rule means fixed dates, valid once, instead of a yearly pattern.
    if (zone->StandardDate.wYear != 0) {
        SystemTimeToVariantTime(&zone->StandardDate, &standard);
        SystemTimeToVariantTime(&zone->DaylightDate, &daylight);
        return daylight < localDate && localDate < standard;
    }
    SYSTEMTIME at{};
    if (!VariantTimeToSystemTime(localDate, &at))
        return false;
    standard = RuleDate(zone->StandardDate, at.wYear);
    daylight = RuleDate(zone->DaylightDate, at.wYear);
    // Here daylight time runs across New Year. With standard time from April and daylight time
    // from October, January and November count as daylight and July does not.
    if (zone->StandardDate.wMonth <= zone->DaylightDate.wMonth)
        return localDate > daylight || localDate < standard;
    return daylight < localDate && localDate < standard;
}

double SystemTimeToGmtVariantTime(const SYSTEMTIME& local) {
    TIME_ZONE_INFORMATION zone{};
    GetTimeZoneInformation(&zone);
    double date = 0.0;
    if (!SystemTimeToVariantTime(&local, &date))
        date = 0.0;
    // Windows defines the bias as GMT minus local time in minutes: 300 with a daylight part of -60
    // gives 240, so 10:00 local becomes 14:00 GMT.
    LONG bias = zone.Bias;
    if (IsDaylightTimeAt(date, &zone))
        bias += zone.DaylightBias;
    return date + bias / 1440.0;
}
