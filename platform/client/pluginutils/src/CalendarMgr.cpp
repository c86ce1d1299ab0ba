#include "CalendarMgr.h"

#include <windows.h>

namespace {
// 100-ns units in one day.
constexpr long long kDay = 864000000000LL;

void MoveDay(SYSTEMTIME& day, long long by) {
    FILETIME ft{};
    if (!SystemTimeToFileTime(&day, &ft))
        return;
    ULARGE_INTEGER v;
    v.u.LowPart = ft.dwLowDateTime;
    v.u.HighPart = ft.dwHighDateTime;
    v.QuadPart += static_cast<unsigned long long>(by);
    ft.dwLowDateTime = v.u.LowPart;
    ft.dwHighDateTime = v.u.HighPart;
    FileTimeToSystemTime(&ft, &day);
}
}  // namespace

CCalendarMgr* CCalendarMgr::GetInstance() {
    static CCalendarMgr* s_instance = nullptr;
    if (!s_instance)
        s_instance = new CCalendarMgr();
    return s_instance;
}

void CCalendarMgr::Initialize(IPluginRuntime* runtime) {
    m_pRuntime = runtime;
    ++m_initializeCount;
}

void CCalendarMgr::GetPrevDay(SYSTEMTIME& day) { MoveDay(day, -kDay); }

void CCalendarMgr::GetNextDay(SYSTEMTIME& day) { MoveDay(day, kDay); }
