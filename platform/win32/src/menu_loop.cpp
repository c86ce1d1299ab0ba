// Pop-up menus: TrackPopupMenu's menu loop over its owner, with owner-drawn items measured and drawn by the owner,
// and the test controls that choose an item or dismiss the menu.
#include <algorithm>

#include "window_internal.h"

namespace w32core {
namespace {

const char16_t kMenuClass[] = u"#32768";

// Stand-in metrics of items the owner does not draw.
constexpr int kSeparatorHeight = 9;
constexpr int kStringItemHeight = 20;

// One running loop's record. It lives on TrackPopupMenu's stack, and t_open holds a bare pointer
// to it while the loop runs, so the pointer must come out of t_open before that function returns.
struct OpenMenuState {
    HMENU menu;
    HWND window;
    // The modal loop holds a reference to this flag and rereads it on each turn. Its writers reach
    // it through the thread's own t_open, so they run on the loop's thread and need no lock.
    bool done = false;
    // 0 stands for a dismissed menu, so an item whose id is 0 cannot be told from no choice.
    UINT chosen = 0;
};

// The thread's running menu loops, innermost last.
thread_local std::vector<OpenMenuState*> t_open;

LRESULT CALLBACK MenuWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_MOUSEACTIVATE) return 3;  // MA_NOACTIVATE: a menu never takes the activation
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void EnsureMenuClass() {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = MenuWindowProc;
        wc.lpszClassName = kMenuClass;
        wc.style = CS_DROPSHADOW | CS_SAVEBITS;
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
}

// Copies the items out, so the caller can send messages to the owner without holding the lock that
// SendMessageW takes itself. When the menu no longer exists, out is left as it was.
bool ItemsOf(HMENU menu, std::vector<MenuItem>& out) {
    std::lock_guard g(Wm().lock);
    auto it = Wm().menus.find(menu);
    if (it == Wm().menus.end()) return false;
    out = it->second;
    return true;
}

}  // namespace
}  // namespace w32core

using namespace w32core;

extern "C" BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    std::vector<MenuItem> items;
    {
        std::lock_guard g(Wm().lock);
        Window* o = FindWindowOrFail_L(owner);
        if (!o) return FALSE;
        // The loop below runs on the calling thread, so only the owner's own thread may open the
        // menu.
        if (o->thread != GetCurrentThreadId() || !Wm().menus.count(menu)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    // One menu per thread: a handler that runs inside the loop cannot open a second one.
    if (!t_open.empty()) {
        SetLastError(1446);  // ERROR_POPUP_ALREADY_ACTIVE
        return FALSE;
    }
    const bool notify = !(flags & TPM_NONOTIFY);
    if (notify) {
        SendMessageW(owner, WM_ENTERMENULOOP, TRUE, 0);
        SendMessageW(owner, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
        SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));
    }
    // What the owner left in the menu once it was told.
    const bool ok = IsWindow(owner) && ItemsOf(menu, items);

    HWND window = nullptr;
    std::vector<RECT> rects;
    if (ok) {
        // Lay the items out from the owner's measures: one column, as wide as the widest item.
        int width = 0, height = 0;
        std::vector<SIZE> sizes;
        HDC measure = GetDC(owner);
        for (const MenuItem& item : items) {
            SIZE size{0, kStringItemHeight};
            if (item.flags & MF_OWNERDRAW) {
                // Width and height start at 0, so an owner that leaves the message unanswered gets
                // an item of no size.
                MEASUREITEMSTRUCT mis{ODT_MENU, 0, static_cast<UINT>(item.id), 0, 0, item.data};
                SendMessageW(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
                size = SIZE{static_cast<LONG>(mis.itemWidth), static_cast<LONG>(mis.itemHeight)};
            } else if (item.flags & MF_SEPARATOR) {
                size.cy = kSeparatorHeight;
            } else if (measure) {
                SIZE text{};
                GetTextExtentPoint32W(measure, item.text.c_str(), static_cast<int>(item.text.size()), &text);
                size.cx = text.cx;
            }
            sizes.push_back(size);
            width = std::max(width, static_cast<int>(size.cx));
        }
        if (measure) ReleaseDC(owner, measure);
        // The rectangles wait until every item is measured because they all share the final width.
        // A 40-wide string, a separator and a 60-wide string give tops 0, 20 and 29 and a window
        // of 60 by 49.
        for (const SIZE& size : sizes) {
            rects.push_back(RECT{0, height, width, height + size.cy});
            height += size.cy;
        }
        EnsureMenuClass();
        window = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kMenuClass, u"", WS_POPUP, x, y, width, height,
                                 owner, nullptr, nullptr, nullptr);
    }
    OpenMenuState state{menu, window};
    if (window) {
        SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        // The items are drawn directly below rather than on WM_PAINT, so the pending update is
        // dropped.
        ValidateRect(window, nullptr);
        HDC hdc = GetDC(window);
        // The owner's WM_DRAWITEM handler may destroy the menu window, so it is checked before
        // each item.
        for (size_t i = 0; i < items.size() && IsWindow(window); ++i) {
            const MenuItem& item = items[i];
            if (item.flags & MF_OWNERDRAW) {
                UINT itemState = 0;
                if (item.flags & MF_GRAYED) itemState |= ODS_GRAYED;
                if (item.flags & MF_DISABLED) itemState |= ODS_DISABLED;
                if (item.flags & MF_CHECKED) itemState |= ODS_CHECKED;
                // For a menu, the item's window field carries the menu handle.
                DRAWITEMSTRUCT dis{ODT_MENU,       0,   static_cast<UINT>(item.id), ODA_DRAWENTIRE, itemState,
                                   reinterpret_cast<HWND>(menu), hdc, rects[i], item.data};
                SendMessageW(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
            } else if (!(item.flags & MF_SEPARATOR)) {
                RECT r = rects[i];
                DrawTextW(hdc, item.text.c_str(), static_cast<int>(item.text.size()), &r,
                          DT_SINGLELINE | DT_VCENTER | DT_LEFT);
            }
        }
        if (hdc) ReleaseDC(window, hdc);
        t_open.push_back(&state);
        // Returns when done is set, the window goes away or a quit arrives. A quit or a lost
        // window without a choice leaves chosen at 0, which reads as a dismissal.
        W32RunModalLoop(window, state.done);
        t_open.erase(std::remove(t_open.begin(), t_open.end(), &state), t_open.end());
        if (IsWindow(window)) DestroyWindow(window);
    }
    if (notify && IsWindow(owner)) {
        SendMessageW(owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
        SendMessageW(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
        SendMessageW(owner, WM_EXITMENULOOP, TRUE, 0);
    }
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(state.chosen);
    // Posted, not sent, so the owner handles the command after the closing notices and from its
    // own message loop.
    if (state.chosen && IsWindow(owner)) PostMessageW(owner, WM_COMMAND, MAKEWPARAM(state.chosen, 0), 0);
    return ok ? TRUE : FALSE;
}

BOOL EndMenu() {
    for (OpenMenuState* state : t_open) {
        state->done = true;
        state->chosen = 0;
    }
    return TRUE;
}

namespace win32 {

// t_open belongs to the thread and is filled only while a loop runs, so an answer other than null
// comes only to code running inside that loop, such as a window procedure or a modal script.
HMENU OpenMenu() { return t_open.empty() ? nullptr : t_open.back()->menu; }

HWND OpenMenuWindow() { return t_open.empty() ? nullptr : t_open.back()->window; }

// Reads the items afresh, so changes the owner made after opening count. Separators and submenus
// are passed over, and with duplicate ids the first ordinary item decides. An unknown id leaves
// the menu open.
bool ChooseMenuItem(UINT id) {
    if (t_open.empty()) return false;
    OpenMenuState* state = t_open.back();
    std::vector<MenuItem> items;
    if (!ItemsOf(state->menu, items)) return false;
    for (const MenuItem& item : items) {
        if (item.id != id || (item.flags & (MF_SEPARATOR | MF_POPUP))) continue;
        if (item.flags & (MF_GRAYED | MF_DISABLED)) return false;  // a click there keeps the menu open
        state->chosen = id;
        state->done = true;
        return true;
    }
    return false;
}

// Ends only the innermost loop, which notices once the handler or script now running returns.
bool DismissMenu() {
    if (t_open.empty()) return false;
    t_open.back()->done = true;
    t_open.back()->chosen = 0;
    return true;
}

}  // namespace win32
