// Window wrapper and message maps of the window-class library.
#pragma once

#include "atlbase.h"

namespace ATL {

// A thin wrapper over a window handle; it owns nothing.
class CWindow {
public:
    // Public and may be null or stale: the wrapper has no destructor and is not told when the
    // window goes away.
    HWND m_hWnd = nullptr;

    CWindow(HWND hwnd = nullptr) : m_hWnd(hwnd) {}  // NOLINT: implicit, callers pass an HWND where a CWindow is expected
    CWindow& operator=(HWND hwnd) {
        m_hWnd = hwnd;
        return *this;
    }
    operator HWND() const { return m_hWnd; }

    void Attach(HWND hwnd) { m_hWnd = hwnd; }
    HWND Detach() {
        HWND h = m_hWnd;
        m_hWnd = nullptr;
        return h;
    }

    BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
    // The handle is cleared only on success. A refused call, such as one from a thread that did
    // not create the window, keeps m_hWnd usable.
    BOOL DestroyWindow() {
        if (!::DestroyWindow(m_hWnd)) return FALSE;
        m_hWnd = nullptr;
        return TRUE;
    }
    BOOL GetWindowRect(LPRECT rect) const { return ::GetWindowRect(m_hWnd, rect); }
    BOOL GetClientRect(LPRECT rect) const { return ::GetClientRect(m_hWnd, rect); }
    BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) {
        return ::MoveWindow(m_hWnd, x, y, width, height, repaint);
    }
    // The API wants a size, not edges: {10, 20, 110, 70} becomes position 10, 20 with width 100
    // and height 50. rect must not be null.
    BOOL MoveWindow(LPCRECT rect, BOOL repaint = TRUE) {
        return ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
    }
    BOOL SetWindowPos(HWND after, int x, int y, int cx, int cy, UINT flags) {
        return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
    }
    // Returns whether the window was visible before, not whether the call succeeded.
    BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL UpdateWindow() { return ::UpdateWindow(m_hWnd); }
    BOOL Invalidate(BOOL erase = TRUE) { return ::InvalidateRect(m_hWnd, nullptr, erase); }
    BOOL InvalidateRect(LPCRECT rect, BOOL erase = TRUE) { return ::InvalidateRect(m_hWnd, rect, erase); }
    BOOL SetWindowTextW(LPCWSTR text) { return ::SetWindowTextW(m_hWnd, text); }
    int GetWindowTextW(LPWSTR text, int max) const { return ::GetWindowTextW(m_hWnd, text, max); }
    int GetWindowTextLengthW() const { return ::GetWindowTextLengthW(m_hWnd); }
    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    HWND GetParent() const { return ::GetParent(m_hWnd); }
    HWND GetWindow(UINT command) const { return ::GetWindow(m_hWnd, command); }
    HWND SetFocus() { return ::SetFocus(m_hWnd); }
    HWND SetActiveWindow() { return ::SetActiveWindow(m_hWnd); }
    BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
    BOOL BringWindowToTop() { return ::BringWindowToTop(m_hWnd); }
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessageW(m_hWnd, msg, wParam, lParam);
    }
    // Returns once the message is queued; anything lParam points to must stay alive until it is
    // handled.
    BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::PostMessageW(m_hWnd, msg, wParam, lParam);
    }
    // Returns the icon previously set for that size, or null. Neither icon is destroyed here, so
    // both stay with their owners.
    HICON SetIcon(HICON icon, BOOL big = TRUE) {
        return reinterpret_cast<HICON>(::SendMessageW(m_hWnd, WM_SETICON, big ? ICON_BIG : ICON_SMALL,
                                                      reinterpret_cast<LPARAM>(icon)));
    }
    LONG_PTR GetWindowLongPtr(int index) const { return ::GetWindowLongPtrW(m_hWnd, index); }
    LONG_PTR SetWindowLongPtr(int index, LONG_PTR value) { return ::SetWindowLongPtrW(m_hWnd, index, value); }
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)); }
    // TRUE means the style bits differed and were written; a request that alters nothing gives
    // FALSE, so FALSE is not an error by itself.
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0) { return Modify(GWL_STYLE, remove, add, flags); }
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0) { return Modify(GWL_EXSTYLE, remove, add, flags); }
    BOOL ScreenToClient(LPPOINT pt) const { return ::ScreenToClient(m_hWnd, pt); }
    BOOL ClientToScreen(LPPOINT pt) const { return ::ClientToScreen(m_hWnd, pt); }
    // With no callback, each tick arrives as WM_TIMER carrying id in wParam. Reusing an id
    // replaces the running timer.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse) { return ::SetTimer(m_hWnd, id, elapse, nullptr); }
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
    HDC GetDC() { return ::GetDC(m_hWnd); }
    int ReleaseDC(HDC hdc) { return ::ReleaseDC(m_hWnd, hdc); }

    // Centres a top-level window over its owner when the owner is visible and not minimised, else in the work
    // area of the nearest monitor, and keeps it inside that work area. A child is centred in its parent.
    BOOL CenterWindow(HWND center = nullptr) {
        // WS_CHILD decides the coordinate system: child positions are relative to the parent's
        // client area, top-level positions are screen coordinates. area limits the result and
        // target is what gets centred on; both must be in that system.
        const DWORD style = GetStyle();
        RECT dlg{};
        ::GetWindowRect(m_hWnd, &dlg);
        RECT area{};
        RECT target{};
        HWND parent = nullptr;
        if (style & WS_CHILD) {
            parent = ::GetParent(m_hWnd);
            if (!center) center = parent;
            ::GetClientRect(parent, &area);
            ::GetClientRect(center, &target);
            // GetClientRect gives coordinates relative to center itself. When that is another
            // window, its corners go through screen coordinates into the parent's.
            if (center != parent) {
                POINT a{target.left, target.top};
                POINT b{target.right, target.bottom};
                ::ClientToScreen(center, &a);
                ::ClientToScreen(center, &b);
                ::ScreenToClient(parent, &a);
                ::ScreenToClient(parent, &b);
                target = RECT{a.x, a.y, b.x, b.y};
            }
        } else {
            if (!center) center = ::GetWindow(m_hWnd, GW_OWNER);
            // A hidden or minimised window has no useful position on screen, so the monitor's work
            // area replaces it as the target.
            if (center && (!::IsWindowVisible(center) || ::IsIconic(center))) center = nullptr;
            HMONITOR monitor = ::MonitorFromWindow(center ? center : m_hWnd, MONITOR_DEFAULTTONEAREST);
            MONITORINFO info{};
            // GetMonitorInfoW fails unless cbSize is filled in first.
            info.cbSize = sizeof(info);
            if (!::GetMonitorInfoW(monitor, &info)) return FALSE;
            area = info.rcWork;
            if (center) {
                ::GetWindowRect(center, &target);
            } else {
                target = area;
            }
        }
        const int w = dlg.right - dlg.left;
        const int h = dlg.bottom - dlg.top;
        // Midpoint of the target less half the size: target 1700 to 1900 and w = 400 give 1800 -
        // 200 = 1600. With a work area ending at 1920 the right edge would be 2000, so the clamp
        // below moves x to 1520.
        int x = (target.left + target.right) / 2 - w / 2;
        int y = (target.top + target.bottom) / 2 - h / 2;
        if (x + w > area.right) x = area.right - w;
        // Left and top are checked last, so a window larger than the area overhangs on the right
        // or bottom and keeps its top-left corner in view. For w = 2000 centred in 0 to 1920, x
        // goes from -40 to -80 to 0.
        if (x < area.left) x = area.left;
        if (y + h > area.bottom) y = area.bottom - h;
        if (y < area.top) y = area.top;
        return ::SetWindowPos(m_hWnd, nullptr, x, y, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

private:
    // Clears the remove bits, then sets the add bits, so a bit in both ends up set: style 5 with
    // remove 1 and add 2 gives 6. Shared by the normal and extended styles, chosen by index.
    BOOL Modify(int index, DWORD remove, DWORD add, UINT flags) {
        DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, index));
        DWORD changed = (style & ~remove) | add;
        if (style == changed) return FALSE;
        ::SetWindowLongPtrW(m_hWnd, index, static_cast<LONG_PTR>(changed));
        // Some style changes, frame ones among them, show only after SetWindowPos; pass
        // SWP_FRAMECHANGED in flags for those. The fixed flags keep size, position, order and
        // activation as they are.
        if (flags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
        return TRUE;
    }
};

}  // namespace ATL

// Message maps. A class declares MsgMapWindow (the window argument type of its chain: HWND or QZ::CTklWin*);
// the map defines the class's ProcessWindowMessage. Each handler gets a handled flag that starts TRUE; a handler
// that clears it lets the message go on down the map.
#define BEGIN_MSG_MAP(theClass)                                                                            \
public:                                                                                                    \
    bool ProcessWindowMessage(MsgMapWindow hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult, \
                              DWORD dwMsgMapID = 0) override {                                             \
        BOOL bHandled = TRUE;                                                                              \
        (void)hWnd;                                                                                        \
        (void)uMsg;                                                                                        \
        (void)wParam;                                                                                      \
        (void)lParam;                                                                                      \
        (void)lResult;                                                                                     \
        (void)bHandled;                                                                                    \
        switch (dwMsgMapID) {                                                                              \
            case 0:

// Starts another section, reached only when dwMsgMapID equals msgMapID. The leading break keeps
// messages the previous section left unhandled from falling into this one. As a case label,
// msgMapID must be a constant, not 0 and not repeated within the map.
#define ALT_MSG_MAP(msgMapID) \
    break;                    \
    case msgMapID:

// bHandled is set again before each call because an earlier handler may have cleared it. Entries
// are tried in written order, and returning true ends the search with lResult as the answer.
#define MESSAGE_HANDLER(msg, func)                          \
    if (uMsg == (msg)) {                                    \
        bHandled = TRUE;                                    \
        lResult = func(uMsg, wParam, lParam, bHandled);     \
        if (bHandled) return true;                          \
    }

#define MESSAGE_RANGE_HANDLER(msgFirst, msgLast, func)      \
    if (uMsg >= (msgFirst) && uMsg <= (msgLast)) {          \
        bHandled = TRUE;                                    \
        lResult = func(uMsg, wParam, lParam, bHandled);     \
        if (bHandled) return true;                          \
    }

// WM_COMMAND packs the id in the low word of wParam and the notification code in the high word,
// with the control's handle in lParam. Menu commands carry code 0 and a null handle.
#define COMMAND_HANDLER(id, code, func)                                                                   \
    if (uMsg == WM_COMMAND && (id) == LOWORD(wParam) && (code) == HIWORD(wParam)) {                       \
        bHandled = TRUE;                                                                                  \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled);         \
        if (bHandled) return true;                                                                        \
    }

// Ignores the code, so for a control id func sees its other notifications as well as clicks, and
// must check its first argument if that matters.
#define COMMAND_ID_HANDLER(id, func)                                                                      \
    if (uMsg == WM_COMMAND && (id) == LOWORD(wParam)) {                                                   \
        bHandled = TRUE;                                                                                  \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled);         \
        if (bHandled) return true;                                                                        \
    }

// Matches the code from whatever control sent it; func tells them apart by its second or third
// argument. Code 0 also matches menu commands.
#define COMMAND_CODE_HANDLER(code, func)                                                                  \
    if (uMsg == WM_COMMAND && (code) == HIWORD(wParam)) {                                                 \
        bHandled = TRUE;                                                                                  \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled);         \
        if (bHandled) return true;                                                                        \
    }

#define COMMAND_RANGE_HANDLER(idFirst, idLast, func)                                                      \
    if (uMsg == WM_COMMAND && LOWORD(wParam) >= (idFirst) && LOWORD(wParam) <= (idLast)) {                \
        bHandled = TRUE;                                                                                  \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled);         \
        if (bHandled) return true;                                                                        \
    }

// Hands the message to a base class's map, with map id 0.
#define CHAIN_MSG_MAP(theChainClass)                                                          \
    {                                                                                         \
        if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, 0)) return true; \
    }

#define CHAIN_MSG_MAP_ALT(theChainClass, msgMapID)                                                        \
    {                                                                                                     \
        if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID)) return true; \
    }

// The member's map sees the same window and message as this one, in its section 0. A false result
// lets the later entries here run.
#define CHAIN_MSG_MAP_MEMBER(theChainMember)                                                    \
    {                                                                                           \
        if ((theChainMember).ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, 0)) return true; \
    }

// The first break closes the last section; default catches ids with no section. Either way false
// tells the caller the message was not handled. The braces balance those opened by BEGIN_MSG_MAP,
// so the two must be used as a pair.
#define END_MSG_MAP() \
    break;            \
    default:          \
        break;        \
        }             \
        return false; \
        }
