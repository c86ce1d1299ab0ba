/*
 * Shows either a panel with a picture, a text and sometimes a link, or text painted straight onto
 * the view. Painting drives both: on WM_PRINTCLIENT, DrawHints acts when m_strMessage is empty and
 * DrawMessage when it is not. The flags for a message, a wrong password and a missing calendar
 * work once: the paint that acts on one calls UpdateContent to fill, lay out and show the panel,
 * then clears it. With no flag set, the paint draws the hints, or the message below the spinner.
 */
#include "MsgView.h"

#include "I18NHelper.h"
#include "MeetingSubItemView.h"

extern HINSTANCE g_hInstance;

namespace {

constexpr int kContainerId = 50307;
constexpr int kPictureId = 50312;
constexpr int kTextId = 50322;
constexpr int kMeetingsLinkId = 50325;
constexpr int kCalendarLinkId = 50335;
constexpr int kSpinnerId = 20152;

constexpr int kPlainPicture = 50463;
constexpr int kErrorPicture = 50464;
constexpr UINT kWrongPasswordText = 209;
constexpr UINT kNoCalendarText = 211;
// Order matters: the first is painted in the text colour and the rest in the hint colour.
constexpr UINT kHintTexts[] = {40025, 40026, 40027};

constexpr int kTextColor = 27;
constexpr int kHintColor = 28;
constexpr int kBodyMargin = 68;
constexpr int kGap = 12;
constexpr int kLineGap = 14;
constexpr int kMessageMargin = 63;
constexpr int kMessageLine = 16;
constexpr int kSpinnerSize = 40;

// Reads the control's own style bit. IsWindowVisible would also report false while the container
// is hidden, and UpdateContent runs Layout before showing the container.
bool IsShown(const QZ::TklWinHandle& control) {
    HWND hwnd = control.GetHWND();
    return hwnd && (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

void Show(const QZ::TklWinHandle& control, bool show) {
    if (QZ::CTklWin* win = control.get()) win->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void Place(const QZ::TklWinHandle& control, const RECT& rc) {
    if (HWND hwnd = control.GetHWND()) SetWindowPosRect(hwnd, rc, SWP_NOACTIVATE);
}

}  // namespace

CMsgView::CMsgView() : m_clrText(GetColor(kTextColor)), m_clrHint(GetColor(kHintColor)) {
    for (UINT id : kHintTexts) m_vecHints.push_back(CI18NHelper::GetInstance()->GetString(g_hInstance, id));
    // No window exists yet to ask for its DPI, so the font starts at 96; Create replaces it when
    // the DPI differs.
    m_hFont = CreateSubItemFont(8, 96);
}

CMsgView::~CMsgView() {
    if (m_hFont) DeleteObject(m_hFont);
}

int CMsgView::Scale(int length) const {
    const int dpi = GetDpi();
    // MulDiv rounds to the nearest integer: at 144 DPI a length of 63 becomes 94.5 and so 95.
    return dpi == 96 ? length : MulDiv(length, dpi, 96);
}

BOOL CMsgView::Create(QZ::CTklWin* parent, int layoutItemId) {
    if (!Base::Create(parent, layoutItemId)) return FALSE;
    m_container = GetDlgItemHandle(GetTklWin(), kContainerId);
    m_picture = GetDlgItemHandle(GetTklWin(), kPictureId);
    m_text = GetDlgItemHandle(GetTklWin(), kTextId);
    m_linkMeetings = GetDlgItemHandle(GetTklWin(), kMeetingsLinkId);
    m_linkCalendar = GetDlgItemHandle(GetTklWin(), kCalendarLinkId);
    m_spinner = GetDlgItemHandle(GetTklWin(), kSpinnerId);
    m_rcSpinner = RECT{};
    if (GetDpi() != 96) {
        if (m_hFont) DeleteObject(m_hFont);
        m_hFont = CreateSubItemFont(8, GetDpi());
    }
    return TRUE;
}

bool CMsgView::ProcessWindowMessage(QZ::CTklWin* window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                    DWORD mapId) {
    if (!m_hWin.isValid()) return false;
    if (msg == WM_PRINTCLIENT) {
        result = OnPrintClient(reinterpret_cast<HDC>(wParam));
        return true;
    }
    return Base::ProcessWindowMessage(window, msg, wParam, lParam, result, mapId);
}

// The first flag set wins, in the order message, wrong password, no calendar. With none set the
// panel keeps its contents and just its visibility changes.
void CMsgView::UpdateContent(bool show) {
    if (!m_hWin.isValid() || !m_container.isValid()) return;
    int picture = 0;
    bool meetingsLink = false, calendarLink = false;
    std::u16string body;
    if (m_bShowMessage) {
        picture = kPlainPicture;
        body = m_strMessage;
    } else if (m_bWrongPassword) {
        picture = kErrorPicture;
        body = CI18NHelper::GetInstance()->GetString(g_hInstance, kWrongPasswordText);
        meetingsLink = true;
    } else if (m_bNoCalendar) {
        picture = kPlainPicture;
        body = CI18NHelper::GetInstance()->GetString(g_hInstance, kNoCalendarText);
        calendarLink = true;
    }
    if (picture != 0) {
        if (m_picture.isValid()) SetControlPicture(m_picture.get(), picture);
        SetBody(body);
        // The links are switched before Layout, which reads their visibility to size the picture
        // and choose the link to place.
        Show(m_linkMeetings, meetingsLink);
        Show(m_linkCalendar, calendarLink);
        // Forgetting the cached place makes the next PositionSpinner move the spinner again.
        m_rcSpinner = RECT{};
        Layout();
    }
    Show(m_container, show);
}

void CMsgView::SetBody(const std::u16string& body) {
    m_strBody = body;
    if (QZ::CTklWin* text = m_text.get()) {
        text->SetWindowTextW(m_strBody.c_str());
        text->SendMessage(TKLM_SETTOOLTIP, 0, reinterpret_cast<LPARAM>(m_strBody.c_str()));
    }
}

void CMsgView::ClearMessage() {
    m_strMessage.clear();
    if (HWND hwnd = GetHWND()) InvalidateRect(hwnd, nullptr, TRUE);
}

// Measures without wrapping, since the rectangle starts empty and word breaking is off. A missing
// control, text or DC gives an empty rectangle, which Layout takes as no body to place.
RECT CMsgView::MeasureControlText(const std::u16string& text) {
    RECT rc{};
    QZ::CTklWin* control = m_text.get();
    if (!control || text.empty()) return rc;
    HDC hdc = control->GetDC(TRUE);
    if (!hdc) return rc;
    DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &rc, DT_CALCRECT | DT_CENTER);
    control->ReleaseDC(hdc);
    return rc;
}

RECT CMsgView::CalcBodyRect(const RECT& rc, const RECT& picture, const RECT& measured) {
    const int margin = Scale(kBodyMargin);
    const int lineHeight = measured.bottom - measured.top;
    // Two lines are the limit, however long the text. In a view 300 wide at 96 DPI the margins
    // leave 164, so a text 200 wide and 13 high gets 2 lines, 26 in height.
    const int lines = (measured.right - measured.left) > rc.right - 2 * margin ? 2 : 1;
    RECT body{rc.left + margin, picture.bottom + Scale(kGap), rc.right - margin, 0};
    body.bottom = body.top + lineHeight * lines;
    return body;
}

void CMsgView::Layout() {
    RECT rc{};
    if (!GetClientRect(&rc)) return;
    // The container covers the view, so its children are placed in the view's coordinates.
    Place(m_container, rc);
    const bool meetingsLink = IsShown(m_linkMeetings);
    const bool calendarLink = IsShown(m_linkCalendar);
    const int width = rc.right - rc.left;
    const int height = rc.bottom - rc.top;
    const int pictureWidth = Scale(meetingsLink ? 140 : 100);
    const int pictureHeight = Scale(100);
    const int linkArea = Scale(meetingsLink || calendarLink ? 60 : 32);

    // The picture is centred in what the link area leaves free. A 300 by 400 view at 96 DPI with
    // the meetings link gives left (300 - 140) / 2 = 80 and top (400 - 60 - 100) / 2 = 120.
    RECT picture{rc.left + (width - pictureWidth) / 2, rc.top + (height - linkArea - pictureHeight) / 2, 0, 0};
    picture.right = picture.left + pictureWidth;
    picture.bottom = picture.top + pictureHeight;
    Place(m_picture, picture);

    int below = picture.bottom;
    const RECT measured = MeasureControlText(m_strBody);
    if (measured.bottom - measured.top > 0) {
        const RECT body = CalcBodyRect(rc, picture, measured);
        Place(m_text, body);
        if (QZ::CTklWin* text = m_text.get()) {
            text->SetWindowTextW(m_strBody.c_str());
            text->SendMessage(TKLM_SETTOOLTIP, 0, reinterpret_cast<LPARAM>(m_strBody.c_str()));
        }
        below = body.bottom;
    }

    const QZ::TklWinHandle* link = meetingsLink ? &m_linkMeetings : calendarLink ? &m_linkCalendar : nullptr;
    if (link) {
        const int linkWidth = Scale(100);
        RECT place{rc.left + (width - linkWidth) / 2, below + Scale(kGap), 0, 0};
        place.right = place.left + linkWidth;
        place.bottom = place.top + Scale(16);
        Place(*link, place);
    }
}

LRESULT CMsgView::OnPrintClient(HDC hdc) {
    LRESULT painted = 0;
    // The underlying painting comes first so that the text lands on top of it; its result is
    // dropped.
    NextProcessWindowMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(hdc), 0, painted);
    RECT rc{};
    GetClientRect(&rc);
    const int saved = SaveDC(hdc);
    SelectObject(hdc, m_hFont);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, m_clrText);
    DrawHints(hdc, rc);
    DrawMessage(hdc, rc);
    // This also takes m_hFont out of the DC; GDI does not delete a font that is still selected.
    RestoreDC(hdc, saved);
    return 0;
}

void CMsgView::DrawHints(HDC hdc, const RECT& rc) {
    if (!m_strMessage.empty() || m_vecHints.empty()) return;
    if (m_bWrongPassword) {
        UpdateContent(true);
        // Cleared after the call, because UpdateContent reads the flag to choose its content.
        m_bWrongPassword = false;
        return;
    }
    if (m_bNoCalendar) {
        UpdateContent(true);
        m_bNoCalendar = false;
        return;
    }
    const int gap = Scale(kLineGap);
    const int top = rc.top - Scale(60);
    const RECT box{rc.left + Scale(20), top - gap, rc.right - Scale(20), rc.bottom - gap};
    const UINT measure = DT_CALCRECT | DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL;
    std::vector<int> heights;
    int total = 0;
    for (const std::u16string& line : m_vecHints) {
        RECT r = box;
        DrawTextW(hdc, line.c_str(), static_cast<int>(line.size()), &r, measure);
        heights.push_back(r.bottom - r.top);
        total += r.bottom - r.top + gap;
    }
    // top is negative, -60 at 96 DPI, which lifts the block. In a view 400 high with three lines
    // of 16, total is 3 * (16 + 14) = 90 and y is -60 - 14 - 60 + (400 - 90 + 60) / 2 = 51, where
    // plain centring would give 155.
    int y = top - gap + top + (rc.bottom - total - top) / 2;
    for (size_t i = 0; i < m_vecHints.size(); ++i) {
        RECT r{box.left, y, box.right, y + heights[i]};
        SetTextColor(hdc, i == 0 ? m_clrText : m_clrHint);
        DrawTextW(hdc, m_vecHints[i].c_str(), static_cast<int>(m_vecHints[i].size()), &r,
                  DT_CENTER | DT_WORDBREAK | DT_NOCLIP | DT_NOPREFIX | DT_EDITCONTROL);
        y = r.bottom + gap;
    }
}

void CMsgView::PositionSpinner(const RECT& rc) {
    const int size = Scale(kSpinnerSize);
    RECT place{rc.left + (rc.right - rc.left - size) / 2,
               rc.top + (rc.bottom - rc.top + Scale(12) - Scale(64)) / 2, 0, 0};
    place.right = place.left + size;
    place.bottom = place.top + size;
    // This runs during painting, so the window is moved only when its place has changed. A 300 by
    // 400 view at 96 DPI gives left 130, top 174 and bottom 214.
    if (!EqualRect(&place, &m_rcSpinner)) {
        Place(m_spinner, place);
        m_rcSpinner = place;
    }
}

void CMsgView::DrawMessage(HDC hdc, const RECT& rc) {
    if (m_strMessage.empty()) return;
    if (m_bShowMessage) {
        UpdateContent(true);
        m_bShowMessage = false;
        return;
    }
    PositionSpinner(rc);
    // The text hangs from m_rcSpinner, so PositionSpinner has to run first: at 96 DPI a spinner
    // bottom of 214 puts the text at 222.
    RECT text{Scale(kMessageMargin), m_rcSpinner.bottom + Scale(8), rc.right - Scale(kMessageMargin), 0};
    text.bottom = text.top + Scale(kMessageLine);
    const int count = static_cast<int>(m_strMessage.size());
    SIZE extent{};
    GetTextExtentPoint32W(hdc, m_strMessage.c_str(), count, &extent);
    const int width = text.right - text.left;
    // A view too narrow for the margins leaves no width to wrap in: one line then.
    if (width > 0 && extent.cx >= width) {
        // The line count is estimated from the unwrapped width: with 174 available at 96 DPI, an
        // extent of 400 gives 400 / 174 + 1 = 3 lines and a height of 48. An extent of exactly 174
        // gets 2.
        text.bottom = text.top + Scale(kMessageLine) * (extent.cx / width + 1);
        DrawTextW(hdc, m_strMessage.c_str(), count, &text, DT_CENTER | DT_WORDBREAK);
    } else {
        DrawTextW(hdc, m_strMessage.c_str(), count, &text, DT_CENTER);
    }
}
