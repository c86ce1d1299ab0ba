// A SYSTEMTIME from its fields, for tests; the day of the week stays 0.
#pragma once

#include "win32/types.h"

namespace testsupport {

inline SYSTEMTIME Time(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                       int millisecond = 0) {
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    t.wHour = static_cast<WORD>(hour);
    t.wMinute = static_cast<WORD>(minute);
    t.wSecond = static_cast<WORD>(second);
    t.wMilliseconds = static_cast<WORD>(millisecond);
    return t;
}

}  // namespace testsupport
