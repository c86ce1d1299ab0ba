/*
 * Handles the wait dialog's setup and closing itself and leaves other messages to the base class.
 * Closing destroys just the window, so the object outlives it and HasWindow tells the two states
 * apart.
 */
#include "InstantMeetingAnimateDlg.h"

#include "InstantMeetingDlgOpening.h"

CInstantMeetingAnimateDlg::CInstantMeetingAnimateDlg() = default;

// Runs while the object is still whole, so the messages sent during destruction still reach this
// class's ProcessWindowMessage.
CInstantMeetingAnimateDlg::~CInstantMeetingAnimateDlg() { DestroyDialogWindow(); }

void CInstantMeetingAnimateDlg::DestroyDialogWindow() {
    if (HasWindow())
        ::DestroyWindow(m_hWnd);
}

bool CInstantMeetingAnimateDlg::ProcessWindowMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam,
                                                     LRESULT& result, DWORD mapId) {
    if (mapId == 0) {
        switch (msg) {
            case WM_INITDIALOG:
                result = OnInitDialog();
                return true;
            case WM_CLOSE:
                ::DestroyWindow(m_hWnd);
                result = 0;
                return true;
            default:
                break;
        }
    }
    return CTklDialogImpl::ProcessWindowMessage(window, msg, wParam, lParam, result, mapId);
}

LRESULT CInstantMeetingAnimateDlg::OnInitDialog() {
    InitInstantMeetingDlgFrame(m_hWnd);
    // The wait cannot be moved, sized or closed from the menu: every item goes, from the last one up.
    if (HMENU menu = ::GetSystemMenu(m_hWnd, FALSE)) {
        // Counting down keeps the remaining positions valid: with item 0 removed first, item 1
        // would move to 0 and a rising count would skip it.
        for (int position = ::GetMenuItemCount(menu) - 1; position >= 0; --position)
            ::RemoveMenu(menu, static_cast<UINT>(position), MF_BYPOSITION);
    }
    return 0;
}
