/*
 * Handles two messages of a push button itself: WM_PRINTCLIENT paints it through the inherited
 * Draw, and WM_MOUSEMOVE sets the hand cursor before going on to the base class like the rest.
 */
#include "ImageButton.h"

namespace {

// The library's button states that show the hand.
constexpr LRESULT kHoverState = 2;
constexpr LRESULT kHandState = 4;

}  // namespace

bool CImageButton::ProcessWindowMessage(QZ::CTklWin* window, UINT msg, WPARAM wParam, LPARAM lParam,
                                        LRESULT& result, DWORD mapId) {
    // Without a valid window the message is reported as unhandled, and the base class is not
    // asked.
    if (!m_hWin.isValid()) return false;
    if (msg == WM_PRINTCLIENT) {
        result = OnPrintClient(msg, wParam, lParam, mapId);
        return true;
    }
    if (msg == WM_MOUSEMOVE) {
        const LRESULT state = m_hWin->SendMessage(BM_GETSTATE);
        if (state == kHoverState || state == kHandState) SetCursor(LoadCursorW(nullptr, IDC_HAND));
    }
    return Base::ProcessWindowMessage(window, msg, wParam, lParam, result, mapId);
}

LRESULT CImageButton::OnPrintClient(UINT msg, WPARAM wParam, LPARAM lParam, DWORD mapId) {
    HDC hdc = reinterpret_cast<HDC>(wParam);
    RECT rc{};
    GetClientRect(&rc);
    int state = static_cast<int>(m_hWin->SendMessage(BM_GETSTATE));
    // Draw gets no state above 3: 4, which shows the hand, becomes 0, while 2 stays 2.
    if (state > 3) state = 0;
    if (!Draw(hdc, m_hWin->GetText(), rc, state, GetFont(), ::GetTextColor(hdc))) {
        // No pictures: the library paints the button itself.
        LRESULT chained = 0;
        NextProcessWindowMessage(msg, wParam, lParam, chained, mapId);
        return chained;
    }
    return 0;
}
