/*
 * Turns one dialog item into the Meet Now button and a click on it into an instant meeting. Create
 * attaches the button and dresses it, OnSize stretches it across the bar, and ProcessWindowMessage
 * routes clicks to the observer, which the owner has to set. The account state is read in Create
 * and in UpdateMeetNowButton only, so the owner calls the latter after a change.
 */
#include "ActionView.h"

#include <algorithm>

#include "MeetingMgr.h"
#include "MeetingTelemetryManager.h"
#include "tkl/TklApp.h"

namespace {

constexpr int kMeetNowButtonId = 20079;
constexpr int kLeftPicId = 50447, kMiddlePicId = 50448, kRightPicId = 50449;
constexpr int kMargin = 12;
constexpr int kButtonHeight = 32;
constexpr int kButtonTextColor = 31;

HFONT CreateButtonFont(int dpi) {
    LOGFONTW lf{};
    // A negative height asks for character height, not cell height.
    lf.lfHeight = -ScaleByDpi(10, dpi);
    lf.lfWeight = FW_LIGHT;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = DRAFT_QUALITY;
    const char16_t face[] = u"Segoe UI";
    // std::end takes the terminating zero along: 9 of the 32 places in lfFaceName.
    std::copy(std::begin(face), std::end(face), lf.lfFaceName);
    return CreateFontIndirectW(&lf);
}

bool AccountUsable() { return CMeetingMgr::GetInstance()->GetMeetingAccountState() == 1; }

}  // namespace

CActionView::~CActionView() { DeleteButtonFont(); }

void CActionView::DeleteButtonFont() {
    // The button only borrows the font, so it lets go before the handle is deleted. Nulling the
    // handle makes repeated calls harmless.
    m_btnMeetNow.m_hFontOverride = nullptr;
    if (m_hButtonFont) DeleteObject(m_hButtonFont);
    m_hButtonFont = nullptr;
}

BOOL CActionView::Create(QZ::CTklWin* parent, int layoutItemId) {
    if (!Base::Create(parent, layoutItemId)) return FALSE;
    QZ::CTklWin* button = GetDlgItem(kMeetNowButtonId);
    // A layout without the button still counts as created; the later methods test IsValid for this
    // case.
    if (!button) return TRUE;
    m_btnMeetNow.Attach(button);
    m_btnMeetNow.SubclassWindow(&m_btnMeetNow);
    m_btnMeetNow.SetPictures(QZ::CTklApp::GetPic(kLeftPicId), QZ::CTklApp::GetPic(kMiddlePicId),
                             QZ::CTklApp::GetPic(kRightPicId));
    // Frees the font of an earlier Create before its handle is overwritten.
    DeleteButtonFont();
    m_btnMeetNow.m_nDpi = GetDpi();
    m_hButtonFont = CreateButtonFont(m_btnMeetNow.m_nDpi);
    m_btnMeetNow.m_hFontOverride = m_hButtonFont;
    m_btnMeetNow.m_clrOverride = GetColor(kButtonTextColor);
    m_btnMeetNow.EnableWindow(AccountUsable());
    return TRUE;
}

void CActionView::UpdateMeetNowButton() {
    if (m_btnMeetNow.IsValid()) m_btnMeetNow.EnableWindow(AccountUsable());
}

// Needs a non-null observer; the WM_COMMAND branch checks that.
LRESULT CActionView::OnBtnMeetNow() {
    // Keeps a type an earlier start already set.
    CMeetingTelemetryManager::GetInstance()->SetMeetingTypeInstant();
    m_pUIObserver->StartInstantMeeting();
    return 0;
}

void CActionView::OnSize() {
    if (!m_btnMeetNow.IsValid()) return;
    RECT bar{};
    if (!GetWindowRect(&bar)) return;
    // The button is the bar's child: its place is taken from the bar's own origin, wherever the bar sits.
    const int dpi = GetDpi();
    // At 144 dpi the margin is 12 * 144 / 96 = 18, so a bar 400 wide gets a button 364 wide and 48
    // high.
    const int margin = MulDiv(kMargin, dpi, 96);
    const int width = bar.right - bar.left;
    ::SetWindowPos(m_btnMeetNow.GetHWND(), nullptr, margin, margin, (width - margin) - margin,
                   MulDiv(kButtonHeight, dpi, 96), SWP_NOZORDER | SWP_NOACTIVATE);
}

bool CActionView::ProcessWindowMessage(QZ::CTklWin* window, UINT msg, WPARAM wParam, LPARAM lParam,
                                       LRESULT& result, DWORD mapId) {
    if (!m_hWin.isValid()) return false;
    switch (msg) {
        case WM_PRINTCLIENT: {
            LRESULT painted = 0;
            // The next handler paints, but its result is discarded and 0 is returned.
            NextProcessWindowMessage(msg, wParam, lParam, painted, mapId);
            result = 0;
            return true;
        }
        case WM_SIZE:
            OnSize();
            break;
        case WM_COMMAND:
            if (LOWORD(wParam) != kMeetNowButtonId) break;
            // Clicks before the tab gives the bar its observer go nowhere.
            if (m_pUIObserver) OnBtnMeetNow();
            result = 0;
            return true;
        case WM_DESTROY:
            DeleteButtonFont();
            break;
        default:
            break;
    }
    return Base::ProcessWindowMessage(window, msg, wParam, lParam, result, mapId);
}
