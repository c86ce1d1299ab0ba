/*
 * Draws the header's date itself when asked through WM_PRINTCLIENT and leaves other messages to
 * the base. The owner supplies colour and font beforehand; without a font, the one already in the
 * DC is used.
 */
#include "DateStatic.h"

#include <string>

CDateStatic::~CDateStatic() {
    if (m_hFont) DeleteObject(m_hFont);
}

void CDateStatic::SetFont(HFONT font) {
    // Setting the same handle again must not delete it, since it would then be stored as a dead
    // font.
    if (m_hFont && m_hFont != font) DeleteObject(m_hFont);
    m_hFont = font;
}

bool CDateStatic::ProcessWindowMessage(QZ::CTklWin* window, UINT msg, WPARAM wParam, LPARAM lParam,
                                       LRESULT& result, DWORD mapId) {
    if (!m_hWin.isValid()) return false;
    if (msg == WM_PRINTCLIENT) {
        result = OnPrintClient(wParam);
        return true;
    }
    return Base::ProcessWindowMessage(window, msg, wParam, lParam, result, mapId);
}

LRESULT CDateStatic::OnPrintClient(WPARAM wParam) {
    HDC hdc = reinterpret_cast<HDC>(wParam);
    RECT client{};
    GetClientRect(&client);
    const std::u16string text = m_hWin->GetText();

    const int oldMode = SetBkMode(hdc, TRANSPARENT);
    const COLORREF oldColor = ::SetTextColor(hdc, m_clrText);
    HGDIOBJ oldFont = m_hFont ? SelectObject(hdc, m_hFont) : nullptr;

    // The text is measured after the font is selected, as the size depends on it. In a client area
    // of 200 by 16, a text of 120 by 14 starts at (40, 1).
    RECT size{};
    DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &size, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    const int width = size.right - size.left;
    const int height = size.bottom - size.top;
    RECT rc;
    rc.left = client.left + (client.right - client.left - width) / 2;
    rc.top = client.top + (client.bottom - client.top - height) / 2;
    rc.right = rc.left + width;
    rc.bottom = rc.top + height;
    // A text wider than the control keeps to it, so the ellipsis shows where it is cut.
    if (width > client.right - client.left) {
        rc.left = client.left;
        rc.right = client.right;
    }
    DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &rc, DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER);

    // The old font goes back before returning, because a font still selected into a DC must not be
    // deleted, as SetFont may do later.
    if (oldFont) SelectObject(hdc, oldFont);
    ::SetTextColor(hdc, oldColor);
    SetBkMode(hdc, oldMode);
    return 0;
}
