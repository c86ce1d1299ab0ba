// Window classes, creation and destruction in Windows' order, relations, window longs and text.
#include <algorithm>
#include <functional>

#include "window_internal.h"

namespace w32core {

// Helpers shared with window_state.cpp.
std::vector<HWND>* Siblings_L(Window* w) {
    // Gives the list that holds w in z-order, topmost first. The choice depends on style, parent
    // and messageOnly, so unlink a window before changing these. Call with the manager's lock
    // held; the result is null when a child's parent is gone.
    WindowManager& wm = Wm();
    if (w->style & WS_CHILD) {
        Window* p = FindWindow_L(w->parent);
        return p ? &p->children : nullptr;
    }
    return w->messageOnly ? &wm.messageWindows : &wm.topLevels;
}

void Unlink_L(Window* w) {
    if (std::vector<HWND>* list = Siblings_L(w)) list->erase(std::remove(list->begin(), list->end(), w->hwnd), list->end());
}

// Climbs from child to parent until a window without WS_CHILD. If a parent is missing from the
// table, the last window found counts as the root.
HWND Root_L(HWND hwnd) {
    Window* w = FindWindow_L(hwnd);
    while (w && (w->style & WS_CHILD)) {
        Window* p = FindWindow_L(w->parent);
        if (!p) break;
        w = p;
    }
    return w ? w->hwnd : nullptr;
}

// Follows parents, not owners, and a window is not its own descendant.
bool IsDescendant_L(HWND ancestor, HWND hwnd) {
    Window* w = FindWindow_L(hwnd);
    while (w && (w->style & WS_CHILD)) {
        if (w->parent == ancestor) return true;
        w = FindWindow_L(w->parent);
    }
    return false;
}

// Tells each ancestor in turn about the original window: hwnd and id stay the same while child
// climbs.
void SendParentNotify(HWND hwnd, UINT event) {
    HWND child = hwnd;
    LONG_PTR id = 0;
    {
        std::lock_guard g(Wm().lock);
        if (Window* w = FindWindow_L(hwnd)) id = w->id;
    }
    for (;;) {
        HWND parent = nullptr;
        {
            // The lock is released for every send, because a window procedure may call back into
            // functions that take it. The chain is therefore looked up again at each step.
            std::lock_guard g(Wm().lock);
            Window* w = FindWindow_L(child);
            // Ends at a top-level window, at a vanished window, or at a link that has
            // WS_EX_NOPARENTNOTIFY.
            if (!w || !(w->style & WS_CHILD) || (w->exStyle & WS_EX_NOPARENTNOTIFY)) return;
            parent = w->parent;
        }
        if (!parent) return;
        SendMessageW(parent, WM_PARENTNOTIFY, MAKEWPARAM(event, static_cast<WORD>(id)),
                     reinterpret_cast<LPARAM>(hwnd));
        child = parent;
    }
}

// In window_state.cpp.
void SetPosInternal(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags);
void ActivateWindow(HWND hwnd);

namespace {

// Looks for the name under the given instance first and falls back to the first class of that name
// under another instance.
std::shared_ptr<WindowClass> FindClass_L(LPCWSTR name, HINSTANCE instance) {
    WindowManager& wm = Wm();
    std::shared_ptr<WindowClass> any;
    if (IS_INTRESOURCE(name)) {
        ATOM atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
        // An atom is unique to a class, so the instance is not compared.
        for (auto& c : wm.classes) {
            if (c->atom == atom) return c;
        }
        return nullptr;
    }
    std::u16string key = UpperAscii(name);
    for (auto& c : wm.classes) {
        if (c->key != key) continue;
        if (c->instance == instance) return c;
        if (!any) any = c;
    }
    return any;
}

// WM_DESTROY to the window, then to its children top-down.
void SendDestroyMessages(HWND hwnd) {
    // The parent hears first, while its children still exist and can be queried.
    SendMessageW(hwnd, WM_DESTROY, 0, 0);
    std::vector<HWND> children;
    {
        std::lock_guard g(Wm().lock);
        // Read after the message, whose handler may have added or destroyed children. The copy
        // stays valid while more handlers run.
        if (Window* w = FindWindow_L(hwnd)) children = w->children;
    }
    for (HWND c : children) {
        bool alive;
        {
            std::lock_guard g(Wm().lock);
            // A sibling's handler may have destroyed this child in the meantime.
            Window* w = FindWindow_L(c);
            alive = w != nullptr;
            // Marked beforehand, so a DestroyWindow on the child from its own handler returns at
            // once and does not start a second teardown.
            if (w) w->life = Life::Destroying;
        }
        if (alive) SendDestroyMessages(c);
    }
}

// WM_NCDESTROY to the children first and the window last, then the window leaves the table.
void FreeWindow(HWND hwnd) {
    std::vector<HWND> children;
    {
        std::lock_guard g(Wm().lock);
        Window* w = FindWindow_L(hwnd);
        if (!w) return;
        // A window that failed WM_NCCREATE comes here without passing through DestroyWindow, so
        // the mark is set here too.
        w->life = Life::Destroying;
        children = w->children;
    }
    // Each call removes the child from w->children, hence the loop over a copy.
    for (HWND c : children) FreeWindow(c);
    {
        WindowManager& wm = Wm();
        std::lock_guard g(wm.lock);
        // Timers go before the last message, the posted messages after it, so messages that the
        // WM_NCDESTROY handler posts to this window are swept up as well.
        wm.timers.erase(std::remove_if(wm.timers.begin(), wm.timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                        wm.timers.end());
    }
    SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
    WindowManager& wm = Wm();
    std::lock_guard g(wm.lock);
    // Looked up again because the handler ran without the lock and may have removed the window.
    auto it = wm.windows.find(hwnd);
    if (it == wm.windows.end()) return;
    Window* w = it->second.get();
    // Must come before the erase, while the style and parent that select the list can still be
    // read.
    Unlink_L(w);
    // Other threads may have posted to this window or refer to it, so every queue is cleared of
    // it.
    for (auto& [tid, q] : wm.queues) {
        q->posted.erase(std::remove_if(q->posted.begin(), q->posted.end(), [&](const MSG& m) { return m.hwnd == hwnd; }),
                        q->posted.end());
        if (q->focus == hwnd) q->focus = nullptr;
        if (q->active == hwnd) q->active = nullptr;
    }
    if (wm.foreground == hwnd) wm.foreground = nullptr;
    if (wm.capture == hwnd) wm.capture = nullptr;
    for (auto& [h, other] : wm.windows) {
        // Owned windows that survive simply lose their owner, so no owner field is left with this
        // dead handle.
        if (other->owner == hwnd) other->owner = nullptr;
    }
    if (w->sysMenu) wm.menus.erase(w->sysMenu);
    // UnregisterClassW refuses a class while this count is above zero; CreateWindowExW raised it.
    if (w->cls) --w->cls->windows;
    w->life = Life::Dead;
    wm.windows.erase(it);
}

}  // namespace
}  // namespace w32core

using namespace w32core;

extern "C" {

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
    // The name must be a real string, since an integer id would be read as the atom of an existing
    // class.
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXW) || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) ||
        wc->cbWndExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WindowManager& wm = Wm();
    std::lock_guard g(wm.lock);
    std::u16string key = UpperAscii(wc->lpszClassName);
    for (auto& c : wm.classes) {
        // The same name may exist once per instance; a second registration under one instance
        // fails.
        if (c->key == key && c->instance == wc->hInstance) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    }
    auto c = std::make_shared<WindowClass>();
    c->name = wc->lpszClassName;
    c->key = key;
    c->instance = wc->hInstance;
    c->proc = wc->lpfnWndProc;
    c->style = wc->style;
    c->wndExtra = wc->cbWndExtra;
    c->icon = wc->hIcon;
    c->iconSmall = wc->hIconSm;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    c->atom = wm.nextAtom++;
    wm.classes.push_back(c);
    return c->atom;
}

ATOM RegisterClassW(const WNDCLASSW* wc) {
    if (!wc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The fields are filled by position, so their order must follow WNDCLASSEXW. The small icon,
    // which the shorter structure lacks, stays null.
    WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style,         wc->lpfnWndProc,   wc->cbClsExtra,
                   wc->cbWndExtra,      wc->hInstance,     wc->hIcon,         wc->hCursor,
                   wc->hbrBackground,   wc->lpszMenuName,  wc->lpszClassName, nullptr};
    return RegisterClassExW(&ex);
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
    if (!className) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    WindowManager& wm = Wm();
    std::lock_guard g(wm.lock);
    for (auto it = wm.classes.begin(); it != wm.classes.end(); ++it) {
        WindowClass& c = **it;
        bool named = IS_INTRESOURCE(className) ? c.atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(className))
                                               : c.key == UpperAscii(className);
        // The instance must match exactly here, with none of the fallback FindClass_L allows, so a
        // module cannot remove another one's class by name.
        if (!named || c.instance != instance) continue;
        // Live windows still count on the class, so it stays registered until the last of them is
        // freed.
        if (c.windows > 0) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
        wm.classes.erase(it);
        return TRUE;
    }
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
}

BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSEXW out) {
    if (!className || !out) return FALSE;
    WindowManager& wm = Wm();
    std::lock_guard g(wm.lock);
    // The class name put into out points into the stored class, so it is valid only while the
    // class exists. Class extra bytes and the menu name are not stored and come back as 0 and
    // null.
    auto c = FindClass_L(className, instance);
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *out = WNDCLASSEXW{sizeof(WNDCLASSEXW), c->style,      c->proc,   0,       c->wndExtra,     c->instance,
                       c->icon,             c->cursor,     c->background, nullptr, c->name.c_str(), c->iconSmall};
    // The atom doubles as the TRUE value.
    return c->atom;
}

int GetClassNameW(HWND hwnd, LPWSTR out, int size) {
    WindowManager& wm = Wm();
    std::lock_guard g(wm.lock);
    Window* w = FindWindow_L(hwnd);
    if (!w || !w->cls || size <= 0) return 0;
    // Gives the name as it was registered, not the upper-cased key.
    return static_cast<int>(CopyTruncated(w->cls->name, out, static_cast<size_t>(size)));
}

// Enters the window into the table under the lock, then sends the creation messages without it:
// WM_GETMINMAXINFO where it applies, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, then size, move and
// parent notice for children. Handlers can destroy the window at each of these steps.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    WindowManager& wm = Wm();
    HWND hwnd;
    CREATESTRUCTW cs{};
    bool child = (style & WS_CHILD) != 0;
    bool visible = (style & WS_VISIBLE) != 0;
    {
        std::lock_guard g(wm.lock);
        if (!className) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        auto cls = FindClass_L(className, instance);
        if (!cls) {
            SetLastError(1407);  // ERROR_CANNOT_FIND_WND_CLASS
            return nullptr;
        }
        auto w = std::make_shared<Window>();
        // Message-only windows are never children, so WS_CHILD is removed; otherwise Siblings_L
        // would look for a parent.
        if (parent == HWND_MESSAGE) {
            w->messageOnly = true;
            child = false;
            style &= ~static_cast<DWORD>(WS_CHILD);
        } else if (child) {
            if (!parent) {
                SetLastError(ERROR_TLW_WITH_WSCHILD);
                return nullptr;
            }
            Window* p = FindWindowOrFail_L(parent);
            if (!p) return nullptr;
            w->parent = parent;
            // Children of a message-only window take over the mark.
            w->messageOnly = p->messageOnly;
            // For a child, the menu argument carries the control id that GetDlgItem searches for.
            w->id = reinterpret_cast<LONG_PTR>(menu);
        } else if (parent) {
            if (!FindWindow_L(parent)) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
            w->owner = Root_L(parent);  // a top-level window is owned by the top-level window of the one given
        }
        if (!child) style |= WS_CLIPSIBLINGS;
        // A window that is neither child nor popup is overlapped and gets a caption whether or not
        // it asked for one.
        if (!child && !(style & WS_POPUP)) style |= WS_CAPTION;
        bool overlapped = !child && !(style & WS_POPUP);
        // A default x makes y meaningless, so y is reset too; a default width does the same to the
        // height below.
        if (x == CW_USEDEFAULT) {
            x = 0;
            y = 0;
        }
        if (y == CW_USEDEFAULT) y = 0;
        if (width == CW_USEDEFAULT) {
            // Overlapped windows default to 800 by 600; children and popups default to nothing.
            width = overlapped ? 800 : 0;
            height = overlapped ? 600 : 0;
        }
        if (height == CW_USEDEFAULT) height = overlapped ? 600 : 0;
        if (width < 0) width = 0;
        if (height < 0) height = 0;

        hwnd = reinterpret_cast<HWND>(wm.nextHandle);
        // Handles come from a rising counter and are not taken from destroyed windows, so a stale
        // handle does not start to name a new window here.
        wm.nextHandle += 0x10;
        w->hwnd = hwnd;
        // The creating thread owns the window, and DestroyWindow accepts calls from that thread
        // only.
        w->thread = MyQueue_L().thread;
        w->cls = cls;
        // The window keeps its own copy of the procedure, so replacing it through
        // SetWindowLongPtrW affects this window and not the class.
        w->proc = cls->proc;
        w->rect = RECT{x, y, x + width, y + height};
        w->normalRect = w->rect;
        // The window starts hidden whatever was asked; ShowWindow at the end makes it visible, so
        // the handlers of the creation messages see it hidden.
        w->style = style & ~static_cast<DWORD>(WS_VISIBLE);
        w->exStyle = exStyle;
        w->instance = instance;
        w->extra.assign(static_cast<size_t>(cls->wndExtra), 0);
        w->needSize = overlapped;  // overlapped windows get their first WM_SIZE/WM_MOVE when shown
        ++cls->windows;
        // In the table before the first message, so handlers can already use the handle.
        wm.windows[hwnd] = w;
        // Lists run from top to bottom: a new child goes to the back, a new top-level or
        // message-only window to the front.
        if (child) FindWindow_L(parent)->children.push_back(hwnd);  // below its older siblings
        else if (w->messageOnly) wm.messageWindows.insert(wm.messageWindows.begin(), hwnd);
        else wm.topLevels.insert(wm.topLevels.begin(), hwnd);

        cs.lpCreateParams = param;
        cs.hInstance = instance;
        cs.hMenu = menu;
        cs.hwndParent = parent == HWND_MESSAGE ? HWND_MESSAGE : parent;
        cs.cx = width;
        cs.cy = height;
        cs.x = x;
        cs.y = y;
        cs.style = static_cast<LONG>(style);
        cs.lpszName = windowName;
        cs.lpszClass = className;
        cs.dwExStyle = exStyle;
    }
    if (!child && ((style & WS_THICKFRAME) || !(style & WS_POPUP))) {
        MINMAXINFO mmi{};
        mmi.ptMaxSize = POINT{1920, 1080};
        mmi.ptMaxTrackSize = POINT{1920, 1080};
        SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    }
    // A refusal here frees the window directly: it gets WM_NCDESTROY but never WM_DESTROY, as
    // WM_CREATE was not sent.
    if (!SendMessageW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        FreeWindow(hwnd);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    RECT client{cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy};
    SendMessageW(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client));
    // By now the window counts as created, so -1 leads to the full DestroyWindow sequence.
    if (SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // A handler may have destroyed the window and returned normally; the lookup of its rectangle
    // below relies on this check.
    if (!IsWindow(hwnd)) return nullptr;
    // Children and popups learn their size and position now. Overlapped windows wait until they
    // are shown, which needSize records.
    if (child || (style & WS_POPUP)) {
        RECT r;
        {
            std::lock_guard g(wm.lock);
            // Read afresh because the WM_CREATE handler may have moved or resized the window.
            r = FindWindow_L(hwnd)->rect;
        }
        // A rectangle from (10, 20) to (110, 70) is sent as size 100 by 50 and then as position
        // (10, 20).
        SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right - r.left, r.bottom - r.top));
        SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(r.left, r.top));
        if (child) SendParentNotify(hwnd, WM_CREATE);
    }
    if (!IsWindow(hwnd)) return nullptr;
    if (visible) ShowWindow(hwnd, (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW);
    // Showing the window runs handlers too, so its existence is checked one last time before the
    // handle is returned.
    return IsWindow(hwnd) ? hwnd : nullptr;
}

// The order matters: parent notice, hiding, owned windows, activation and focus, WM_DESTROY from
// the top down, and finally FreeWindow from the bottom up. Messages go out without the lock, so
// the window is checked again between steps.
BOOL DestroyWindow(HWND hwnd) {
    WindowManager& wm = Wm();
    bool child, visible;
    {
        std::lock_guard g(wm.lock);
        Window* w = FindWindowOrFail_L(hwnd);
        if (!w) return FALSE;
        if (w->thread != GetCurrentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // A handler may call DestroyWindow again on the same window; the life mark makes that call
        // succeed without doing anything.
        if (w->life != Life::Alive) return TRUE;  // already on its way out
        w->life = Life::Destroying;
        // Noted now, because the later steps run handlers that can change the style or remove the
        // window.
        child = (w->style & WS_CHILD) != 0;
        visible = (w->style & WS_VISIBLE) != 0;
    }
    // Sent while the child is still intact, so its ancestors can query it.
    if (child) SendParentNotify(hwnd, WM_DESTROY);
    if (visible) {
        // Only child windows get WM_SHOWWINDOW on the way out.
        if (child) ShowWindow(hwnd, SW_HIDE);
        else SetPosInternal(hwnd, nullptr, 0, 0, 0, 0,
                            SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    }
    if (!IsWindow(hwnd)) return TRUE;

    // Owned windows go first.
    if (!child) {
        // Collected first, since destroying a window changes the table being walked.
        std::vector<HWND> owned;
        {
            std::lock_guard g(wm.lock);
            DWORD me = GetCurrentThreadId();
            for (auto& [h, w] : wm.windows) {
                if (w->owner != hwnd || w->life == Life::Dead) continue;
                // DestroyWindow would refuse a window of another thread, so such a window is cut
                // loose and lives on without an owner.
                if (w->thread == me) owned.push_back(h);
                else w->owner = nullptr;
            }
        }
        for (HWND h : owned) DestroyWindow(h);
    }

    // Give up activation and focus before the messages go out.
    HWND owner = nullptr;
    bool wasActive = false;
    {
        std::lock_guard g(wm.lock);
        Queue& q = MyQueue_L();
        // Activation is kept per thread, so only this thread's queue needs checking.
        wasActive = q.active == hwnd;
        Window* w = FindWindow_L(hwnd);
        if (w) owner = w->owner;
    }
    if (wasActive) {
        HWND next = nullptr;
        {
            std::lock_guard g(wm.lock);
            // A candidate must be alive, visible, enabled and on this thread, and must not be the
            // window being destroyed.
            auto usable = [&](Window* o) {
                return o && o->hwnd != hwnd && o->life == Life::Alive && (o->style & WS_VISIBLE) &&
                       !(o->style & WS_DISABLED) && o->thread == GetCurrentThreadId();
            };
            // An owner that exists but cannot be activated leaves next null; other windows are
            // tried only when there is no owner.
            if (usable(FindWindow_L(owner))) {
                next = owner;
            } else if (!owner) {
                // Without an owner the next visible top-level window in z-order becomes active.
                for (HWND h : wm.topLevels) {
                    if (usable(FindWindow_L(h))) {
                        next = h;
                        break;
                    }
                }
            }
        }
        // Called after the lock is released, and also with null, when there is no window to take
        // over.
        ActivateWindow(next);
    }
    {
        // Whatever focus is left inside goes without messages, as the window is going.
        std::lock_guard g(wm.lock);
        Queue& q = MyQueue_L();
        // Focus may sit on a control deep inside, so descendants count as well as the window
        // itself.
        if (q.focus && (q.focus == hwnd || IsDescendant_L(hwnd, q.focus))) q.focus = nullptr;
    }

    // Two passes over the tree: every window hears WM_DESTROY before FreeWindow removes the first
    // one.
    SendDestroyMessages(hwnd);
    if (!IsWindow(hwnd)) return TRUE;
    FreeWindow(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    WindowManager& wm = Wm();
    std::lock_guard g(wm.lock);
    // A window being destroyed still counts until FreeWindow takes it out of the table, so its
    // handlers can go on using it.
    return FindWindow_L(hwnd) ? TRUE : FALSE;
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

// Relations.
HWND GetParent(HWND hwnd) {
    WindowManager& wm = Wm();
    std::lock_guard g(wm.lock);
    Window* w = FindWindowOrFail_L(hwnd);
    if (!w) return nullptr;
    // A child reports its parent and a popup its owner. An overlapped window reports null even
    // when it has an owner; GetWindow with GW_OWNER tells that.
    if (w->style & WS_CHILD) return w->parent;
    return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND SetParent(HWND child, HWND newParent) {
    WindowManager& wm = Wm();
    std::lock_guard g(wm.lock);
    Window* w = FindWindow_L(child);
    if (!w || (newParent && newParent != HWND_MESSAGE && !FindWindow_L(newParent)) || newParent == child) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Only a child has a previous parent to return, so null is also the result for a window that
    // was top-level.
    HWND old = (w->style & WS_CHILD) ? w->parent : nullptr;
    // Must precede the changes below, as Unlink_L finds the old list through the current style and
    // parent.
    Unlink_L(w);
    if (newParent && newParent != HWND_MESSAGE) {
        w->style |= WS_CHILD;
        w->parent = newParent;
        // A child has a parent and no owner, so the owner link is dropped.
        w->owner = nullptr;
        // The front of the list is the top of the z-order, so the window lands above its new
        // siblings.
        FindWindow_L(newParent)->children.insert(FindWindow_L(newParent)->children.begin(), child);
    } else {
        w->style &= ~static_cast<DWORD>(WS_CHILD);
        w->parent = nullptr;
        w->messageOnly = newParent == HWND_MESSAGE;
        auto& list = w->messageOnly ? wm.messageWindows : wm.topLevels;
        // Without a parent the window becomes top-level or message-only, again on top of its list.
        list.insert(list.begin(), child);
    }
    return old;
}

HWND GetWindow(HWND hwnd, UINT relation) {
    WindowManager& wm = Wm();
    std::lock_guard g(wm.lock);
    Window* w = FindWindowOrFail_L(hwnd);
    if (!w) return nullptr;
    switch (relation) {
        // Children have no owner, so they report null.
        case GW_OWNER: return (w->style & WS_CHILD) ? nullptr : w->owner;
        case GW_CHILD: return w->children.empty() ? nullptr : w->children.front();
        case GW_HWNDFIRST:
        case GW_HWNDLAST:
        case GW_HWNDNEXT:
        case GW_HWNDPREV: {
            std::vector<HWND>* list = Siblings_L(w);
            // A child whose parent has left the table has no list to search.
            if (!list || list->empty()) return nullptr;
            // First means topmost and next means the one below, because the lists run from top to
            // bottom.
            if (relation == GW_HWNDFIRST) return list->front();
            if (relation == GW_HWNDLAST) return list->back();
            auto it = std::find(list->begin(), list->end(), hwnd);
            if (it == list->end()) return nullptr;
            // There is no wrapping: the last window has no next one and the first no previous one.
            if (relation == GW_HWNDNEXT) return it + 1 == list->end() ? nullptr : *(it + 1);
            return it == list->begin() ? nullptr : *(it - 1);
        }
        default: return nullptr;
    }
}

HWND GetAncestor(HWND hwnd, UINT flags) {
    WindowManager& wm = Wm();
    std::lock_guard g(wm.lock);
    Window* w = FindWindow_L(hwnd);
    if (!w) return nullptr;
    switch (flags) {
        case GA_PARENT: return (w->style & WS_CHILD) ? w->parent : nullptr;
        case GA_ROOT: return Root_L(hwnd);
        case GA_ROOTOWNER: {
            // Goes to the root first, as owners belong to top-level windows, then climbs from
            // owner to owner to the one that has none.
            Window* r = FindWindow_L(Root_L(hwnd));
            while (r && r->owner) {
                Window* o = FindWindow_L(r->owner);
                if (!o) break;
                r = o;
            }
            return r ? r->hwnd : nullptr;
        }
        default: return nullptr;
    }
}

BOOL IsChild(HWND parent, HWND hwnd) {
    WindowManager& wm = Wm();
    std::lock_guard g(wm.lock);
    // Children at any depth count; the window itself and the windows it owns do not.
    return parent && IsDescendant_L(parent, hwnd) ? TRUE : FALSE;
}

HWND GetDlgItem(HWND dialog, int id) {
    WindowManager& wm = Wm();
    std::lock_guard g(wm.lock);
    Window* w = FindWindowOrFail_L(dialog);
    if (!w) return nullptr;
    // Searches direct children only, in z-order, so with duplicate ids the topmost child wins.
    for (HWND c : w->children) {
        Window* cw = FindWindow_L(c);
        if (cw && static_cast<int>(cw->id) == id) return c;
    }
    SetLastError(1421);  // ERROR_CONTROL_ID_NOT_FOUND
    return nullptr;
}

// Collects the tab stops in z-order through nested containers, then steps one forward or back from
// ctl.
HWND GetNextDlgTabItem(HWND dialog, HWND ctl, BOOL previous) {
    WindowManager& wm = Wm();
    std::lock_guard g(wm.lock);
    Window* d = FindWindowOrFail_L(dialog);
    if (!d) return nullptr;
    std::vector<HWND> order;
    auto usable = [](Window* w) { return (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED); };
    std::function<void(Window*)> walk = [&](Window* parent) {
        for (HWND c : parent->children) {
            Window* w = FindWindow_L(c);
            // A hidden or disabled container is skipped together with everything inside it.
            if (!w || !usable(w)) continue;
            // A container marked as a control parent is entered and is never a stop itself, even
            // with WS_TABSTOP.
            if (w->exStyle & WS_EX_CONTROLPARENT) walk(w);
            else if (w->style & WS_TABSTOP) order.push_back(c);
        }
    };
    walk(d);
    if (order.empty()) return nullptr;
    auto it = ctl ? std::find(order.begin(), order.end(), ctl) : order.end();
    // With ctl null or not among the stops, the search begins at the matching end: the first stop
    // going forward, the last going back.
    if (it == order.end()) return previous ? order.back() : order.front();
    size_t i = static_cast<size_t>(it - order.begin());
    size_t n = order.size();
    // Wraps at both ends. With three stops, back from 0 gives (0 + 3 - 1) % 3 = 2, and forward
    // from 2 gives 0. Adding n keeps the unsigned value from going below zero.
    return order[previous ? (i + n - 1) % n : (i + 1) % n];
}

int GetDlgCtrlID(HWND hwnd) {
    WindowManager& wm = Wm();
    std::lock_guard g(wm.lock);
    Window* w = FindWindow_L(hwnd);
    return w ? static_cast<int>(w->id) : 0;
}

}  // extern "C"

namespace {
// Pre-order over the descendants; windows destroyed on the way are skipped.
bool EnumTree(const std::vector<HWND>& list, WNDENUMPROC proc, LPARAM lParam, bool recurse) {
    for (HWND h : list) {
        std::vector<HWND> children;
        {
            std::lock_guard g(Wm().lock);
            Window* w = FindWindow_L(h);
            if (!w) continue;
        }
        // Called without the lock, since the callback may create or destroy windows. A false
        // result ends the whole walk, not just this branch.
        if (!proc(h, lParam)) return false;
        if (!recurse) continue;
        {
            std::lock_guard g(Wm().lock);
            // The callback may have destroyed h. Reading the children only now also takes in the
            // changes it made to them.
            Window* w = FindWindow_L(h);
            if (!w) continue;
            children = w->children;
        }
        if (!EnumTree(children, proc, lParam, true)) return false;
    }
    return true;
}
}  // namespace

extern "C" {

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    if (!proc) return FALSE;
    std::vector<HWND> list;
    {
        std::lock_guard g(Wm().lock);
        // Without a parent the walk covers every top-level window and their descendants, but not
        // message-only windows.
        if (!parent) {
            list = Wm().topLevels;
        } else {
            Window* w = FindWindow_L(parent);
            if (!w) return FALSE;
            // A copy, so the callback can change the real list during the walk.
            list = w->children;
        }
    }
    return EnumTree(list, proc, lParam, true) ? TRUE : FALSE;
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam) {
    if (!proc) return FALSE;
    std::vector<HWND> list;
    {
        std::lock_guard g(Wm().lock);
        for (HWND h : Wm().topLevels) {
            Window* w = FindWindow_L(h);
            if (w && w->thread == threadId) list.push_back(h);
        }
    }
    // Visits the top-level windows alone. A thread without any still returns TRUE, as nothing
    // stopped the walk.
    return EnumTree(list, proc, lParam, false) ? TRUE : FALSE;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
    std::lock_guard g(Wm().lock);
    Window* w = FindWindow_L(hwnd);
    if (!w) return 0;
    // Every window here belongs to this process; the thread is what differs.
    if (processId) *processId = GetCurrentProcessId();
    return w->thread;
}

// Text: same-thread callers go through WM_GETTEXT / WM_SETTEXT, as on Windows.
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR out, int size) {
    if (!out || size <= 0) return 0;
    // Emptied first, so the caller has a valid empty text even when the window does not exist or
    // leaves the buffer alone.
    out[0] = 0;
    // One process: another thread's window is asked too (the send waits for its thread), as on Windows.
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(out)));
}

int GetWindowTextLengthW(HWND hwnd) {
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// Negative indexes name fixed fields; from 0 up the index is a byte offset into the extra bytes
// reserved by the class.
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
    std::lock_guard g(Wm().lock);
    Window* w = FindWindowOrFail_L(hwnd);
    if (!w) return 0;
    switch (index) {
        case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
        case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
        case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>((w->style & WS_CHILD) ? w->parent : w->owner);
        case GWLP_ID: return w->id;
        // Passing through LONG extends the sign: a style with the top bit set, such as WS_POPUP,
        // comes back negative.
        case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
        case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
        case GWLP_USERDATA: return w->userData;
        default: break;
    }
    // The whole value must fit: with 16 extra bytes and an 8-byte LONG_PTR, offset 8 is the last
    // one accepted.
    if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    LONG_PTR v;
    // Copied bytewise because the offset need not be aligned for a LONG_PTR.
    std::memcpy(&v, w->extra.data() + index, sizeof(v));
    return v;
}

// Styles take their own path with messages before and after the change; the other indexes are
// swapped under the lock without notice.
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
    if (index == GWL_STYLE || index == GWL_EXSTYLE) {
        STYLESTRUCT ss{};
        {
            std::lock_guard g(Wm().lock);
            Window* w = FindWindowOrFail_L(hwnd);
            if (!w) return 0;
            ss.styleOld = index == GWL_STYLE ? w->style : w->exStyle;
            ss.styleNew = static_cast<DWORD>(value);
        }
        // The handler gets the address of ss and may edit styleNew; what it leaves there is
        // stored.
        SendMessageW(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
        {
            std::lock_guard g(Wm().lock);
            // The handler ran without the lock, so the window must be found again.
            Window* w = FindWindow_L(hwnd);
            if (!w) return 0;
            (index == GWL_STYLE ? w->style : w->exStyle) = ss.styleNew;
        }
        SendMessageW(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
        return static_cast<LONG_PTR>(static_cast<LONG>(ss.styleOld));
    }
    std::lock_guard g(Wm().lock);
    Window* w = FindWindowOrFail_L(hwnd);
    if (!w) return 0;
    LONG_PTR old = 0;
    switch (index) {
        case GWLP_WNDPROC:
            old = reinterpret_cast<LONG_PTR>(w->proc);
            w->proc = reinterpret_cast<WNDPROC>(value);
            // The old procedure is returned so that a replacement can pass messages on to it
            // through CallWindowProcW.
            return old;
        case GWLP_HINSTANCE:
            old = reinterpret_cast<LONG_PTR>(w->instance);
            w->instance = reinterpret_cast<HINSTANCE>(value);
            return old;
        case GWLP_HWNDPARENT:
            // A child's parent is reported but not changed here; moving it between lists is the
            // work of SetParent.
            if (w->style & WS_CHILD) return reinterpret_cast<LONG_PTR>(w->parent);
            old = reinterpret_cast<LONG_PTR>(w->owner);
            // Changes the owner link alone; the window keeps its place in the z-order.
            w->owner = reinterpret_cast<HWND>(value);
            return old;
        case GWLP_ID:
            old = w->id;
            w->id = value;
            return old;
        case GWLP_USERDATA:
            old = w->userData;
            w->userData = value;
            return old;
        default: break;
    }
    if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    // The old value must be read before the new one overwrites the same bytes.
    std::memcpy(&old, w->extra.data() + index, sizeof(old));
    std::memcpy(w->extra.data() + index, &value, sizeof(value));
    return old;
}

LONG GetWindowLongW(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtrW(hwnd, index)); }

LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
    // Handled apart from SetWindowLongPtrW, which would also overwrite the bytes after this slot
    // and would refuse the last LONG of the extra bytes.
    if (index >= 0) {
        // A 32-bit slot among the extra bytes.
        std::lock_guard g(Wm().lock);
        Window* w = FindWindow_L(hwnd);
        if (!w || static_cast<size_t>(index) + sizeof(LONG) > w->extra.size()) {
            // One test covers both failures, so the error is chosen by whether the window was
            // found.
            SetLastError(w ? ERROR_INVALID_INDEX : ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        LONG old;
        std::memcpy(&old, w->extra.data() + index, sizeof(old));
        std::memcpy(w->extra.data() + index, &value, sizeof(value));
        return old;
    }
    if (index == GWL_STYLE || index == GWL_EXSTYLE)
        return static_cast<LONG>(SetWindowLongPtrW(hwnd, index, static_cast<LONG_PTR>(static_cast<DWORD>(value))));
    return static_cast<LONG>(SetWindowLongPtrW(hwnd, index, value));
}

UINT RegisterWindowMessageW(LPCWSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard g(Wm().lock);
    // Names that differ only in ASCII case share one message number.
    std::u16string key = UpperAscii(name);
    auto it = Wm().registeredMessages.find(key);
    if (it != Wm().registeredMessages.end()) return it->second;
    // Numbers are handed out in order on first use and kept, so the same name gives the same
    // number from then on.
    UINT id = Wm().nextRegisteredMessage++;
    Wm().registeredMessages[key] = id;
    return id;
}

BOOL ChangeWindowMessageFilter(UINT msg, DWORD flag) {
    if (flag != MSGFLT_ADD && flag != MSGFLT_REMOVE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard g(Wm().lock);
    // The request is only recorded, for MessageFilterCalls to report; message delivery is not
    // changed here.
    Wm().filterCalls.emplace_back(msg, flag);
    return TRUE;
}

}  // extern "C"

namespace win32 {

std::vector<HWND> LiveWindows() {
    std::lock_guard g(Wm().lock);
    std::vector<HWND> out;
    for (auto& [h, w] : Wm().windows) {
        // Windows still being destroyed are listed too, until FreeWindow marks them dead.
        if (w->life != Life::Dead) out.push_back(h);
    }
    return out;
}

std::vector<std::pair<UINT, DWORD>> MessageFilterCalls() {
    std::lock_guard g(Wm().lock);
    return Wm().filterCalls;
}

}  // namespace win32
