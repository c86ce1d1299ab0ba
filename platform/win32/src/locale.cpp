// Locale data and the date and time pictures of GetDateFormatW / GetTimeFormatW.
#include <atomic>
#include <cstring>
#include <string>

#include "text_internal.h"
#include "win32/clock.h"
#include "win32/text.h"

namespace {

// One row of locale settings. The format fields are pictures in the syntax that GetTimeFormatW and
// GetDateFormatW read, used when the caller passes none of its own; GetLocaleInfoW hands the
// fields out as text.
struct LocaleData {
    const char* name;
    LCID lcid;
    const char16_t* timeFormat;
    const char16_t* timeSeparator;
    const char16_t* shortDate;
    const char16_t* dateSeparator;
    const char16_t* longDate;
    const char16_t* am;
    const char16_t* pm;
};

// The first row is both the initial user locale and the answer for LOCALE_INVARIANT, so its
// position matters.
const LocaleData kLocales[] = {
    {"en-US", 0x0409, u"h:mm:ss tt", u":", u"M/d/yyyy", u"/", u"dddd, MMMM d, yyyy", u"AM", u"PM"},
    {"en-GB", 0x0809, u"HH:mm:ss", u":", u"dd/MM/yyyy", u"/", u"dd MMMM yyyy", u"AM", u"PM"},
};

const char16_t* const kDayNames[] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                     u"Thursday", u"Friday", u"Saturday"};
const char16_t* const kMonthNames[] = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                                       u"July",    u"August",   u"September", u"October", u"November", u"December"};

// Points into the constant table, so a reader may go on using a row after another thread has
// switched the locale.
std::atomic<const LocaleData*> g_userLocale{&kLocales[0]};

// The default and neutral ids follow the user locale, while an explicit id such as 0x0809 picks
// its own row. An unknown id gives null, which callers report as an invalid parameter.
const LocaleData* Resolve(LCID locale) {
    switch (locale) {
        case LOCALE_USER_DEFAULT:
        case LOCALE_SYSTEM_DEFAULT:
        case LOCALE_NEUTRAL:
            return g_userLocale.load();
        case LOCALE_INVARIANT:
            return &kLocales[0];
        default:
            for (const auto& data : kLocales) {
                if (data.lcid == locale)
                    return &data;
            }
            return nullptr;
    }
}

int Fail(DWORD error) {
    SetLastError(error);
    return 0;
}

// Sizes count the terminator: "AM" needs 3. Size 0 only asks for that number, and a buffer that is
// too small gets nothing written. Callers have already refused a null buffer with a positive size.
int Deliver(const std::u16string& text, LPWSTR out, int outSize) {
    int needed = static_cast<int>(text.size()) + 1;
    if (outSize == 0)
        return needed;
    if (needed > outSize)
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(out, text.c_str(), static_cast<size_t>(needed) * sizeof(WCHAR));
    return needed;
}

void AppendNumber(std::u16string& out, unsigned value, size_t minDigits) {
    std::u16string digits;
    // The loop body runs at least once, so that 0 gives "0". The minimum only pads: 7 with two
    // digits gives "07", 123 stays "123".
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value);
    if (digits.size() < minDigits)
        digits.insert(0, minDigits - digits.size(), u'0');
    out += digits;
}

// Must not be called at the terminator, where the comparison would run on past the string; at any
// other character the terminator ends the run.
size_t RunLength(const WCHAR* p) {
    size_t n = 1;
    while (p[n] == p[0])
        ++n;
    return n;
}

// A quoted literal: 'text', with '' for one apostrophe. Returns the position after it.
const WCHAR* AppendQuoted(std::u16string& out, const WCHAR* p) {
    ++p;
    while (*p) {
        if (*p == u'\'') {
            if (p[1] == u'\'') {
                out += u'\'';
                p += 2;
                continue;
            }
            return p + 1;
        }
        out += *p++;
    }
    // Without a closing quote the rest of the picture is literal, and the returned position is the
    // terminator, which ends the caller's loop.
    return p;
}

bool IsLeap(unsigned year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, as it indexes the table.
unsigned DaysInMonth(unsigned year, unsigned month) {
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

// 0 = Sunday.
unsigned DayOfWeek(unsigned year, unsigned month, unsigned day) {
    static const unsigned offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count with the year before, so that a leap day falls at the end of the
    // counted year. For 29 February 2024: 2023 + 505 - 20 + 5 + 3 + 29 = 2545, and 2545 % 7 = 4, a
    // Thursday.
    if (month < 3)
        year -= 1;
    return (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
}

// The month is tested before DaysInMonth uses it. wDayOfWeek is not looked at, because day names
// are worked out from the date.
bool ValidDate(const SYSTEMTIME& d) {
    return d.wYear >= 1601 && d.wYear <= 30827 && d.wMonth >= 1 && d.wMonth <= 12 && d.wDay >= 1 &&
           d.wDay <= DaysInMonth(d.wYear, d.wMonth);
}

bool ValidTime(const SYSTEMTIME& t) {
    return t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60 && t.wMilliseconds < 1000;
}

}  // namespace

extern "C" {

// The name must match exactly, including case. An unknown name returns FALSE and leaves the
// current locale in place.
BOOL W32SetUserLocale(const char* name) {
    if (!name)
        return FALSE;
    for (const auto& data : kLocales) {
        if (std::strcmp(data.name, name) == 0) {
            g_userLocale.store(&data);
            return TRUE;
        }
    }
    return FALSE;
}

int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR out, int outSize) {
    const LocaleData* data = Resolve(locale);
    if (!data || outSize < 0 || (outSize > 0 && !out))
        return Fail(ERROR_INVALID_PARAMETER);
    const char16_t* value = nullptr;
    // Declared outside the switch because value may point into it until Deliver has copied the
    // text.
    std::u16string name;
    switch (type) {
        case LOCALE_STIMEFORMAT:
            value = data->timeFormat;
            break;
        case LOCALE_STIME:
            value = data->timeSeparator;
            break;
        case LOCALE_SSHORTDATE:
            value = data->shortDate;
            break;
        case LOCALE_SDATE:
            value = data->dateSeparator;
            break;
        case LOCALE_SLONGDATE:
            value = data->longDate;
            break;
        case LOCALE_SNAME:
            for (const char* c = data->name; *c; ++c)
                name += static_cast<char16_t>(*c);
            value = name.c_str();
            break;
        default:
            return Fail(ERROR_INVALID_FLAGS);
    }
    return Deliver(value, out, outSize);
}

// Walks the picture once: quoted text and unknown characters are copied, and each run of a known
// letter becomes one element. With 14:05:09, "h:mm:ss tt" gives "2:05:09 PM".
int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR picture, LPWSTR out, int outSize) {
    const LocaleData* data = Resolve(locale);
    if (!data || outSize < 0 || (outSize > 0 && !out))
        return Fail(ERROR_INVALID_PARAMETER);
    const DWORD known = TIME_NOMINUTESORSECONDS | TIME_NOSECONDS | TIME_NOTIMEMARKER | TIME_FORCE24HOURFORMAT;
    if (flags & ~known)
        return Fail(ERROR_INVALID_FLAGS);
    SYSTEMTIME now;
    if (!time) {
        GetLocalTime(&now);
        time = &now;
    }
    if (!ValidTime(*time))
        return Fail(ERROR_INVALID_PARAMETER);
    if (!picture)
        picture = data->timeFormat;

    // Leaving out minutes also leaves out seconds.
    const bool noSeconds = (flags & (TIME_NOSECONDS | TIME_NOMINUTESORSECONDS)) != 0;
    const bool noMinutes = (flags & TIME_NOMINUTESORSECONDS) != 0;
    std::u16string text;
    // Where the text stood after the last element that is kept: dropping an element drops the literal before it.
    size_t lastKept = 0;
    for (const WCHAR* p = picture; *p;) {
        const WCHAR c = *p;
        if (c == u'\'') {
            p = AppendQuoted(text, p);
            continue;
        }
        if (c != u'h' && c != u'H' && c != u'm' && c != u's' && c != u't') {
            text += c;
            ++p;
            continue;
        }
        const size_t n = RunLength(p);
        p += n;
        // Runs longer than two letters count as two, so "hhh" prints like "hh".
        const size_t digits = n >= 2 ? 2 : 1;
        if ((c == u's' && noSeconds) || (c == u'm' && noMinutes)) {
            // Cuts back to the end of the last element printed. For "h:mm:ss tt" without seconds
            // at 14:05:09 the text "2:05:" shrinks to "2:05", and the marker then makes it "2:05
            // PM".
            text.resize(lastKept);
            continue;
        }
        // Forcing the 24-hour clock drops the marker too, and with it the space before it.
        if (c == u't' && (flags & (TIME_NOTIMEMARKER | TIME_FORCE24HOURFORMAT))) {
            text.resize(lastKept);
            continue;
        }
        switch (c) {
            case u'h':
                if (flags & TIME_FORCE24HOURFORMAT)
                    AppendNumber(text, time->wHour, digits);
                else
                    AppendNumber(text, time->wHour % 12 == 0 ? 12 : time->wHour % 12, digits);
                break;
            case u'H':
                AppendNumber(text, time->wHour, digits);
                break;
            case u'm':
                AppendNumber(text, time->wMinute, digits);
                break;
            case u's':
                AppendNumber(text, time->wSecond, digits);
                break;
            case u't': {
                const char16_t* marker = time->wHour < 12 ? data->am : data->pm;
                // A single t takes just the first letter, "A" or "P".
                if (n == 1)
                    text += marker[0];
                else
                    text += marker;
                break;
            }
        }
        lastKept = text.size();
    }
    return Deliver(text, out, outSize);
}

int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR picture, LPWSTR out, int outSize) {
    const LocaleData* data = Resolve(locale);
    if (!data || outSize < 0 || (outSize > 0 && !out))
        return Fail(ERROR_INVALID_PARAMETER);
    const DWORD known = DATE_SHORTDATE | DATE_LONGDATE;
    // Short and long exclude each other, and neither may be combined with a picture of the
    // caller's. With no flag and no picture the short format is used.
    if ((flags & ~known) || (flags & known) == known || (picture && (flags & known)))
        return Fail(ERROR_INVALID_FLAGS);
    SYSTEMTIME today;
    if (!date) {
        GetLocalTime(&today);
        date = &today;
    }
    if (!ValidDate(*date))
        return Fail(ERROR_INVALID_PARAMETER);
    if (!picture)
        picture = (flags & DATE_LONGDATE) ? data->longDate : data->shortDate;

    std::u16string text;
    for (const WCHAR* p = picture; *p;) {
        const WCHAR c = *p;
        if (c == u'\'') {
            p = AppendQuoted(text, p);
            continue;
        }
        if (c != u'd' && c != u'M' && c != u'y' && c != u'g') {
            text += c;
            ++p;
            continue;
        }
        const size_t n = RunLength(p);
        p += n;
        switch (c) {
            case u'd':
                // One or two letters print a number with at least that many digits, three print
                // the first three letters of the name, four or more the whole name. Thursday the
                // 5th gives "5", "05", "Thu" and "Thursday".
                if (n <= 2) {
                    AppendNumber(text, date->wDay, n);
                } else {
                    std::u16string name = kDayNames[DayOfWeek(date->wYear, date->wMonth, date->wDay)];
                    text += n == 3 ? name.substr(0, 3) : name;
                }
                break;
            case u'M':
                if (n <= 2) {
                    AppendNumber(text, date->wMonth, n);
                } else {
                    std::u16string name = kMonthNames[date->wMonth - 1];
                    text += n == 3 ? name.substr(0, 3) : name;
                }
                break;
            case u'y':
                // For 2005, "y" gives "5", "yy" gives "05", and three or more letters give "2005".
                if (n == 1)
                    AppendNumber(text, date->wYear % 100, 1);
                else if (n == 2)
                    AppendNumber(text, date->wYear % 100, 2);
                else
                    AppendNumber(text, date->wYear, 4);
                break;
            // A run of any length prints the era once; ValidDate has already ruled out years
            // before 1601.
            case u'g':
                text += u"A.D.";
                break;
        }
    }
    return Deliver(text, out, outSize);
}

}  // extern "C"
