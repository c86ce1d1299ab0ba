/*
 * Runs the month calendar as one pop-up window whose state lives in the single manager object.
 * ShowCalendar closes an earlier pop-up, stores the month, dpi and callbacks, and creates the
 * window; the window procedure paints from that state and turns clicks into a month change or a
 * pick. Painting, hit testing and the simulated clicks share DayCell and Arrow, so what is drawn
 * is what can be clicked. An open pop-up ends in WM_DESTROY, which clears the handles and reports
 * the closing. Nothing is locked, so calls belong on the UI thread.
 */
#include "CalendarMgr.h"

#include <string>

#include <windows.h>

#include "win32/testing.h"
#include "win32/utf.h"

namespace {
// 100-ns units in one day.
constexpr long long kDay = 864000000000LL;

// Going through FILETIME settles month ends, leap years and the weekday: 31 December 2023 plus
// kDay gives 1 January 2024. A step of 0 just refills wDayOfWeek, which the first conversion
// ignores. A date that cannot be converted stays unchanged.
void MoveDay(SYSTEMTIME& day, long long by) {
    FILETIME ft{};
    if (!SystemTimeToFileTime(&day, &ft))
        return;
    ULARGE_INTEGER v;
    v.u.LowPart = ft.dwLowDateTime;
    v.u.HighPart = ft.dwHighDateTime;
    // A negative step wraps modulo 2^64 in the cast, so the addition subtracts it.
    v.QuadPart += static_cast<unsigned long long>(by);
    ft.dwLowDateTime = v.u.LowPart;
    ft.dwHighDateTime = v.u.HighPart;
    FileTimeToSystemTime(&ft, &day);
}

constexpr const char16_t* kPopupClass = u"KelvoCalendarPopup";

// The pop-up's layout at 96 dpi: a title row with the arrows, a row of weekday names, six weeks of day cells.
constexpr int kMargin = 8, kTitle = 28, kWeekdays = 20, kCell = 28, kRow = 24;
// Comes to 212 by 200. Six rows are needed because a 31-day month starting on Saturday ends at
// index 36, in the sixth row.
constexpr int kWidth = 2 * kMargin + 7 * kCell, kHeight = kTitle + kWeekdays + 6 * kRow + kMargin;

// The month must be 1 to 12, as it indexes the table. 2000 is a leap year by the 400 rule, 1900 is
// not.
int DaysIn(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// 0 for Sunday.
int FirstWeekday(int year, int month) {
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = 1;
    MoveDay(t, 0);  // fills the day of the week
    return t.wDayOfWeek;
}

int S(int v, int dpi) { return MulDiv(v, dpi, 96); }

// Day 15 of May 2024, a month starting on Wednesday (3), has index 17: column 3, row 2, so its
// corner is at (92, 96) at 96 dpi. Scaling the edges, not the size, makes neighbouring cells meet
// without gaps.
RECT DayCell(int year, int month, int day, int dpi) {
    const int index = FirstWeekday(year, month) + day - 1;
    const int x = kMargin + (index % 7) * kCell, y = kTitle + kWeekdays + (index / 7) * kRow;
    return RECT{S(x, dpi), S(y, dpi), S(x + kCell, dpi), S(y + kRow, dpi)};
}

RECT Arrow(bool next, int dpi) {
    const int x = next ? kWidth - kMargin - kCell : kMargin;
    return RECT{S(x, dpi), S(2, dpi), S(x + kCell, dpi), S(kTitle - 2, dpi)};
}

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

HFONT Font(int dpi, int weight) {
    LOGFONTW f{};
    // A negative height asks for the character height without internal leading; 9 points at 96 dpi
    // give -12. The caller must delete the font.
    f.lfHeight = -MulDiv(9, dpi, 72);
    f.lfWeight = weight;
    f.lfCharSet = DEFAULT_CHARSET;
    const char16_t face[] = u"Segoe UI";
    std::copy(std::begin(face), std::end(face), f.lfFaceName);
    return CreateFontIndirectW(&f);
}

void Text(HDC dc, const std::u16string& text, RECT r, COLORREF colour) {
    SetTextColor(dc, colour);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void Fill(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH b = CreateSolidBrush(colour);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

}  // namespace

// The pop-up window's procedure, a friend of the manager.
struct CalendarPopup {
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        CCalendarMgr* mgr = CCalendarMgr::GetInstance();
        // Messages sent during CreateWindowExW come before m_hPopup is set, and the last ones
        // after WM_DESTROY has cleared it; both take the default path.
        if (hwnd != mgr->m_hPopup) return DefWindowProcW(hwnd, msg, wParam, lParam);
        switch (msg) {
            case WM_PAINT:
                Paint(*mgr, hwnd);
                return 0;
            case WM_LBUTTONUP:
                Click(*mgr, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
                return 0;
            case WM_KEYDOWN:
                if (wParam == VK_ESCAPE) mgr->Close();
                return 0;
            case WM_ACTIVATE:
                if (LOWORD(wParam) == WA_INACTIVE) mgr->Close();
                return 0;
            case WM_DESTROY: {
                // However it goes (the owner going takes it along), the plug-in hears of it once.
                mgr->m_hPopup = nullptr;
                mgr->m_hOwner = nullptr;
                // The callback is moved out and the state cleared before the call, so a callback
                // that opens a new pop-up does not get its new state wiped afterwards.
                auto closed = std::move(mgr->m_closed);
                mgr->m_picked = nullptr;
                mgr->m_closed = nullptr;
                if (closed) closed();
                return 0;
            }
            default:
                return DefWindowProcW(hwnd, msg, wParam, lParam);
        }
    }

    static void Paint(CCalendarMgr& m, HWND hwnd) {
        static const char16_t* const months[] = {u"January", u"February", u"March",     u"April",   u"May",
                                                 u"June",    u"July",     u"August",    u"September", u"October",
                                                 u"November", u"December"};
        static const char16_t* const weekdays[] = {u"Su", u"Mo", u"Tu", u"We", u"Th", u"Fr", u"Sa"};
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(hwnd, &ps);
        const int dpi = m.m_dpi;
        RECT client{};
        GetClientRect(hwnd, &client);
        Fill(dc, client, RGB(255, 255, 255));
        HBRUSH frame = CreateSolidBrush(RGB(200, 200, 200));
        FrameRect(dc, &client, frame);
        DeleteObject(frame);
        SetBkMode(dc, TRANSPARENT);
        HFONT bold = Font(dpi, FW_SEMIBOLD), normal = Font(dpi, FW_NORMAL);
        HGDIOBJ old = SelectObject(dc, bold);
        Text(dc, std::u16string(months[m.m_month - 1]) + u" " + win32::Utf8ToUtf16(std::to_string(m.m_year)),
             RECT{0, 0, client.right, S(kTitle, dpi)}, RGB(51, 51, 51));
        Text(dc, u"<", Arrow(false, dpi), RGB(4, 159, 217));
        Text(dc, u">", Arrow(true, dpi), RGB(4, 159, 217));
        SelectObject(dc, normal);
        for (int d = 0; d < 7; ++d) {
            const int x = kMargin + d * kCell;
            Text(dc, weekdays[d], RECT{S(x, dpi), S(kTitle, dpi), S(x + kCell, dpi), S(kTitle + kWeekdays, dpi)},
                 RGB(128, 128, 128));
        }
        for (int day = 1; day <= DaysIn(m.m_year, m.m_month); ++day) {
            const RECT cell = DayCell(m.m_year, m.m_month, day, dpi);
            const bool marked = m.m_initial.wYear == m.m_year && m.m_initial.wMonth == m.m_month &&
                                m.m_initial.wDay == day;
            if (marked) Fill(dc, cell, RGB(4, 159, 217));
            Text(dc, win32::Utf8ToUtf16(std::to_string(day)), cell, marked ? RGB(255, 255, 255) : RGB(51, 51, 51));
        }
        // The fonts must be out of the DC before they are deleted.
        SelectObject(dc, old);
        DeleteObject(bold);
        DeleteObject(normal);
        EndPaint(hwnd, &ps);
    }

    static void Click(CCalendarMgr& m, POINT pt) {
        for (bool next : {false, true}) {
            RECT r = Arrow(next, m.m_dpi);
            if (!PtInRect(&r, pt)) continue;
            m.m_month += next ? 1 : -1;
            // Back from January 2024 gives month 0, which becomes December 2023; month 13 wraps
            // the other way.
            if (m.m_month == 0) {
                m.m_month = 12;
                --m.m_year;
            } else if (m.m_month == 13) {
                m.m_month = 1;
                ++m.m_year;
            }
            InvalidateRect(m.m_hPopup, nullptr, TRUE);
            return;
        }
        for (int day = 1; day <= DaysIn(m.m_year, m.m_month); ++day) {
            RECT r = DayCell(m.m_year, m.m_month, day, m.m_dpi);
            if (!PtInRect(&r, pt)) continue;
            SYSTEMTIME picked = m.m_initial;
            picked.wYear = static_cast<WORD>(m.m_year);
            picked.wMonth = static_cast<WORD>(m.m_month);
            picked.wDay = static_cast<WORD>(day);
            // The weekday copied from the initial day is stale after the date change; this
            // recomputes it.
            MoveDay(picked, 0);
            const HWND popup = m.m_hPopup;
            // Calls a copy, because WM_DESTROY empties m_picked if the callback closes the pop-up.
            // The handle comparison then leaves alone a different pop-up that the callback opened.
            auto onPicked = m.m_picked;
            if (onPicked) onPicked(&picked);
            if (m.m_hPopup == popup) m.Close();
            return;
        }
    }
};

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

void CCalendarMgr::ShowCalendar(HWND owner, POINT* anchor, SYSTEMTIME* initialDay, QZ::TklDpi dpi,
                                std::function<void(SYSTEMTIME*)> picked, std::function<void()> closed) {
    Close();
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &CalendarPopup::Proc;
        wc.lpszClassName = kPopupClass;
        return RegisterClassExW(&wc) != 0;
    }();
    if (!registered)
        return;
    SYSTEMTIME day{};
    // The month is checked because it later indexes the name and length tables; a bad one falls
    // back to today.
    if (initialDay && initialDay->wMonth >= 1 && initialDay->wMonth <= 12)
        day = *initialDay;
    else
        GetLocalTime(&day);
    m_initial = day;
    m_year = day.wYear;
    m_month = day.wMonth;
    m_dpi = dpi.dpi > 0 ? dpi.dpi : 96;
    m_picked = std::move(picked);
    m_closed = std::move(closed);
    m_hOwner = owner;

    POINT at = anchor ? *anchor : POINT{0, 0};
    // Without an owner the anchor is taken as screen coordinates.
    if (owner)
        ClientToScreen(owner, &at);
    const int w = S(kWidth, m_dpi), h = S(kHeight, m_dpi);
    HWND top = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    m_hPopup = CreateWindowExW(0, kPopupClass, u"", WS_POPUP, at.x - w / 2, at.y, w, h, top, nullptr, nullptr,
                               nullptr);
    // WM_DESTROY cannot clean up here, as m_hPopup was never set, so the callbacks are released
    // and the closing reported directly.
    if (!m_hPopup) {
        m_hOwner = nullptr;
        auto onClosed = std::move(m_closed);
        m_picked = nullptr;
        m_closed = nullptr;
        if (onClosed)
            onClosed();
        return;
    }
    win32::SetWindowDpi(m_hPopup, static_cast<UINT>(m_dpi), false);
    ShowWindow(m_hPopup, SW_SHOW);
}

void CCalendarMgr::Close() {
    // Destroying the active pop-up can send WM_ACTIVATE, which calls Close again; m_closing stops
    // that second destroy.
    if (!m_hPopup || m_closing)
        return;
    m_closing = true;
    DestroyWindow(m_hPopup);
    m_closing = false;
}

void CCalendarMgr::CloseCalendar(HWND owner) {
    // Compares with the window given to ShowCalendar, not its top-level ancestor.
    if (m_hPopup && owner == m_hOwner)
        Close();
}

void CCalendarMgr::GetShownMonth(int& year, int& month) const {
    // The members keep the last month after closing, so zeros stand for no pop-up.
    year = m_hPopup ? m_year : 0;
    month = m_hPopup ? m_month : 0;
}

namespace {
// Sends the messages synchronously, so a pick has run its callbacks by the return. True means the
// click was sent, not that it hit something.
bool ClickAt(HWND popup, POINT pt) {
    if (!popup)
        return false;
    SendMessageW(popup, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    if (IsWindow(popup))
        SendMessageW(popup, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    return true;
}
}  // namespace

bool CCalendarMgr::ClickArrow(bool next) { return ClickAt(m_hPopup, Centre(Arrow(next, m_dpi))); }

bool CCalendarMgr::ClickDay(int day) {
    // The range follows the month shown, so day 30 is refused in February.
    if (!m_hPopup || day < 1 || day > DaysIn(m_year, m_month))
        return false;
    return ClickAt(m_hPopup, Centre(DayCell(m_year, m_month, day, m_dpi)));
}

bool CCalendarMgr::PressEscape() {
    if (!m_hPopup)
        return false;
    SendMessageW(m_hPopup, WM_KEYDOWN, VK_ESCAPE, 0);
    return true;
}
