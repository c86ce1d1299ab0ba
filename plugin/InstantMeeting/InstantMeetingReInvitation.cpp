/*
 * Tells the user that a buddy declined and offers to send the invitation again. Messages enter
 * through ProcessWindowMessage; WM_INITDIALOG leads to OnInitDialog, which keeps a handle to the
 * text control and then has OnUIUpdate fill it. OnUIUpdate looks up the display name for
 * m_strBuddy, shortens it, puts it into the sentence and sizes the control to suit, so m_strBuddy
 * must be set before the window is created. Try Again, Cancel and WM_CLOSE each destroy the
 * window, and only Try Again calls the meeting service first.
 */
#include "InstantMeetingReInvitation.h"

#include "InstantMeetingDlgOpening.h"
#include "KelvoServiceProvider.h"
#include "MeetingServiceHolder.h"
#include "StringHelper.h"
#include "kelvoutils/StringUtils.h"
#include "tkl/TklApp.h"

extern HINSTANCE g_hInstance;

namespace {

constexpr int kHeaderId = 50281;
constexpr int kTextId = 50175;
constexpr int kCancelId = 50179;
constexpr int kTryAgainId = 50180;
constexpr UINT kDeclinedString = 60040;  // "%s has declined your invitation."
constexpr int kNameLimit = 200;

// Layout numbers are written for 96 dpi. MulDiv rounds to the nearest pixel, so 281 at 144 dpi
// becomes 422 (from 421.5).
int Scaled(int value, int dpi) { return dpi == 96 ? value : MulDiv(value, dpi, 96); }

std::u16string Format(const std::u16string& format, const std::u16string& name) {
    std::u16string out;
    // An empty format gives an empty text without calling FormatString.
    if (!format.empty())
        FormatString(out, format.c_str(), name.c_str());
    return out;
}

}  // namespace

bool CInstantMeetingReInvitationDlg::ProcessWindowMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam,
                                                          LRESULT& result, DWORD mapId) {
    // Only message map 0 is handled here; other maps, and messages not taken below, go on to the
    // base class.
    if (mapId == 0) {
        switch (msg) {
            case WM_INITDIALOG:
                result = OnInitDialog();
                return true;
            case WM_CLOSE:
                result = OnClose();
                return true;
            case WM_COMMAND:
                if (LOWORD(wParam) == kCancelId || LOWORD(wParam) == kTryAgainId) {
                    OnButton(LOWORD(wParam));
                    result = 0;
                    return true;
                }
                break;
            default:
                break;
        }
    }
    return CMeetingPluginDialog::ProcessWindowMessage(window, msg, wParam, lParam, result, mapId);
}

LRESULT CInstantMeetingReInvitationDlg::OnInitDialog() {
    InitInstantMeetingDlgFrame(m_hWnd);
    QZ::TklWinHandle text = GetDlgItemHandle(m_hWnd, kTextId);
    // Without a valid control the member stays unset, and OnUIUpdate checks it before each use, so
    // the dialog still opens.
    if (text.isValid())
        m_txtDeclined = text;
    // Has to follow the assignment above, since the update writes into m_txtDeclined.
    OnUIUpdate(m_strBuddy);
    INSTANT_DLG_LOG("Enter InstantMeeting ReInvitationDlg");
    return 0;
}

LRESULT CInstantMeetingReInvitationDlg::OnClose() {
    INSTANT_DLG_LOG("Leave InstantMeeting ReInvitationDlg");
    ::DestroyWindow(m_hWnd);
    return 0;
}

void CInstantMeetingReInvitationDlg::OnButton(int id) {
    if (id == kTryAgainId) {
        INSTANT_DLG_LOG("CInstantMeetingReInvitationDlg::OnButton TryAgain");
        // The invitation goes out before the window is destroyed, while m_strBuddy is certain to
        // be there. The service gets a temporary copy that lives until the call returns.
        CMeetingServiceHolder::GetInstance()->ReInviteToMeeting(std::string(m_strBuddy));
        ::DestroyWindow(m_hWnd);
    } else if (id == kCancelId) {
        INSTANT_DLG_LOG("CInstantMeetingReInvitationDlg::OnButton Cancel");
        ::DestroyWindow(m_hWnd);
    }
}

void CInstantMeetingReInvitationDlg::OnUIUpdate(const std::string&) {
    QZ::CTklWin* dialog = GetTklWin();
    // Stays all zero when the header band is missing; the text is then placed from the origin.
    RECT header{};
    if (dialog)
        if (QZ::CTklWin* band = dialog->GetDlgItem(kHeaderId))
            band->GetWindowRect(&header);

    m_strBuddyName = CKelvoServiceProvider::getInstance()->getDisplayNameByScreenName(m_strBuddy);
    INSTANT_DLG_LOG("CInstantMeetingReInvitationDlg::OnUIUpdate(), m_strBuddyName = " + m_strBuddyName);

    const std::u16string format = QZ::CTklApp::LoadStringW(g_hInstance, kDeclinedString);
    const int dpi = dialog ? static_cast<int>(dialog->GetDpi()) : 96;
    // The limit is for the name alone, not the whole sentence: 200 of the 281 pixels of the text
    // box at 96 dpi.
    const int limit = Scaled(kNameLimit, dpi);
    HFONT font = m_txtDeclined.isValid() ? m_txtDeclined->GetFont() : nullptr;
    const std::u16string displayName = kelvoutils::toWideString(m_strBuddyName);
    const std::u16string fitted = GetEllipsisName(font, displayName, limit);
    const std::u16string shown = Format(format, fitted);

    if (m_txtDeclined.isValid()) {
        const RECT place = GetDeclinedTextRect(font, shown, header, dpi);
        m_txtDeclined->MoveWindow(place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
        m_txtDeclined->SetWindowTextW(WStrCStrOrNull(shown));
        // The tooltip gets the uncut name, so a name shortened in the dialog can still be read in
        // full.
        const std::u16string tooltip = Format(format, displayName);
        m_txtDeclined->SendMessage(TKLM_SETTOOLTIP, 0, reinterpret_cast<LPARAM>(WStrCStrOrNull(tooltip)));
    }
}

// With the header at 0,0 and 96 dpi, a text 250 pixels wide gets left 49, top 16, right 330,
// bottom 36. A text of 281 pixels or more starts higher, at 9, and ends at 46, which leaves room
// for a second line. The width is the same in both cases.
RECT CInstantMeetingReInvitationDlg::GetDeclinedTextRect(HFONT font, const std::u16string& text, const RECT& header,
                                                         int dpi) {
    const int textWidth = Scaled(281, dpi);
    const int x = header.left + Scaled(49, dpi);
    if (GetTextWidth(font, text) < textWidth)
        return {x, header.top + Scaled(16, dpi), x + textWidth, header.top + Scaled(16, dpi) + Scaled(20, dpi)};
    return {x, header.top + Scaled(9, dpi), x + textWidth, header.top + Scaled(9, dpi) + Scaled(37, dpi)};
}

std::u16string CInstantMeetingReInvitationDlg::GetEllipsisName(HFONT font, const std::u16string& name, int limit) {
    if (!font || name.empty())
        return name;
    // With a limit of 200 and characters 25 pixels wide, the eighth prefix measures 200 and stops
    // the loop; five characters and the dots remain. A name that never reaches the limit comes
    // back unchanged, as does one whose width cannot be measured and reads as 0.
    for (size_t k = 1; k <= name.size(); ++k) {
        std::u16string prefix = name.substr(0, k);
        if (GetTextWidth(font, prefix) >= limit) {
            // Fewer than three characters leave nothing to keep before the dots.
            if (k < 3)
                return u"...";
            return prefix.replace(k - 3, 3, u"...");
        }
    }
    return name;
}

int CInstantMeetingReInvitationDlg::GetTextWidth(HFONT font, const std::u16string& text) {
    HDC dc = ::GetWindowDC(nullptr);
    if (!dc)
        return 0;
    // The old font must be selected back before the screen DC is released. A null font leaves the
    // DC's own font in place for the measurement.
    HGDIOBJ previous = ::SelectObject(dc, font);
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, previous);
    ::ReleaseDC(nullptr, dc);
    return size.cx;
}
