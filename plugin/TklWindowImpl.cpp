/*
 * Small helpers that the dialogs and views call on library windows and raw handles. Those taking a
 * library window first ask IsAlive and do nothing, or return an empty result, when it is gone.
 */
#include "TklWindowImpl.h"

#include "SecureString.h"

// A point is 1/72 inch, and MulDiv rounds to the nearest pixel: 11 points at 96 DPI is 14.67, so
// 15.
int ScaleByDpi(int points, int dpi) { return MulDiv(points, dpi, 72); }

HWND GetWindowHandleIfValid(const QZ::TklWinHandle& window) { return window.isValid() ? window.GetHWND() : nullptr; }

BOOL SetWindowPosRect(HWND hwnd, const RECT& rect, UINT flags) {
    // SWP_NOZORDER makes the null insert-after handle ignored, so the window keeps its place in
    // the Z order.
    return ::SetWindowPos(hwnd, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                          flags | SWP_NOZORDER);
}

void SetControlPicture(QZ::CTklWin* control, int pictureId) {
    if (!QZ::CTklWin::IsAlive(control)) return;
    control->SendMessage(TKLM_SETPICTURE, static_cast<WPARAM>(pictureId),
                         reinterpret_cast<LPARAM>(control->GetModule()));
}

QZ::TklWinHandle GetDlgItemHandle(QZ::CTklWin* dialog, int ctrlId) {
    if (!QZ::CTklWin::IsAlive(dialog)) return {};
    return QZ::TklWinHandle(dialog->GetDlgItem(ctrlId));
}

QZ::TklWinHandle GetDlgItemHandle(HWND dialog, int ctrlId) { return GetDlgItemHandle(QZ::CTklWin::FromHWND(dialog), ctrlId); }

rqf::SecureString GetSecureWindowText(QZ::CTklWin* control) {
    rqf::SecureString text;
    if (QZ::CTklWin::IsAlive(control)) control->SendMessage(TKLM_GETSECURETEXT, 0, reinterpret_cast<LPARAM>(&text));
    return text;
}
