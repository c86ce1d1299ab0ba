/*
 * Runs the day header of the Meetings tab: Create binds the layout's controls to members, OnSize
 * places them from both edges inward, and OnPrintClient paints the band behind them. Clicks arrive
 * as WM_COMMAND and are passed on through g_pTabUIObserver; the header keeps no selected day of
 * its own, but is told through SetDate which one to show. ShowCalendar anchors the pop-up to the
 * button rectangle stored by OnSize, so a layout pass has to come first.
 */
#include "CalendarView.h"

#include "CalendarMgr.h"
#include "MeetingMgr.h"
#include "MeetingSubItemView.h"
#include "PluginLog.h"

IUIObserver* g_pTabUIObserver = nullptr;

namespace {

// Ids of controls in the header's layout: Create looks them up, and WM_COMMAND compares four of
// them with the low word of wParam.
constexpr int kPrevButtonId = 20024;
constexpr int kNextButtonId = 20025;
constexpr int kRefreshButtonId = 20027;
constexpr int kCalendarButtonId = 20028;
constexpr int kDateTextId = 20029;
constexpr int kRefreshAnimationId = 50342;

constexpr int kPrevPicId = 50372;
constexpr int kNextPicId = 50366;
constexpr int kCalendarPicId = 50462;
constexpr int kRefreshPicId = 50456;
constexpr int kRefreshFramesId = 50340;

constexpr int kRefreshPlayCount = 25;
constexpr int kDateTextColor = 8;

// Layout sizes are written for 96 DPI. MulDiv rounds to the nearest pixel, so 18 at 120 DPI is
// 22.5 and becomes 23.
int Scaled(int value, int dpi) { return dpi == 96 ? value : MulDiv(value, dpi, 96); }

// Moves a control without changing stacking order or activation; one that the layout lacks has no
// window and is skipped.
void PlaceControl(const QZ::TklWinHandle& control, int x, int y, int width, int height) {
    if (HWND hwnd = control.GetHWND())
        ::SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void EnableControl(const QZ::TklWinHandle& control, bool enable) {
    if (QZ::CTklWin* win = control.get()) win->EnableWindow(enable ? TRUE : FALSE);
}

}  // namespace

// The font is made for 96 DPI because there is no window yet whose DPI could be asked; Create
// replaces it where the DPI differs.
CCalendarView::CCalendarView() : m_clrBand(GetColor(0)), m_clrLine(GetColor(1)) {
    m_wndDateStatic.SetFont(CreateSubItemFont(8, 96));
    m_wndDateStatic.SetTextColor(GetColor(kDateTextColor));
}

CCalendarView::~CCalendarView() = default;

// The base has to create the window first, as the DPI and the child lookups depend on it. A
// control missing from the layout is no failure: its handle stays invalid, and later uses test for
// that.
BOOL CCalendarView::Create(QZ::CTklWin* parent, int layoutItemId) {
    if (!Base::Create(parent, layoutItemId)) return FALSE;
    // The date's font follows the header's DPI, which is known only now.
    if (GetDpi() != 96) m_wndDateStatic.SetFont(CreateSubItemFont(8, GetDpi()));
    if (QZ::CTklWin* date = GetDlgItem(kDateTextId)) {
        m_wndDateStatic.Attach(date);
        // Subclassing routes the control's messages through CDateStatic, whose WM_PRINTCLIENT
        // handler draws the text.
        m_wndDateStatic.SubclassWindow(&m_wndDateStatic);
    }
    m_btnCalendar = GetDlgItemHandle(GetTklWin(), kCalendarButtonId);
    m_btnPrev = GetDlgItemHandle(GetTklWin(), kPrevButtonId);
    m_btnNext = GetDlgItemHandle(GetTklWin(), kNextButtonId);
    m_btnRefresh = GetDlgItemHandle(GetTklWin(), kRefreshButtonId);
    m_animRefresh = GetDlgItemHandle(GetTklWin(), kRefreshAnimationId);
    const std::pair<QZ::TklWinHandle*, int> buttons[] = {
        {&m_btnPrev, kPrevPicId}, {&m_btnNext, kNextPicId}, {&m_btnCalendar, kCalendarPicId},
        {&m_btnRefresh, kRefreshPicId}};
    for (const auto& [button, picture] : buttons) {
        if (!button->isValid()) continue;
        SetControlPicture(button->get(), picture);
        button->get()->ShowWindow(SW_SHOW);
    }
    // The animation starts hidden because OnSize gives it the same rectangle as the refresh
    // button.
    if (m_animRefresh.isValid()) {
        SetControlPicture(m_animRefresh.get(), kRefreshFramesId);
        m_animRefresh->ShowWindow(SW_HIDE);
    }
    return TRUE;
}

bool CCalendarView::ProcessWindowMessage(QZ::CTklWin* window, UINT msg, WPARAM wParam, LPARAM lParam,
                                         LRESULT& result, DWORD mapId) {
    if (!m_hWin.isValid()) return false;
    switch (msg) {
        case WM_PRINTCLIENT:
            result = OnPrintClient(reinterpret_cast<HDC>(wParam));
            return true;
        // Sizing and destruction get their extra work here and still go on to the base, while
        // painting and the four button commands end in this method.
        case WM_SIZE:
            OnSize();
            break;
        case WM_DESTROY:
            // The pop-up holds callbacks of this module and outlives the header otherwise (its owner is the
            // top-level window).
            CCalendarMgr::GetInstance()->CloseCalendar(GetHWND());
            break;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                // Both arrow cases test the observer here because MoveDay uses it unchecked; the
                // refresh and calendar handlers test it themselves.
                case kPrevButtonId:
                    result = g_pTabUIObserver ? OnBtnPrevDay() : 0;
                    return true;
                case kNextButtonId:
                    result = g_pTabUIObserver ? OnBtnNextDay() : 0;
                    return true;
                case kRefreshButtonId:
                    result = OnBtnRefresh();
                    return true;
                case kCalendarButtonId:
                    result = OnBtnCalendar();
                    return true;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    return Base::ProcessWindowMessage(window, msg, wParam, lParam, result, mapId);
}

// Takes the model's selected day, steps it by one and hands the result to the observer. The shown
// text is not touched here; it changes when SetDate is called. The observer must not be null.
void CCalendarView::MoveDay(bool forward) {
    CMeetingMgr* model = CMeetingMgr::GetInstance();
    // An unset day becomes now first.
    SYSTEMTIME day{};
    model->GetSelectedDay(day);
    if (forward)
        CCalendarMgr::GetInstance()->GetNextDay(day);
    else
        CCalendarMgr::GetInstance()->GetPrevDay(day);
    g_pTabUIObserver->SetSelectedDay(day);
}

LRESULT CCalendarView::OnBtnPrevDay() {
    MoveDay(false);
    return 0;
}

LRESULT CCalendarView::OnBtnNextDay() {
    MoveDay(true);
    return 0;
}

LRESULT CCalendarView::OnBtnRefresh() {
    if (!g_pTabUIObserver) return 0;
    g_pTabUIObserver->RefreshMeeting();
    // Shown only when a refresh was asked for; the tab's refresh handler ends it.
    if (QZ::CTklWin* animation = m_animRefresh.get()) {
        animation->ShowWindow(SW_SHOW);
        animation->SendMessage(ACM_PLAY, kRefreshPlayCount, 0);
    }
    return 0;
}

LRESULT CCalendarView::OnBtnCalendar() {
    if (g_pTabUIObserver) g_pTabUIObserver->ShowCalendar();
    SetCalendarChecked(true);
    return 0;
}

void CCalendarView::SetCalendarChecked(bool checked) {
    if (QZ::CTklWin* button = m_btnCalendar.get()) button->SendMessage(BM_SETCHECK, checked ? 1 : 0, 0);
}

// Counterpart of OnBtnRefresh; each control is tested separately, so a layout without the
// animation still gets its button shown.
void CCalendarView::StopRefreshAnimation() {
    if (QZ::CTklWin* animation = m_animRefresh.get()) {
        animation->SendMessage(ACM_STOP, 0, 0);
        animation->ShowWindow(SW_HIDE);
    }
    if (QZ::CTklWin* button = m_btnRefresh.get()) button->ShowWindow(SW_SHOW);
}

void CCalendarView::ShowCalendar(const SYSTEMTIME& shownDay) {
    if (!m_hWin.isValid()) return;
    // The anchor is the middle of the button's lower edge: a button from 227 to 253 with its
    // bottom at 28 gives the point (240, 28).
    POINT anchor{(m_rcCalendarBtn.left + m_rcCalendarBtn.right) / 2, m_rcCalendarBtn.bottom};
    SYSTEMTIME initial = shownDay;
    // Neither callback captures this view; both look up the global observer when they run, so a
    // call that comes after the tab has cleared it does nothing.
    CCalendarMgr::GetInstance()->ShowCalendar(
        GetHWND(), &anchor, &initial, GetDpi(),
        [](SYSTEMTIME* picked) {
            if (g_pTabUIObserver && picked) g_pTabUIObserver->SetSelectedDay(*picked);
        },
        [] {
            if (g_pTabUIObserver) g_pTabUIObserver->OnCalendarClosed();
        });
}

// A month of 0 marks an unset day: the old text stays, and only the arrows are updated.
void CCalendarView::SetDate(const SYSTEMTIME& day) {
    if (day.wMonth != 0) {
        WCHAR text[260] = {};
        GetDateFormatW(LOCALE_USER_DEFAULT, DATE_LONGDATE, &day, nullptr, text, 260);
        ShowDate(text);
    }
    // An arrow is disabled on the last day it could reach: next on 31 December of m_nLastYear
    // (2099 by default), previous on 1 January of m_nFirstYear (1900).
    EnableControl(m_btnNext, !(day.wYear == m_nLastYear && day.wMonth == 12 && day.wDay == 31));
    EnableControl(m_btnPrev, !(day.wYear == m_nFirstYear && day.wMonth == 1 && day.wDay == 1));
}

// Empty text leaves the previous date in place. The tooltip gets the same text, so a date cut off
// with an ellipsis can still be read in full.
void CCalendarView::ShowDate(const std::u16string& text) {
    const bool exists = m_wndDateStatic.IsValid();
    PLUGIN_LOG(3, u"CCalendarView::ShowDate() strDate: " + text + u", m_wndDateStatic.IsWindow(): " +
                      (exists ? u"true" : u"false"));
    if (text.empty() || !exists) return;
    m_wndDateStatic.SetWindowTextW(text.c_str());
    m_wndDateStatic.GetTklWin()->SendMessage(TKLM_SETTOOLTIP, 0, reinterpret_cast<LPARAM>(text.c_str()));
    ::InvalidateRect(m_wndDateStatic.GetHWND(), nullptr, TRUE);
}

// The inherited painting runs first and the band is filled over it; in the opposite order it could
// cover the band. Its result is dropped and 0 returned.
LRESULT CCalendarView::OnPrintClient(HDC hdc) {
    LRESULT painted = 0;
    NextProcessWindowMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(hdc), 0, painted);
    RECT r{};
    GetClientRect(&r);
    const int w = m_nLineWidth;
    // ETO_OPAQUE with an empty string fills the rectangle with the background colour, which needs
    // no brush. The old colour is put back so that the caller's DC is unchanged.
    const auto fill = [hdc](const RECT& rc, COLORREF color) {
        const COLORREF old = SetBkColor(hdc, color);
        ExtTextOutW(hdc, 0, 0, ETO_OPAQUE, &rc, u"", 0, nullptr);
        SetBkColor(hdc, old);
    };
    fill(RECT{r.left, r.top + w, r.right, r.bottom - w}, m_clrBand);
    fill(RECT{r.left, r.top, r.right, r.top + w}, m_clrLine);
    fill(RECT{r.left, r.bottom - w, r.right, r.bottom}, m_clrLine);
    return 0;
}

// Fixed-size controls are placed from the left and right edges, and the date takes what remains
// between the arrows. Every size goes through the scaling helper, so the layout keeps its
// proportions at other DPIs.
void CCalendarView::OnSize() {
    RECT r{};
    if (!GetClientRect(&r)) return;
    const int dpi = GetDpi();
    const auto s = [dpi](int v) { return Scaled(v, dpi); };
    const int height = r.bottom - r.top;
    // Each kind of control is centred by its own height: in a header 30 high at 96 DPI, arrows
    // start at 6, buttons at 2 and the date at 7.
    const int arrowTop = r.top + (height - s(18)) / 2;
    const int buttonTop = r.top + (height - s(26)) / 2;
    const int dateTop = r.top + (height - s(16)) / 2;

    const int prevLeft = s(8);
    PlaceControl(m_btnPrev, prevLeft, arrowTop, s(18), s(18));
    // From here the positions run right to left, each built on the one before. With a right edge
    // of 300 at 96 DPI, refresh covers 259 to 285, calendar 227 to 253 and the next arrow 203 to
    // 221.
    const int refreshRight = r.right - s(15);
    const int refreshLeft = refreshRight - s(26);
    PlaceControl(m_btnRefresh, refreshLeft, buttonTop, s(26), s(26));
    PlaceControl(m_animRefresh, refreshLeft, buttonTop, s(26), s(26));
    const int calendarRight = refreshLeft - s(6);
    const int calendarLeft = calendarRight - s(26);
    PlaceControl(m_btnCalendar, calendarLeft, buttonTop, s(26), s(26));
    m_rcCalendarBtn = RECT{calendarLeft, buttonTop, calendarRight, buttonTop + s(26)};
    const int nextRight = calendarLeft - s(6);
    const int nextLeft = nextRight - s(18);
    PlaceControl(m_btnNext, nextLeft, arrowTop, s(18), s(18));
    // With the same numbers the date runs from 26 to 203, touching both arrows without overlapping
    // them.
    const int prevRight = prevLeft + s(18);
    if (m_wndDateStatic.IsValid())
        ::SetWindowPos(m_wndDateStatic.GetHWND(), nullptr, prevRight, dateTop, nextLeft - prevRight, s(16),
                       SWP_NOZORDER | SWP_NOACTIVATE);
}
