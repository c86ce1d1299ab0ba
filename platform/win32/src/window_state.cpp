// Window state: DefWindowProcW, geometry and SetWindowPos, showing, enabling, activation and focus, painting,
// DPI, key state and the minimal menus.
#include <algorithm>

#include "window_internal.h"

// The window-layer's work area, when it is linked in.
extern "C" BOOL SystemParametersInfoW(UINT action, UINT param, LPVOID out, UINT winIni) __attribute__((weak));

namespace w32core {

std::vector<HWND>* Siblings_L(Window* w);
HWND Root_L(HWND hwnd);
bool IsDescendant_L(HWND ancestor, HWND hwnd);

namespace {

// All of these bits set together mean that position, size and z-order stay as they were;
// SetPosInternal compares against this mask to decide whether WM_WINDOWPOSCHANGED is sent.
constexpr UINT kNoPosChange = SWP_NOMOVE | SWP_NOCLIENTMOVE | SWP_NOSIZE | SWP_NOCLIENTSIZE | SWP_NOZORDER;
// ShowWindow puts this bit into the flags, SetPosInternal carries it in WINDOWPOS, and
// DefWindowProcW then sends WM_SIZE even if the size is the same. SetWindowPos strips it from its
// callers' flags.
constexpr UINT kStateChanged = 0x8000;  // internal: minimised, maximised or restored

// Adds up parent-relative offsets until it reaches a window without WS_CHILD, whose rect is
// already in screen coordinates. A child at (10, 20) in a top-level window at (100, 50) gives
// (110, 70). There is no frame offset, so the result is both the window's and the client area's
// origin.
POINT ScreenOrigin_L(Window* w) {
    POINT p{0, 0};
    while (w) {
        p.x += w->rect.left;
        p.y += w->rect.top;
        if (!(w->style & WS_CHILD)) break;
        w = FindWindow_L(w->parent);
    }
    return p;
}

// A child is visible only if every window up to its top-level one has WS_VISIBLE. Null, or a child
// whose parent can't be found, counts as not visible.
bool IsVisible_L(Window* w) {
    while (w) {
        if (!(w->style & WS_VISIBLE)) return false;
        if (!(w->style & WS_CHILD)) return true;
        w = FindWindow_L(w->parent);
    }
    return false;
}

// Marks the whole client area of the window and its descendants for painting and erasing,
// replacing any smaller update rectangle. It wakes no thread: the caller has to notify the queue,
// as SetPosInternal does afterwards.
void InvalidateTree_L(Window* w) {
    w->hasUpdate = true;
    w->erase = true;
    w->update = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    for (HWND c : w->children) {
        if (Window* cw = FindWindow_L(c)) InvalidateTree_L(cw);
    }
}

// Moves the window within its sibling list, where the front is the top. With [A, B, C], placing A
// after B first leaves [B, C] and then gives [B, A, C].
void Reorder_L(Window* w, HWND after) {
    std::vector<HWND>* list = Siblings_L(w);
    if (!list) return;
    auto it = std::find(list->begin(), list->end(), w->hwnd);
    if (it == list->end()) return;
    list->erase(it);
    if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        list->insert(list->begin(), w->hwnd);
    } else if (after == HWND_BOTTOM) {
        list->push_back(w->hwnd);
    } else {
        // Searched again after the erase, which invalidated the earlier iterators. An unknown
        // sibling, or the window itself, is no longer found here and puts the window on top.
        auto pos = std::find(list->begin(), list->end(), after);
        list->insert(pos == list->end() ? list->begin() : pos + 1, w->hwnd);
    }
}

void SetFocusWindow(HWND hwnd);

}  // namespace

// Activation of a top-level window of the calling thread; null deactivates.
void ActivateWindow(HWND hwnd) {
    HWND old;
    {
        std::lock_guard g(Wm().lock);
        Queue& q = MyQueue_L();
        old = q.active;
        // Ends the recursion as well as saving work: a handler that activates the same window
        // again finds it already recorded.
        if (old == hwnd) return;
        // Recorded before any message goes out, so that SetFocus, called from the WM_ACTIVATE
        // handling below, sees the window as active and does not activate it a second time.
        q.active = hwnd;
        if (hwnd) {
            // Deactivating with null leaves the foreground window as it is.
            Wm().foreground = hwnd;
            // The window that becomes active comes to the top of the z-order.
            auto& list = Wm().topLevels;
            auto it = std::find(list.begin(), list.end(), hwnd);
            // Rotating moves just this window to the front and keeps the order of the others:
            // activating C in [A, B, C] gives [C, A, B].
            if (it != list.end()) std::rotate(list.begin(), it, it + 1);
        }
    }
    // The old window loses activation before the new one gains it. Each side is checked first
    // because a window may have been destroyed meanwhile, also by the handlers called here.
    if (old && IsWindow(old)) {
        SendMessageW(old, WM_NCACTIVATE, FALSE, 0);
        SendMessageW(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0), reinterpret_cast<LPARAM>(hwnd));
    }
    if (hwnd && IsWindow(hwnd)) {
        SendMessageW(hwnd, WM_NCACTIVATE, TRUE, 0);
        SendMessageW(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(hwnd) ? 1 : 0), reinterpret_cast<LPARAM>(old));
    } else {
        // Reached for null or for a window that is gone: nobody will take the focus through
        // WM_ACTIVATE, so it is dropped here.
        HWND focus;
        {
            std::lock_guard g(Wm().lock);
            focus = MyQueue_L().focus;
        }
        if (focus) SetFocusWindow(nullptr);
    }
}

namespace {

// Moves the calling thread's focus without checking the target; SetFocus makes the checks. The new
// focus is stored before WM_KILLFOCUS is sent, so GetFocus already returns it inside that handler.
void SetFocusWindow(HWND hwnd) {
    HWND old;
    {
        std::lock_guard g(Wm().lock);
        Queue& q = MyQueue_L();
        old = q.focus;
        q.focus = hwnd;
    }
    if (old && IsWindow(old)) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    bool still;
    {
        std::lock_guard g(Wm().lock);
        // The WM_KILLFOCUS handler may have moved the focus elsewhere. Without this check the
        // window would get WM_SETFOCUS although it no longer has the focus.
        still = MyQueue_L().focus == hwnd;
    }
    if (hwnd && still && IsWindow(hwnd)) SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
}

}  // namespace

// Common path of SetWindowPos and ShowWindow, in order: WM_WINDOWPOSCHANGING, the change itself
// under the lock, activation, WM_WINDOWPOSCHANGED. The lock is released around each message, so
// the window is looked up again after each one.
void SetPosInternal(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
    WINDOWPOS wp{hwnd, after, x, y, cx, cy, flags};
    {
        std::lock_guard g(Wm().lock);
        Window* w = FindWindow_L(hwnd);
        if (!w) return;
        // Unused coordinates are filled with the current ones, so the handler sees real values and
        // the comparison further down finds no move. The size is treated the same way.
        if (flags & SWP_NOMOVE) {
            wp.x = w->rect.left;
            wp.y = w->rect.top;
        }
        if (flags & SWP_NOSIZE) {
            wp.cx = w->rect.right - w->rect.left;
            wp.cy = w->rect.bottom - w->rect.top;
        }
    }
    if (wp.cx < 0) wp.cx = 0;
    if (wp.cy < 0) wp.cy = 0;
    // The handler may rewrite wp, so from here on the code works from wp and not from the
    // arguments.
    if (!(flags & SWP_NOSENDCHANGING)) SendMessageW(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    bool activate = false;
    {
        std::lock_guard g(Wm().lock);
        Window* w = FindWindow_L(hwnd);
        if (!w) return;
        // The two client bits are worked out from the real change, not taken from the caller. For
        // a window at {10, 10, 110, 60} set to x 10, y 10, 200 by 50, only the width differs, so
        // the move bits are set, the client size bit stays clear, and WM_SIZE follows without
        // WM_MOVE.
        UINT out = wp.flags & ~(SWP_NOCLIENTMOVE | SWP_NOCLIENTSIZE);
        bool moved = wp.x != w->rect.left || wp.y != w->rect.top;
        bool sized = wp.cx != w->rect.right - w->rect.left || wp.cy != w->rect.bottom - w->rect.top;
        if (!moved) out |= SWP_NOMOVE | SWP_NOCLIENTMOVE;
        if (!sized) out |= SWP_NOSIZE | SWP_NOCLIENTSIZE;
        if (!(out & SWP_NOZORDER)) Reorder_L(w, wp.hwndInsertAfter);
        w->rect = RECT{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
        // Read before the style changes, so that the show and hide branches both judge by the
        // state before this call.
        bool wasVisible = (w->style & WS_VISIBLE) != 0;
        if ((out & SWP_SHOWWINDOW) && !wasVisible) {
            w->style |= WS_VISIBLE;
            InvalidateTree_L(w);
        } else if (out & SWP_SHOWWINDOW) {
            // The window was visible already, so showing it is not reported as a change. Hiding a
            // hidden window is treated the same way below.
            out &= ~static_cast<UINT>(SWP_SHOWWINDOW);
        }
        if ((out & SWP_HIDEWINDOW) && wasVisible) w->style &= ~static_cast<DWORD>(WS_VISIBLE);
        else if (out & SWP_HIDEWINDOW) out &= ~static_cast<UINT>(SWP_HIDEWINDOW);
        // A new size invalidates the window and all its descendants; a mere move invalidates
        // nothing.
        if (sized && !(out & SWP_NOREDRAW)) InvalidateTree_L(w);
        // Wakes the window's thread if it waits on its queue, since there may now be something to
        // paint.
        if (Queue* q = QueueOf_L(w->thread)) q->cv.notify_all();
        wp.flags = out;
        // ActivateWindow works on the calling thread's queue, so only a visible top-level window
        // of this thread qualifies; children and message-only windows never do.
        activate = !(out & SWP_NOACTIVATE) && !(w->style & WS_CHILD) && !w->messageOnly && (w->style & WS_VISIBLE) &&
                   w->thread == GetCurrentThreadId();
    }
    // Activation (and with it the focus) comes between WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED.
    if (activate) ActivateWindow(hwnd);
    // The activation handlers may have destroyed the window.
    if (!IsWindow(hwnd)) return;
    // Skipped only if nothing moved, resized or was shown, hidden or reframed and SWP_NOZORDER was
    // given. Without SWP_NOZORDER the message goes out even if the order came out the same.
    if ((wp.flags & (kNoPosChange | SWP_FRAMECHANGED | SWP_SHOWWINDOW | SWP_HIDEWINDOW | kStateChanged)) !=
        kNoPosChange)
        SendMessageW(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
}

}  // namespace w32core

using namespace w32core;

extern "C" {

// Default handling for messages a window procedure passes on. Cases that touch window state take
// the lock in their own scope and let go of it before sending further messages, because the calls
// they make take the same non-recursive mutex.
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowManager& wm = Wm();
    switch (msg) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
            std::lock_guard g(wm.lock);
            Window* w = FindWindow_L(hwnd);
            // An integer resource in lpszName is not a pointer and must not be read as a string.
            if (w && cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
            // A zero result here would make window creation fail.
            return TRUE;
        }
        case WM_CLOSE: DestroyWindow(hwnd); return 0;
        case WM_SETTEXT: {
            std::lock_guard g(wm.lock);
            Window* w = FindWindow_L(hwnd);
            if (!w) return FALSE;
            w->text = Wide(reinterpret_cast<LPCWSTR>(lParam));
            return TRUE;
        }
        case WM_GETTEXT: {
            std::lock_guard g(wm.lock);
            Window* w = FindWindow_L(hwnd);
            // wParam is the buffer's capacity in characters; with no room at all nothing is
            // written.
            if (!w || wParam == 0 || !lParam) return 0;
            return static_cast<LRESULT>(CopyTruncated(w->text, reinterpret_cast<LPWSTR>(lParam), wParam));
        }
        case WM_GETTEXTLENGTH: {
            std::lock_guard g(wm.lock);
            Window* w = FindWindow_L(hwnd);
            return w ? static_cast<LRESULT>(w->text.size()) : 0;
        }
        // Clears the update rectangle even though nothing is drawn; otherwise the window would
        // still count as needing paint and get WM_PAINT again.
        case WM_PAINT: ValidateRect(hwnd, nullptr); return 0;
        case WM_ERASEBKGND: {
            // The class brush fills what is to be painted; without one the background stays as it was.
            HBRUSH brush = nullptr;
            {
                std::lock_guard g(wm.lock);
                Window* w = FindWindow_L(hwnd);
                // Only the handle is copied under the lock; the drawing happens after it is
                // released.
                brush = w && w->cls ? w->cls->background : nullptr;
            }
            // Zero tells the sender that the background was not erased.
            if (!brush) return 0;
            RECT box{};
            if (GetClipBox(reinterpret_cast<HDC>(wParam), &box) != ERROR) FillRect(reinterpret_cast<HDC>(wParam), &box, brush);
            return 1;
        }
        // WM_MOVE and WM_SIZE come from here. A window procedure that handles this message without
        // passing it on gets neither of them from a position change.
        case WM_WINDOWPOSCHANGED: {
            auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
            if (!wp) return 0;
            // Read before WM_MOVE is sent, so a handler that changes the state there does not
            // alter the WM_SIZE type sent for this change.
            bool iconic = IsIconic(hwnd), zoomed = IsZoomed(hwnd);
            if (!(wp->flags & SWP_NOCLIENTMOVE)) SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(wp->x, wp->y));
            if (!(wp->flags & SWP_NOCLIENTSIZE) || (wp->flags & kStateChanged)) {
                WPARAM type = iconic ? SIZE_MINIMIZED : (zoomed ? SIZE_MAXIMIZED : SIZE_RESTORED);
                // A minimised window reports a size of 0 by 0, whatever its rectangle is.
                LPARAM size = iconic ? 0 : MAKELPARAM(wp->cx, wp->cy);
                SendMessageW(hwnd, WM_SIZE, type, size);
            }
            return 0;
        }
        case WM_ACTIVATE:
            // When this comes from ActivateWindow the window is already recorded as active, so
            // SetFocus only moves the focus. A minimised window is left out, as SetFocus would
            // refuse it.
            if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(hwnd)) SetFocus(hwnd);
            return 0;
        case WM_NCACTIVATE: return TRUE;
        case WM_RBUTTONUP: {
            // The context menu of the window under the pointer, at the screen point.
            POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // The click arrives in client coordinates while WM_CONTEXTMENU carries screen ones:
            // (5, 5) in a window at (100, 50) becomes (105, 55).
            ClientToScreen(hwnd, &pt);
            SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(pt.x, pt.y));
            return 0;
        }
        // GetKeyState returns a held key as 0x8000, which is negative as a SHORT, hence the test
        // against zero.
        case WM_SYSKEYDOWN:
            // Shift+F10: the context menu from the keyboard, without a point.
            if (wParam == VK_F10 && GetKeyState(VK_SHIFT) < 0)
                SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), static_cast<LPARAM>(-1));
            return 0;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            // The menu key gives the context menu when it is released.
            if (wParam == VK_APPS)
                SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), static_cast<LPARAM>(-1));
            return 0;
        case WM_NCHITTEST: return HTCLIENT;
        case WM_MOUSEACTIVATE:
        case WM_SETCURSOR:
        case WM_CONTEXTMENU:
        case WM_MOUSEWHEEL: {
            // Parent and cursor are copied under the lock so that the parent can be sent the
            // message without it.
            HWND parent = nullptr;
            HCURSOR cursor = nullptr;
            {
                std::lock_guard g(wm.lock);
                Window* w = FindWindow_L(hwnd);
                if (!w) return 0;
                if (w->style & WS_CHILD) parent = w->parent;
                if (w->cls) cursor = w->cls->cursor;
            }
            // Children hand these to their parent first.
            if (parent) {
                LRESULT r = SendMessageW(parent, msg, msg == WM_SETCURSOR ? wParam : wParam, lParam);
                // For the context menu and the wheel the parent's answer is final, even zero. For
                // the other two a zero means the parent did not decide, and this window's own
                // default follows.
                if (r || msg == WM_CONTEXTMENU || msg == WM_MOUSEWHEEL) return r;
            }
            if (msg == WM_MOUSEACTIVATE) return 1;  // MA_ACTIVATE
            // The low word of lParam is the hit-test code; the class cursor applies over the
            // client area only.
            if (msg == WM_SETCURSOR && LOWORD(lParam) == HTCLIENT && cursor) {
                SetCursor(cursor);
                return TRUE;
            }
            return 0;
        }
        case WM_SETICON: {
            std::lock_guard g(wm.lock);
            Window* w = FindWindow_L(hwnd);
            if (!w) return 0;
            // Any type other than ICON_BIG uses the small slot. The replaced handle goes back to
            // the sender and is not destroyed here.
            HICON& slot = wParam == ICON_BIG ? w->iconBig : w->iconSmall;
            HICON old = slot;
            slot = reinterpret_cast<HICON>(lParam);
            return reinterpret_cast<LRESULT>(old);
        }
        case WM_GETICON: {
            std::lock_guard g(wm.lock);
            Window* w = FindWindow_L(hwnd);
            if (!w) return 0;
            return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? w->iconBig : w->iconSmall);
        }
        case WM_SYSCOMMAND:
            // Windows uses the low four bits of the command itself, so they are masked off: 0xF063
            // becomes 0xF060, which is SC_CLOSE.
            switch (wParam & 0xFFF0) {
                // Sent as WM_CLOSE and not destroyed directly, so that the window procedure can
                // ask or refuse.
                case SC_CLOSE: SendMessageW(hwnd, WM_CLOSE, 0, 0); break;
                case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
                case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
                case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
                default: break;
            }
            return 0;
        case WM_QUERYENDSESSION: return TRUE;
        default: return 0;
    }
}

// Geometry.
BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    std::lock_guard g(Wm().lock);
    Window* w = FindWindow_L(hwnd);
    if (!w || !rect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (w->style & WS_MINIMIZE) *rect = RECT{0, 0, 0, 0};
    else *rect = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    std::lock_guard g(Wm().lock);
    Window* w = FindWindow_L(hwnd);
    if (!w || !rect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A child's rect is relative to its parent, so the screen origin is computed and only the
    // width and height are taken from the rect.
    POINT o = ScreenOrigin_L(w);
    *rect = RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
    return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The client bits are computed by SetPosInternal and the state bit is reserved for ShowWindow,
    // so callers can't pass them in.
    SetPosInternal(hwnd, insertAfter, x, y, cx, cy, flags & ~static_cast<UINT>(SWP_NOCLIENTSIZE | SWP_NOCLIENTMOVE | kStateChanged));
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    // The null insert-after handle is ignored because of SWP_NOZORDER. Without repaint, a new size
    // does not invalidate the window.
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : static_cast<UINT>(SWP_NOREDRAW)));
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
    std::lock_guard g(Wm().lock);
    Window* w = FindWindow_L(hwnd);
    if (!w || !point) return FALSE;
    POINT o = ScreenOrigin_L(w);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
    std::lock_guard g(Wm().lock);
    Window* w = FindWindow_L(hwnd);
    if (!w || !point) return FALSE;
    POINT o = ScreenOrigin_L(w);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

// A null handle stands for the screen, whose origin is (0, 0). From a window at (100, 50) to one
// at (30, 20) the shift is (70, 30), so (5, 5) becomes (75, 35). The shift is also returned, x in
// the low word and y in the high one; a bad handle gives 0, the same as no shift.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    std::lock_guard g(Wm().lock);
    POINT a{0, 0}, b{0, 0};
    if (from) {
        Window* w = FindWindow_L(from);
        if (!w) return 0;
        a = ScreenOrigin_L(w);
    }
    if (to) {
        Window* w = FindWindow_L(to);
        if (!w) return 0;
        b = ScreenOrigin_L(w);
    }
    LONG dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

// With no frame around the client area, the window rectangle equals the client rectangle and is
// left unchanged.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD, BOOL, DWORD) { return rect ? TRUE : FALSE; }

// Takes the front-most visible, non-minimised top-level window that contains the point, then goes
// down into its children. Right and bottom edges lie outside, so adjoining windows never both
// match.
HWND WindowFromPoint(POINT point) {
    std::lock_guard g(Wm().lock);
    for (HWND top : Wm().topLevels) {
        Window* w = FindWindow_L(top);
        if (!w || !(w->style & WS_VISIBLE) || (w->style & WS_MINIMIZE)) continue;
        if (point.x < w->rect.left || point.x >= w->rect.right || point.y < w->rect.top || point.y >= w->rect.bottom)
            continue;
        POINT local{point.x - w->rect.left, point.y - w->rect.top};
        // Each round goes one level down and makes the point relative to the child it found. For a
        // top-level window at (100, 100) with a child at (10, 10), the point (115, 120) is first
        // (15, 20) and then (5, 10) in the child.
        for (bool deeper = true; deeper;) {
            deeper = false;
            for (HWND c : w->children) {
                Window* cw = FindWindow_L(c);
                if (!cw || !(cw->style & WS_VISIBLE)) continue;
                if (local.x >= cw->rect.left && local.x < cw->rect.right && local.y >= cw->rect.top &&
                    local.y < cw->rect.bottom) {
                    local.x -= cw->rect.left;
                    local.y -= cw->rect.top;
                    w = cw;
                    deeper = true;
                    // The loop has to stop here: w is now the child, and the next round starts
                    // over with the child's own list.
                    break;
                }
            }
        }
        return w->hwnd;
    }
    return nullptr;
}

// Showing.
BOOL ShowWindow(HWND hwnd, int command) {
    // A snapshot of the state before the call, since the lock can't be held across the messages
    // below. The command is turned into position flags and a new state, and SetPosInternal then
    // does the actual showing or hiding.
    bool wasVisible, child, iconic, zoomed, needSize;
    {
        std::lock_guard g(Wm().lock);
        Window* w = FindWindowOrFail_L(hwnd);
        if (!w) return FALSE;
        wasVisible = (w->style & WS_VISIBLE) != 0;
        child = (w->style & WS_CHILD) != 0;
        iconic = (w->style & WS_MINIMIZE) != 0;
        zoomed = (w->style & WS_MAXIMIZE) != 0;
        needSize = w->needSize;
    }
    UINT swp = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER;
    bool show = true;
    int newState = 0;  // 0 keep, 1 minimise, 2 maximise, 3 restore
    switch (command) {
        case SW_HIDE:
            if (!wasVisible) return FALSE;
            show = false;
            swp |= SWP_HIDEWINDOW | SWP_NOACTIVATE;
            break;
        case SW_SHOWMINNOACTIVE:
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_FORCEMINIMIZE:
            // A window that is already minimised keeps its state, so its saved rectangle is not
            // touched.
            if (!iconic) newState = 1;
            swp |= SWP_SHOWWINDOW | SWP_NOACTIVATE;
            break;
        case SW_MAXIMIZE:
            if (!zoomed) newState = 2;
            swp |= SWP_SHOWWINDOW;
            break;
        case SW_SHOWNA:
            if (wasVisible) return TRUE;  // nothing to do: no message, no activation
            swp |= SWP_SHOWWINDOW | SWP_NOACTIVATE;
            break;
        case SW_SHOW:
            if (wasVisible) return TRUE;
            swp |= SWP_SHOWWINDOW;
            break;
        case SW_SHOWNOACTIVATE:
            swp |= SWP_NOACTIVATE;
            [[fallthrough]];
        case SW_SHOWNORMAL:
        case SW_RESTORE:
        case SW_SHOWDEFAULT:
            if (iconic || zoomed) newState = 3;
            swp |= SWP_SHOWWINDOW;
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
    }
    // A child is never activated by being shown and keeps its place among its siblings.
    if (child) swp |= SWP_NOACTIVATE | SWP_NOZORDER;
    // Sent only when visibility really changes, and before WS_VISIBLE is switched by
    // SetPosInternal.
    if (show != wasVisible) SendMessageW(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (!IsWindow(hwnd)) return wasVisible;

    RECT target{};
    if (newState) {
        std::lock_guard g(Wm().lock);
        Window* w = FindWindow_L(hwnd);
        if (!w) return wasVisible;
        // Saved only from the normal state. A window at {100, 100, 500, 400} that is maximised and
        // then minimised still restores to that rectangle, not to the maximised one.
        if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normalRect = w->rect;
        w->style &= ~static_cast<DWORD>(WS_MINIMIZE | WS_MAXIMIZE);
        if (newState == 1) {
            w->style |= WS_MINIMIZE;
            // A top-level window is parked far off the screen, 160 by 28 in size; a child shrinks
            // to 36 by 36 at its parent's origin.
            target = child ? RECT{0, 0, 36, 36} : RECT{-32000, -32000, -32000 + 160, -32000 + 28};
        } else if (newState == 2) {
            w->style |= WS_MAXIMIZE;
            // The fallback size, used if no work area can be asked for below.
            target = RECT{0, 0, 1920, 1040};
        } else {
            target = w->normalRect;
        }
        // The target rectangle takes effect only without these bits; with them SetPosInternal
        // would put the current position and size back.
        swp &= ~static_cast<UINT>(SWP_NOSIZE | SWP_NOMOVE);
        swp |= kStateChanged;
    }
    // The function is a weak symbol, so its address is null if it is not linked in. It is called
    // after the lock has been released.
    if (newState == 2 && SystemParametersInfoW) SystemParametersInfoW(SPI_GETWORKAREA, 0, &target, 0);

    // Focus leaves a window that is hidden or minimised: to the parent of a child, to nobody otherwise.
    if (!show || newState == 1) {
        HWND focus;
        {
            std::lock_guard g(Wm().lock);
            focus = MyQueue_L().focus;
        }
        // Covers focus on the window itself as well as on one of its descendants.
        if (focus && (focus == hwnd || IsChild(hwnd, focus))) SetFocus(child ? GetParent(hwnd) : nullptr);
    }

    // Without a new state the target is all zeros, which does no harm: SWP_NOMOVE and SWP_NOSIZE
    // are still set and the current rectangle is used.
    SetPosInternal(hwnd, HWND_TOP, target.left, target.top, target.right - target.left, target.bottom - target.top,
                   swp);
    if (!IsWindow(hwnd)) return wasVisible;
    // Hiding the active top-level window leaves the thread with no active window. A minimised one
    // is not deactivated here.
    if (!show && !child) {
        HWND active;
        {
            std::lock_guard g(Wm().lock);
            active = MyQueue_L().active;
        }
        if (active == hwnd) ActivateWindow(nullptr);
    }
    if (show && needSize) {
        RECT r;
        {
            std::lock_guard g(Wm().lock);
            Window* w = FindWindow_L(hwnd);
            if (!w) return wasVisible;
            // Cleared before the messages go out, so a handler that calls ShowWindow again does
            // not set off a second pair.
            w->needSize = false;
            r = w->rect;
        }
        bool nowIconic = IsIconic(hwnd);
        SendMessageW(hwnd, WM_SIZE, nowIconic ? SIZE_MINIMIZED : (IsZoomed(hwnd) ? SIZE_MAXIMIZED : SIZE_RESTORED),
                     nowIconic ? 0 : MAKELPARAM(r.right - r.left, r.bottom - r.top));
        SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(r.left, r.top));
    }
    // The result says whether the window was visible before, not whether the call succeeded.
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
    std::lock_guard g(Wm().lock);
    Window* w = FindWindow_L(hwnd);
    return w && IsVisible_L(w) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
    std::lock_guard g(Wm().lock);
    Window* w = FindWindow_L(hwnd);
    return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
    std::lock_guard g(Wm().lock);
    Window* w = FindWindow_L(hwnd);
    return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

// Returns whether the window was disabled before the call. WM_ENABLE is sent only on a real
// change, after the style has been updated, so IsWindowEnabled gives the new state inside the
// handler.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    bool wasDisabled;
    {
        std::lock_guard g(Wm().lock);
        Window* w = FindWindowOrFail_L(hwnd);
        if (!w) return FALSE;
        wasDisabled = (w->style & WS_DISABLED) != 0;
        if (enable && wasDisabled) w->style &= ~static_cast<DWORD>(WS_DISABLED);
    }
    if (enable && wasDisabled) {
        SendMessageW(hwnd, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        // Goes out while the window is still enabled, so it can end a drag or similar mode first.
        // The handler may destroy the window, hence the new lookup.
        SendMessageW(hwnd, WM_CANCELMODE, 0, 0);
        HWND focus;
        {
            std::lock_guard g(Wm().lock);
            Window* w = FindWindow_L(hwnd);
            if (!w) return FALSE;
            w->style |= WS_DISABLED;
            focus = MyQueue_L().focus;
            // The capture is dropped directly, without WM_CAPTURECHANGED.
            if (Wm().capture == hwnd) Wm().capture = nullptr;
        }
        if (focus && focus == hwnd) SetFocus(nullptr);  // a disabled window has no focus; its children keep theirs
        SendMessageW(hwnd, WM_ENABLE, FALSE, 0);
    }
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
    std::lock_guard g(Wm().lock);
    Window* w = FindWindow_L(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// Focus and activation (per thread, as Windows keeps them per input queue).
HWND SetFocus(HWND hwnd) {
    HWND previous, top = nullptr, active;
    {
        std::lock_guard g(Wm().lock);
        Queue& q = MyQueue_L();
        previous = q.focus;
        active = q.active;
        if (hwnd) {
            Window* w = FindWindowOrFail_L(hwnd);
            if (!w) return nullptr;
            // Focus belongs to the calling thread's queue, so a window of another thread is
            // refused.
            if (w->thread != q.thread) return nullptr;
            if (hwnd == previous) return previous;
            // Not into a disabled or minimised window, or one inside such a window.
            for (Window* x = w; x; x = (x->style & WS_CHILD) ? FindWindow_L(x->parent) : nullptr) {
                if (x->style & (WS_MINIMIZE | WS_DISABLED)) return nullptr;
                // After the loop this is the last window reached, the top-level one that has to be
                // active for the focus to go to hwnd.
                top = x->hwnd;
            }
        }
    }
    if (hwnd && top != active) {
        bool messageOnly;
        {
            std::lock_guard g(Wm().lock);
            Window* t = FindWindow_L(top);
            messageOnly = !t || t->messageOnly;
        }
        // Message-only windows take the focus without being activated.
        if (!messageOnly) {
            ActivateWindow(top);
            if (!IsWindow(hwnd)) return nullptr;
            std::lock_guard g(Wm().lock);
            // The activation handlers may have activated another window; the focus then stays
            // where they put it.
            if (MyQueue_L().active != top) return nullptr;
        }
    }
    {
        std::lock_guard g(Wm().lock);
        // Read again because activation may have moved the focus. With default handling,
        // WM_ACTIVATE focuses the top-level window first, so focusing a child of an inactive
        // dialog returns the dialog, not the window that had the focus before the call.
        previous = MyQueue_L().focus;
    }
    if (previous != hwnd) SetFocusWindow(hwnd);
    return previous;
}

HWND GetFocus() {
    std::lock_guard g(Wm().lock);
    return MyQueue_L().focus;
}

HWND SetActiveWindow(HWND hwnd) {
    HWND previous;
    {
        std::lock_guard g(Wm().lock);
        previous = MyQueue_L().active;
        if (hwnd) {
            Window* w = FindWindow_L(hwnd);
            if (!w || w->thread != GetCurrentThreadId()) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
            // A child can't be active itself, so the window Root_L gives for it is activated
            // instead.
            hwnd = Root_L(hwnd);
        }
    }
    ActivateWindow(hwnd);
    return previous;
}

HWND GetActiveWindow() {
    std::lock_guard g(Wm().lock);
    return MyQueue_L().active;
}

BOOL SetForegroundWindow(HWND hwnd) {
    HWND root;
    {
        std::lock_guard g(Wm().lock);
        Window* w = FindWindow_L(hwnd);
        if (!w) return FALSE;
        root = Root_L(hwnd);
        Window* r = FindWindow_L(root);
        if (r) {
            auto& list = Wm().topLevels;
            auto it = std::find(list.begin(), list.end(), root);
            if (it != list.end()) {
                list.erase(it);
                list.insert(list.begin(), root);
            }
        }
        Wm().foreground = root;
        if (r->thread != GetCurrentThreadId()) return TRUE;
    }
    // Reached only for a window of the calling thread, whose queue ActivateWindow changes. A
    // window of another thread is raised and made foreground, but gets no activation messages from
    // here.
    ActivateWindow(root);
    return TRUE;
}

HWND GetForegroundWindow() {
    std::lock_guard g(Wm().lock);
    return Wm().foreground;
}

BOOL BringWindowToTop(HWND hwnd) {
    // SWP_NOACTIVATE is left out, so a visible top-level window of the calling thread is activated
    // too. A child only moves to the front of its siblings.
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// There is one capture for all threads. The new holder is stored first and the old one is told
// after the lock is released, so GetCapture in its handler returns the new holder. Setting the
// same window again sends nothing.
HWND SetCapture(HWND hwnd) {
    HWND old;
    {
        std::lock_guard g(Wm().lock);
        old = Wm().capture;
        Wm().capture = hwnd;
    }
    if (old && old != hwnd) SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

BOOL ReleaseCapture() {
    HWND old;
    {
        std::lock_guard g(Wm().lock);
        old = Wm().capture;
        Wm().capture = nullptr;
    }
    if (old) SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() {
    std::lock_guard g(Wm().lock);
    return Wm().capture;
}

// Painting. The update region is kept as its bounding rectangle.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    std::lock_guard g(Wm().lock);
    std::vector<Window*> targets;
    if (!hwnd) {
        for (auto& [h, w] : Wm().windows) {
            if (w->life == Life::Alive) targets.push_back(w.get());
        }
    } else {
        Window* w = FindWindowOrFail_L(hwnd);
        if (!w) return FALSE;
        targets.push_back(w);
    }
    for (Window* w : targets) {
        RECT client{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
        RECT r = rect ? *rect : client;
        r.left = std::max(r.left, client.left);
        r.top = std::max(r.top, client.top);
        r.right = std::min(r.right, client.right);
        r.bottom = std::min(r.bottom, client.bottom);
        // A rectangle that lies wholly outside the client area changes nothing, not even the erase
        // flag.
        if (r.right <= r.left || r.bottom <= r.top) continue;
        if (w->hasUpdate) {
            // The union is a bounding box: {0, 0, 10, 10} and {50, 50, 60, 60} become {0, 0, 60,
            // 60}, including the area between them.
            w->update.left = std::min(w->update.left, r.left);
            w->update.top = std::min(w->update.top, r.top);
            w->update.right = std::max(w->update.right, r.right);
            w->update.bottom = std::max(w->update.bottom, r.bottom);
        } else {
            w->update = r;
            w->hasUpdate = true;
        }
        // Erasing, once asked for, stays asked for until the region is painted.
        if (erase) w->erase = true;
        if (Queue* q = QueueOf_L(w->thread)) q->cv.notify_all();
    }
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    std::lock_guard g(Wm().lock);
    Window* w = FindWindowOrFail_L(hwnd);
    if (!w) return FALSE;
    if (!w->hasUpdate) return TRUE;
    // A single rectangle can't have a part cut out of it, so it is cleared only if it is covered
    // entirely. With {0, 0, 100, 100} pending, validating {0, 0, 100, 50} leaves all of it
    // pending.
    if (!rect || (rect->left <= w->update.left && rect->top <= w->update.top && rect->right >= w->update.right &&
                  rect->bottom >= w->update.bottom)) {
        w->hasUpdate = false;
        w->update = RECT{};
        w->erase = false;
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
    std::lock_guard g(Wm().lock);
    Window* w = FindWindow_L(hwnd);
    if (!w) return FALSE;
    // Only reads the update rectangle; it stays pending until ValidateRect or TakeUpdate clears
    // it.
    if (rect) *rect = w->hasUpdate ? w->update : RECT{};
    return w->hasUpdate ? TRUE : FALSE;
}

// Sends WM_PAINT directly, to the window first and then down through its children. A hidden window
// is skipped and keeps its update rectangle for later.
BOOL UpdateWindow(HWND hwnd) {
    bool paint;
    std::vector<HWND> children;
    {
        std::lock_guard g(Wm().lock);
        Window* w = FindWindow_L(hwnd);
        if (!w) return FALSE;
        paint = w->hasUpdate && IsVisible_L(w);
        // Copied because the WM_PAINT handler may add or destroy children; for one that is gone
        // the nested call just returns FALSE.
        children = w->children;
    }
    if (paint) SendMessageW(hwnd, WM_PAINT, 0, 0);
    for (HWND c : children) UpdateWindow(c);
    return TRUE;
}

// DPI.
// A window that was given no DPI of its own has the system's: the primary monitor's.
UINT GetDpiForWindow(HWND hwnd) {
    // Asked for before the lock is taken, so win32::VirtualScreen is not called with it held.
    const UINT system = GetDpiForSystem();
    std::lock_guard g(Wm().lock);
    Window* w = FindWindow_L(hwnd);
    if (!w) return 0;
    // A child without its own DPI takes that of the nearest ancestor that has one, up to the
    // top-level window.
    for (Window* x = w; x; x = (x->style & WS_CHILD) ? FindWindow_L(x->parent) : nullptr) {
        if (x->dpi) return x->dpi;
    }
    return system;
}

UINT GetDpiForSystem() {
    for (const win32::Monitor& m : win32::VirtualScreen())
        if (m.primary) return static_cast<UINT>(m.dpi);
    return 96;
}

// Keys and the mouse.
SHORT GetKeyState(int virtualKey) {
    std::lock_guard g(Wm().lock);
    // Uses find, so that asking about a key does not add it to the table.
    auto down = [](int vk) {
        auto it = Wm().keys.find(vk);
        return it != Wm().keys.end() && it->second;
    };
    bool held = down(virtualKey);
    // The general key counts as held if either side is: with VK_LSHIFT down, VK_SHIFT reports
    // 0x8000. It does not work the other way round, so setting VK_SHIFT leaves VK_LSHIFT up.
    if (virtualKey == VK_SHIFT) held = held || down(VK_LSHIFT) || down(VK_RSHIFT);
    if (virtualKey == VK_CONTROL) held = held || down(VK_LCONTROL) || down(VK_RCONTROL);
    if (virtualKey == VK_MENU) held = held || down(VK_LMENU) || down(VK_RMENU);
    return held ? static_cast<SHORT>(0x8000) : 0;
}

// Reads the same key table, so the low bit, pressed since the last call, is never set.
SHORT GetAsyncKeyState(int virtualKey) { return GetKeyState(virtualKey); }

BOOL GetCursorPos(LPPOINT point) {
    if (!point) return FALSE;
    std::lock_guard g(Wm().lock);
    *point = Wm().cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    std::lock_guard g(Wm().lock);
    // Only the position is recorded; no mouse message follows.
    Wm().cursor = POINT{x, y};
    return TRUE;
}

// Menus.
HMENU CreatePopupMenu() {
    std::lock_guard g(Wm().lock);
    HMENU m = reinterpret_cast<HMENU>(Wm().nextMenu);
    Wm().nextMenu += 0x10;
    // The lookup creates an empty entry, and that entry is what makes the handle valid for IsMenu
    // and the other menu calls.
    Wm().menus[m];
    return m;
}

HMENU CreateMenu() { return CreatePopupMenu(); }

BOOL DestroyMenu(HMENU menu) {
    std::lock_guard g(Wm().lock);
    return Wm().menus.erase(menu) ? TRUE : FALSE;
}

BOOL IsMenu(HMENU menu) {
    std::lock_guard g(Wm().lock);
    return Wm().menus.count(menu) ? TRUE : FALSE;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
    std::lock_guard g(Wm().lock);
    auto it = Wm().menus.find(menu);
    if (it == Wm().menus.end()) return FALSE;
    // For an owner-drawn item the pointer is not a string and must not be read as one; a separator
    // has no text.
    std::u16string t = (flags & (MF_SEPARATOR | MF_OWNERDRAW)) ? std::u16string() : Wide(text);
    // An owner-drawn item carries the caller's value where the text would be.
    ULONG_PTR data = (flags & MF_OWNERDRAW) ? reinterpret_cast<ULONG_PTR>(text) : 0;
    it->second.push_back(MenuItem{flags, idOrPopup, t, data});
    return TRUE;
}

int GetMenuItemCount(HMENU menu) {
    std::lock_guard g(Wm().lock);
    auto it = Wm().menus.find(menu);
    return it == Wm().menus.end() ? -1 : static_cast<int>(it->second.size());
}

UINT GetMenuItemID(HMENU menu, int position) {
    std::lock_guard g(Wm().lock);
    auto it = Wm().menus.find(menu);
    // ~0u stands for a bad menu or position as well as for an item that opens a submenu, which has
    // no command id.
    if (it == Wm().menus.end() || position < 0 || position >= static_cast<int>(it->second.size())) return ~0u;
    const MenuItem& item = it->second[static_cast<size_t>(position)];
    if (item.flags & MF_POPUP) return ~0u;
    return static_cast<UINT>(item.id);
}

BOOL RemoveMenu(HMENU menu, UINT item, UINT flags) {
    std::lock_guard g(Wm().lock);
    auto it = Wm().menus.find(menu);
    if (it == Wm().menus.end()) return FALSE;
    auto& items = it->second;
    if (flags & MF_BYPOSITION) {
        if (item >= items.size()) return FALSE;
        items.erase(items.begin() + item);
        return TRUE;
    }
    for (auto i = items.begin(); i != items.end(); ++i) {
        // For a submenu item the id field holds the submenu's handle, so it is passed over when
        // searching by command. Such an item can be removed by position only.
        if (!(i->flags & MF_POPUP) && i->id == item) {
            items.erase(i);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL DeleteMenu(HMENU menu, UINT item, UINT flags) {
    UINT_PTR popup = 0;
    {
        std::lock_guard g(Wm().lock);
        auto it = Wm().menus.find(menu);
        if (it == Wm().menus.end()) return FALSE;
        // The submenu's handle is noted before the item goes away, as RemoveMenu leaves the
        // submenu itself alive. The lock is released in between because RemoveMenu and DestroyMenu
        // take it themselves.
        if ((flags & MF_BYPOSITION) && item < it->second.size() && (it->second[item].flags & MF_POPUP))
            popup = it->second[item].id;
    }
    if (!RemoveMenu(menu, item, flags)) return FALSE;
    if (popup) DestroyMenu(reinterpret_cast<HMENU>(popup));
    return TRUE;
}

// The system menu: the full one of a resizable or minimisable window, or the short one of a dialog.
HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    std::lock_guard g(Wm().lock);
    Window* w = FindWindow_L(hwnd);
    if (!w) return nullptr;
    // Reverting discards the window's copy with any changes made to it and returns null; the next
    // call without revert builds a new one.
    if (revert) {
        if (w->sysMenu) Wm().menus.erase(w->sysMenu);
        w->sysMenu = nullptr;
        return nullptr;
    }
    if (!(w->style & WS_SYSMENU)) return nullptr;
    // Built on first use and then kept, so items the caller adds or removes last. Later style
    // changes do not alter an existing menu.
    if (!w->sysMenu) {
        HMENU m = reinterpret_cast<HMENU>(Wm().nextMenu);
        Wm().nextMenu += 0x10;
        std::vector<MenuItem> items;
        if (w->style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) {
            items = {{MF_STRING, SC_RESTORE, u"&Restore"},   {MF_STRING, SC_MOVE, u"&Move"},
                     {MF_STRING, SC_SIZE, u"&Size"},         {MF_STRING, SC_MINIMIZE, u"Mi&nimize"},
                     {MF_STRING, SC_MAXIMIZE, u"Ma&ximize"}, {MF_SEPARATOR, 0, u""},
                     {MF_STRING, SC_CLOSE, u"&Close\tAlt+F4"}};
        } else {
            items = {{MF_STRING, SC_MOVE, u"&Move"}, {MF_SEPARATOR, 0, u""}, {MF_STRING, SC_CLOSE, u"&Close\tAlt+F4"}};
        }
        Wm().menus[m] = std::move(items);
        w->sysMenu = m;
    }
    return w->sysMenu;
}

}  // extern "C"

namespace win32 {

// Gives the window its own DPI and, if asked, sends WM_DPICHANGED with a suggested rectangle. The
// window is not resized here; that is left to the handler.
void SetWindowDpi(HWND hwnd, UINT dpi, bool notify) {
    if (dpi == 0) return;
    RECT suggested{};
    UINT old;
    const UINT system = GetDpiForSystem();
    {
        std::lock_guard g(Wm().lock);
        Window* w = FindWindow_L(hwnd);
        if (!w) return;
        old = system;
        // The DPI in effect until now may come from an ancestor or from the system, found in the
        // same way as in GetDpiForWindow.
        for (Window* x = w; x; x = (x->style & WS_CHILD) ? FindWindow_L(x->parent) : nullptr) {
            if (x->dpi) {
                old = x->dpi;
                break;
            }
        }
        if (old == dpi) return;  // only a change is announced
        w->dpi = dpi;
        if (!notify) return;
        POINT o = ScreenOrigin_L(w);
        // Scales with rounding to the nearest, halves away from zero: 101 from 96 to 144 DPI is
        // (14544 + 48) / 96 = 152. The product is formed in 64 bits so that it can't overflow a
        // LONG.
        auto scale = [&](LONG v) {
            long long n = static_cast<long long>(v) * dpi;
            return static_cast<LONG>((n + (n >= 0 ? old / 2 : -static_cast<long long>(old / 2))) / old);
        };
        suggested = RECT{o.x, o.y, o.x + scale(w->rect.right - w->rect.left), o.y + scale(w->rect.bottom - w->rect.top)};
    }
    // The rectangle is a local variable, which works because SendMessageW returns only after the
    // message has been handled.
    SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

void SetKeyState(int virtualKey, bool down) {
    std::lock_guard g(Wm().lock);
    // Changes only what GetKeyState reports; no key message is sent.
    Wm().keys[virtualKey] = down;
}

void ReleaseAllKeys() {
    std::lock_guard g(Wm().lock);
    Wm().keys.clear();
}

}  // namespace win32

namespace w32core {

// Reading and clearing happen under one lock, so an area invalidated afterwards stays pending for
// the next paint. Both outputs are reset first and are therefore defined even when the result is
// false.
bool TakeUpdate(HWND hwnd, RECT* update, bool* erase) {
    std::lock_guard g(Wm().lock);
    Window* w = FindWindow_L(hwnd);
    *erase = false;
    *update = RECT{};
    if (!w || !w->hasUpdate) return false;
    *update = w->update;
    *erase = w->erase;
    w->hasUpdate = false;
    w->update = RECT{};
    w->erase = false;
    return true;
}

}  // namespace w32core
