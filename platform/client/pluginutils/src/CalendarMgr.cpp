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

void CCalendarMgr::ShowCalendar(HWND owner, POINT* anchor, SYSTEMTIME* initialDay, int dpi,
                                std::function<void(SYSTEMTIME*)> picked, std::function<void()> closed) {
    ClosePopup();
    m_popup.open = true;
    m_popup.owner = owner;
    m_popup.anchor = anchor ? *anchor : POINT{};
    m_popup.initialDay = initialDay ? *initialDay : SYSTEMTIME{};
    m_popup.dpi = dpi;
    m_picked = std::move(picked);
    m_closed = std::move(closed);
    ++m_showCount;
}

void CCalendarMgr::PickDay(const SYSTEMTIME& day) {
    if (!m_popup.open)
        return;
    SYSTEMTIME picked = day;
    if (auto call = m_picked)
        call(&picked);
    ClosePopup();
}

void CCalendarMgr::ClosePopup() {
    if (!m_popup.open)
        return;
    m_popup.open = false;
    m_picked = nullptr;
    // Taken first: the call may show the pop-up again.
    auto closed = std::move(m_closed);
    m_closed = nullptr;
    if (closed)
        closed();
}
