/*
 * Runs the windows that accompany a desktop share, from the question before it to its errors. Each
 * ProcessWindowMessage handles a few messages when the map id is 0 and hands the rest to its base
 * class; WM_INITDIALOG frames the window and, where controls are used later, looks up their
 * handles. The buttons act on the sharing controller or the meeting service holder. Where an
 * answer gives the share up, NotifyAllOff has the Share buttons worked out again.
 */
#include "DSDialogs.h"

#include <windows.h>

#include "DesktopSharingController.h"
#include "EllipsisText.h"
#include "KelvoServiceProvider.h"
#include "MeetingServiceHolder.h"
#include "PluginDialogFrame.h"
#include "StringHelper.h"
#include "kelvoutils/StringUtils.h"

namespace {

IPluginRuntime* Runtime() { return CDesktopSharingController::GetInstance()->m_pRuntime; }

// False is not an order to enable: the controller's Notify takes it as "not forced off" and works
// each button out again from its conversation and peer.
void NotifyAllOff() { CMeetingPluginUINoticMgr::GetInstance()->NotifyAll(false); }

// The width of the text in the control's font.
int MeasureIn(QZ::CTklWin* control, const std::u16string& text) {
    if (!control)
        return 0;
    HDC dc = control->GetDC(TRUE);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    control->ReleaseDC(dc);
    return size.cx;
}

// MulDiv rounds to the nearest whole pixel: 49 at 120 dpi gives 61.25 and so 61, and 9 at 144 dpi
// gives 13.5 and so 14.
int Scaled(int value, int dpi) { return dpi == 96 ? value : MulDiv(value, dpi, 96); }

}  // namespace

// ---- reminder ----

bool CDSReminderDlg::ProcessWindowMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                          DWORD mapId) {
    if (mapId == 0) {
        switch (msg) {
            case WM_INITDIALOG:
                result = OnInitDialog();
                return true;
            case WM_CLOSE:
                result = OnClose();
                return true;
            case WM_COMMAND:
                switch (LOWORD(wParam)) {
                    case ds_ids::kReminderCheck:
                        result = 0;
                        return true;
                    case ds_ids::kReminderContinue:
                    case ds_ids::kReminderCancel:
                        result = OnButton(LOWORD(wParam));
                        return true;
                }
                break;
        }
    }
    return CTklDialogImpl::ProcessWindowMessage(window, msg, wParam, lParam, result, mapId);
}

LRESULT CDSReminderDlg::OnInitDialog() {
    InitPluginDialogFrame(m_hWnd, Runtime());
    // The object outlives its windows, so the handle of an earlier window is dropped before the
    // lookup; if that fails, the handle stays empty and the box counts as unchecked.
    m_hCheckBox.reset();
    QZ::TklWinHandle check = GetDlgItemHandle(m_hWnd, ds_ids::kReminderCheck);
    if (check.isValid())
        m_hCheckBox = check;
    if (m_hCheckBox.isValid())
        m_hCheckBox->SendMessage(BM_SETCHECK, BST_UNCHECKED, 0);
    return 0;
}

LRESULT CDSReminderDlg::OnClose() {
    // The window must go first: while it exists the controller answers every button with off, so a
    // notification sent earlier would leave them disabled.
    DestroyWindow();
    NotifyAllOff();
    return 0;
}

LRESULT CDSReminderDlg::OnButton(int id) {
    if (id == ds_ids::kReminderContinue) {
        // 1 is BST_CHECKED. An unchecked or missing box writes DSReminderEnable, so the setting is
        // written on each Continue; Cancel saves nothing.
        const LRESULT checked = m_hCheckBox.isValid() ? m_hCheckBox->SendMessage(BM_GETCHECK, 0, 0) : 0;
        CKelvoServiceProvider::GetInstance()->setUserSetting(DSReminderKey,
                                                             checked == 1 ? DSReminderDisable : DSReminderEnable);
        // StartShareWith takes a reference, so it gets a local copy that does not depend on the
        // dialog once its window is gone.
        const std::string peer = m_strPeer;
        DestroyWindow();
        CDesktopSharingController::GetInstance()->StartShareWith(peer);
        return 0;
    }
    DestroyWindow();
    NotifyAllOff();
    return 0;
}

// ---- starting ----

bool CDSStartingDlg::ProcessWindowMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                          DWORD mapId) {
    if (mapId == 0) {
        switch (msg) {
            case WM_INITDIALOG:
                result = OnInitDialog();
                return true;
            case WM_CLOSE:
                result = OnClose();
                return true;
        }
    }
    return CTklDialogImpl::ProcessWindowMessage(window, msg, wParam, lParam, result, mapId);
}

LRESULT CDSStartingDlg::OnInitDialog() {
    InitPluginDialogFrame(m_hWnd, Runtime());
    // The share is cancelled by closing the dialog only: its system menu offers nothing. Removing from the last
    // position down takes every item, since the ones before do not move.
    if (HMENU menu = ::GetSystemMenu(m_hWnd, FALSE)) {
        // GetSystemMenu with FALSE gives this window's own copy of the menu, so other windows keep
        // theirs. A failed count of -1 starts at position -2 and the loop does not run.
        for (int position = ::GetMenuItemCount(menu) - 1; position >= 0; --position)
            ::RemoveMenu(menu, static_cast<UINT>(position), MF_BYPOSITION);
    }
    return 0;
}

// The share is cancelled before the notification, because the controller then asks the same holder
// whether sharing is possible. Destroying the window directly, as DestroyDialogWindows does, skips
// this handler and cancels nothing.
LRESULT CDSStartingDlg::OnClose() {
    CMeetingServiceHolder* holder = CMeetingServiceHolder::GetInstance();
    holder->GetMeetingService();
    holder->CancelDesktopShare();
    NotifyAllOff();
    DestroyWindow();
    return 0;
}

// ---- re-invitation ----

bool CDSReInvitationDlg::ProcessWindowMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                              DWORD mapId) {
    if (mapId == 0) {
        switch (msg) {
            case WM_INITDIALOG:
                result = OnInitDialog();
                return true;
            case WM_CLOSE:
                DestroyWindow();
                result = 0;
                return true;
            case WM_COMMAND:
                if (LOWORD(wParam) == ds_ids::kReInvitationTryAgain || LOWORD(wParam) == ds_ids::kReInvitationCancel) {
                    result = OnButton(LOWORD(wParam));
                    return true;
                }
                break;
        }
    }
    return CTklDialogImpl::ProcessWindowMessage(window, msg, wParam, lParam, result, mapId);
}

LRESULT CDSReInvitationDlg::OnInitDialog() {
    InitPluginDialogFrame(m_hWnd, Runtime());
    m_hText.reset();
    QZ::TklWinHandle text = GetDlgItemHandle(m_hWnd, ds_ids::kReInvitationText);
    if (text.isValid())
        m_hText = text;
    return 0;
}

// Trying again keeps the share, so the buttons are left alone; the other button stops the share
// first and then notifies, so that they are worked out from the state after the stop.
LRESULT CDSReInvitationDlg::OnButton(int id) {
    CMeetingServiceHolder* holder = CMeetingServiceHolder::GetInstance();
    if (id == ds_ids::kReInvitationTryAgain) {
        holder->GetMeetingService();
        holder->ReInviteToDesktopShare();
        DestroyWindow();
        return 0;
    }
    holder->StopDesktopShare();
    NotifyAllOff();
    DestroyWindow();
    return 0;
}

// The name may take 200 pixels at 96 dpi, thus 300 at 144 dpi; without the text control 96 dpi is
// assumed.
int CDSReInvitationDlg::Limit() { return Scaled(200, m_hText.isValid() ? static_cast<int>(m_hText->GetDpi()) : 96); }

int CDSReInvitationDlg::TextWidth(const std::u16string& text) { return MeasureIn(m_hText.get(), text); }

// Needs the window's text control, which OnInitDialog finds. Only the name is cut, not the rest of
// the sentence, and it is measured by itself: at 96 dpi a name 200 pixels wide stays whole and one
// of 201 is cut.
void CDSReInvitationDlg::FitDeclinedText(const std::string& buddy) {
    const std::u16string name =
        kelvoutils::toWideString(CKelvoServiceProvider::GetInstance()->getDisplayNameByScreenName(buddy));
    const std::u16string format = QZ::CTklApp::LoadStringW(g_hInstance, ds_ids::kDeclinedString);
    std::u16string fullText;
    if (!format.empty())
        FormatString(fullText, format.c_str(), name.c_str());

    std::u16string shown = fullText;
    if (Limit() < TextWidth(name)) {
        RECT rect{};
        if (m_hText.isValid())
            m_hText->GetWindowRect(&rect);
        shown = GetEllipsisText(format, rect.right - rect.left, name);
    }
    if (m_hText.isValid()) {
        m_hText->SetWindowTextW(shown.empty() ? nullptr : shown.c_str());
        // The tooltip gets the uncut sentence, so a shortened name can still be read in full.
        m_hText->SendMessage(TKLM_SETTOOLTIP, 0,
                             fullText.empty() ? 0 : reinterpret_cast<LPARAM>(fullText.c_str()));
    }
    AdjustTextLayout(shown);
}

std::u16string CDSReInvitationDlg::GetEllipsisText(const std::u16string& format, int controlWidth,
                                                   const std::u16string& name) {
    // The width serves only this test; the cut itself goes by Limit().
    if (controlWidth == 0)
        return std::u16string();
    const std::u16string fitted =
        FitNameWithEllipsis(name, Limit(), [this](const std::u16string& text) { return TextWidth(text); });
    std::u16string text;
    if (!format.empty())
        FormatString(text, format.c_str(), fitted.c_str());
    return text;
}

void CDSReInvitationDlg::AdjustTextLayout(const std::u16string& shownText) {
    if (!m_hText.isValid())
        return;
    const int dpi = m_hText->GetDpi();
    // An earlier call may have shrunk the control to one line, so the full band is restored before
    // it is measured.
    m_hText->MoveWindow(Scaled(49, dpi), Scaled(9, dpi), Scaled(281, dpi), Scaled(37, dpi), TRUE);
    RECT rect{};
    m_hText->GetWindowRect(&rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // A text as wide as the band counts as two lines. At 96 dpi the band is 281 by 37, so a
    // 250-pixel sentence moves down 37 / 4 = 9 and gets the height 37 / 2 = 18.
    if (width > TextWidth(shownText))
        m_hText->MoveWindow(rect.left, rect.top + height / 4, width, height / 2, TRUE);
}

// ---- leave ----

bool CDSLeaveDlg::ProcessWindowMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                       DWORD mapId) {
    if (mapId == 0) {
        switch (msg) {
            case WM_INITDIALOG:
                result = OnInitDialog();
                return true;
            case WM_CLOSE:
                DestroyWindow();
                result = 0;
                return true;
            case WM_COMMAND:
                if (LOWORD(wParam) == ds_ids::kLeaveContinue || LOWORD(wParam) == ds_ids::kLeaveCancel) {
                    result = OnButton(LOWORD(wParam));
                    return true;
                }
                break;
        }
    }
    return CTklDialogImpl::ProcessWindowMessage(window, msg, wParam, lParam, result, mapId);
}

LRESULT CDSLeaveDlg::OnInitDialog() {
    InitPluginDialogFrame(m_hWnd, Runtime());
    return 0;
}

// The window goes first for both answers; only Continue stops the share, and Cancel leaves it
// running with no notification.
LRESULT CDSLeaveDlg::OnButton(int id) {
    DestroyWindow();
    if (id == ds_ids::kLeaveContinue) {
        CMeetingServiceHolder::GetInstance()->StopDesktopShare();
        NotifyAllOff();
    }
    return 0;
}

// ---- warning ----

bool CDSWarningDlg::ProcessWindowMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                         DWORD mapId) {
    if (mapId == 0) {
        switch (msg) {
            case WM_INITDIALOG:
                result = OnInitDialog();
                return true;
            case WM_CLOSE:
                DestroyWindow();
                result = 0;
                return true;
            case WM_COMMAND:
                if (LOWORD(wParam) == ds_ids::kWarningOk) {
                    DestroyWindow();
                    result = 0;
                    return true;
                }
                break;
        }
    }
    return CMeetingPluginDialog::ProcessWindowMessage(window, msg, wParam, lParam, result, mapId);
}

LRESULT CDSWarningDlg::OnInitDialog() {
    InitPluginDialogFrame(m_hWnd, Runtime());
    m_hPicture.reset();
    m_hText.reset();
    QZ::TklWinHandle picture = GetDlgItemHandle(m_hWnd, ds_ids::kWarningPicture);
    if (picture.isValid())
        m_hPicture = picture;
    QZ::TklWinHandle text = GetDlgItemHandle(m_hWnd, ds_ids::kWarningText);
    if (text.isValid())
        m_hText = text;
    // A code set before the window existed could only load the message; this call puts it into the
    // controls just found.
    OnUIUpdate(std::string());
    return 0;
}

// May be called before or after the window is made: without controls the code and its message are
// only stored.
void CDSWarningDlg::SetErrorCode(int32_t code) {
    m_nErrorCode = code;
    OnUIUpdate(std::string());
}

// Several codes share a text, such as 102 and 104 with 60014. Codes not listed, among them 0 and
// 111, fall back to 60005.
int CDSWarningDlg::MessageId(int32_t code) {
    switch (code) {
        case 10: return 60010;
        case 100: return 60008;
        case 101: return 60009;
        case 102:
        case 104: return 60014;
        case 103: return 60003;
        case 105:
        case 108: return 60019;
        case 106: return 60007;
        case 107: return 60006;
        case 109:
        case 110: return 60013;
        case 112: return 60015;
        default: return 60005;
    }
}

int CDSWarningDlg::PictureId(int32_t code) {
    return code == 10 || code == 103 ? ds_ids::kWarningPictogram : ds_ids::kErrorPictogram;
}

void CDSWarningDlg::OnUIUpdate(const std::string&) {
    m_strMessage = QZ::CTklApp::LoadStringW(g_hInstance, static_cast<UINT>(MessageId(m_nErrorCode)));
    if (m_hText.isValid())
        m_hText->SetWindowTextW(m_strMessage.empty() ? nullptr : m_strMessage.c_str());
    if (m_hPicture.isValid())
        m_hPicture->SendMessage(TKLM_SETPICTURE, static_cast<WPARAM>(PictureId(m_nErrorCode)),
                                reinterpret_cast<LPARAM>(m_hPicture->GetModule()));
}
