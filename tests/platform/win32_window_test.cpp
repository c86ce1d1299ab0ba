// The window manager: creation and destruction order, relations, subclassing, longs, text, geometry, showing,
// focus, DPI, key state and the system menu.
#include "win32_fixture.h"

#include <thread>

namespace {

using w32test::Hooks;
using w32test::WindowTest;
using Seq = std::vector<std::pair<HWND, UINT>>;

TEST_F(WindowTest, DestroyingAnOwnerGoesOwnedFirstThenDestroyTopDownAndNcDestroyBottomUp) {
    // The tree under test: p has the children a and b, a has a1, and o is a separate top-level
    // window with the child o1. Naming a as the owner of o makes p the owner, because ownership is
    // held by top-level windows.
    HWND p = Top();
    HWND a = Child(p, 1);
    HWND a1 = Child(a, 11);
    HWND b = Child(p, 2);
    HWND o = Top(0, 0, 100, 100, WS_POPUP, a);  // owned by a's top-level window, p
    HWND o1 = Child(o, 21);
    ASSERT_EQ(GetWindow(o, GW_OWNER), p);
    bool parentAliveDuringChildDestroy = false;
    // Returning false lets the message go on to its normal handling, so the hook observes without
    // changing the order.
    Hooks()[a1] = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT&) {
        if (msg == WM_DESTROY) parentAliveDuringChildDestroy = IsWindow(p) && IsWindow(a);
        return false;
    };
    win32::StartMessageLog();
    ASSERT_TRUE(DestroyWindow(p));
    // The owned window o is torn down completely, child included, before p hears anything. Inside
    // one tree WM_DESTROY runs from parent to child (p, a, a1, b), so a parent can still reach its
    // children. WM_NCDESTROY then runs from child to parent (a1, a, b, p), so a window's last
    // message comes after those of its children.
    Seq expected = {{o, WM_DESTROY},   {o1, WM_DESTROY},  {o1, WM_NCDESTROY}, {o, WM_NCDESTROY},
                    {p, WM_DESTROY},   {a, WM_DESTROY},   {a1, WM_DESTROY},   {b, WM_DESTROY},
                    {a1, WM_NCDESTROY}, {a, WM_NCDESTROY}, {b, WM_NCDESTROY}, {p, WM_NCDESTROY}};
    EXPECT_EQ(Only({WM_DESTROY, WM_NCDESTROY}), expected);
    EXPECT_TRUE(parentAliveDuringChildDestroy);
    for (HWND h : {p, a, a1, b, o, o1}) EXPECT_FALSE(IsWindow(h));
    EXPECT_TRUE(win32::LiveWindows().empty());
    // A destroyed handle stays invalid: destroying it again fails, and a message sent to it
    // returns 0 without reaching a procedure.
    EXPECT_FALSE(DestroyWindow(p));
    EXPECT_EQ(SendMessageW(p, WM_USER, 0, 0), 0);
}

TEST_F(WindowTest, DestroyingAChildNotifiesTheParentAndUnlinksIt) {
    HWND p = Top();
    HWND a = Child(p, 1);
    HWND a1 = Child(a, 11);
    HWND b = Child(p, 2);
    // The posted message and the timer are both still pending when a is destroyed, so the checks
    // below can show that destruction removes them.
    PostMessageW(a, WM_USER, 0, 0);
    SetTimer(a, 5, 10, nullptr);
    win32::StartMessageLog();
    ASSERT_TRUE(DestroyWindow(a));
    // The parent is told first, while a is still whole. There is one WM_PARENTNOTIFY in the
    // sequence: a1 goes as part of a's tree and raises none of its own.
    Seq expected = {{p, WM_PARENTNOTIFY}, {a, WM_DESTROY}, {a1, WM_DESTROY}, {a1, WM_NCDESTROY}, {a, WM_NCDESTROY}};
    EXPECT_EQ(Only({WM_PARENTNOTIFY, WM_DESTROY, WM_NCDESTROY}), expected);
    auto log = win32::MessageLog(p);
    ASSERT_FALSE(log.empty());
    // The low word of wParam holds the event and the high word the child's id, here 1; lParam
    // holds the child's handle.
    EXPECT_EQ(LOWORD(log[0].wParam), WM_DESTROY);
    EXPECT_EQ(HIWORD(log[0].wParam), 1);
    EXPECT_EQ(log[0].lParam, reinterpret_cast<LPARAM>(a));
    EXPECT_EQ(GetWindow(p, GW_CHILD), b);
    EXPECT_FALSE(KillTimer(a, 5));  // gone with the window
    win32::ClearMessageLog();
    win32::PumpUntilIdle();  // the message posted to a is dropped
    EXPECT_TRUE(win32::MessageLog(a).empty());
    EXPECT_FALSE(PostMessageW(a, WM_USER, 0, 0));
}

TEST_F(WindowTest, DestroyFromAnotherThreadIsRefusedAndCloseDestroys) {
    HWND p = Top();
    BOOL ok = TRUE;
    DWORD error = 0;
    // A window may be destroyed just by the thread that created it. The last error is kept per
    // thread, so it has to be read inside the lambda. Joining at once keeps the captured locals
    // valid and the checks below free of races.
    std::thread([&] {
        ok = DestroyWindow(p);
        error = GetLastError();
    }).join();
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(IsWindow(p));
    SendMessageW(p, WM_CLOSE, 0, 0);  // DefWindowProcW destroys
    EXPECT_FALSE(IsWindow(p));
}

TEST_F(WindowTest, CreationSendsNcCreateCreateAndTellsTheParent) {
    HWND p = Top();
    int param = 0;
    CREATESTRUCTW seen{};
    // These messages arrive before CreateWindowExW returns, so a hook stored under the window's
    // handle would come too late. The structure is copied because its pointer is good just for the
    // length of the message.
    w32test::CreationHook() = [&](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT&) {
        if (msg == WM_CREATE) seen = *reinterpret_cast<CREATESTRUCTW*>(lParam);
        return false;
    };
    win32::StartMessageLog();
    // For a WS_CHILD window the menu argument carries the control id, so 42 is what GetDlgCtrlID
    // and the parent's notification report.
    HWND c = CreateWindowExW(WS_EX_CLIENTEDGE, u"W32Test", u"Join", WS_CHILD, 5, 6, 70, 80, p,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(42)), nullptr, &param);
    ASSERT_NE(c, nullptr);
    // The style lacks WS_VISIBLE, yet WM_SIZE and WM_MOVE still arrive, after WM_CREATE. A handler
    // for them can therefore rely on what WM_CREATE set up.
    EXPECT_EQ(win32::MessageNumbers(c),
              (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}));
    auto toParent = win32::MessageLog(p);
    ASSERT_EQ(toParent.size(), 1u);
    EXPECT_EQ(toParent[0].msg, static_cast<UINT>(WM_PARENTNOTIFY));
    EXPECT_EQ(toParent[0].wParam, MAKEWPARAM(WM_CREATE, 42));
    EXPECT_EQ(seen.lpCreateParams, &param);
    EXPECT_EQ(seen.hwndParent, p);
    EXPECT_EQ(seen.cx, 70);
    EXPECT_EQ(seen.cy, 80);
    EXPECT_EQ(seen.dwExStyle, static_cast<DWORD>(WS_EX_CLIENTEDGE));
    EXPECT_EQ(GetDlgCtrlID(c), 42);
    EXPECT_EQ(GetDlgItem(p, 42), c);
    WCHAR text[16];
    EXPECT_EQ(GetWindowTextW(c, text, 16), 4);
    EXPECT_EQ(std::u16string(text), u"Join");
    EXPECT_FALSE(IsWindowVisible(c));

    struct Refusal {
        UINT msg;
        LRESULT result;
    };
    // The two messages refuse in different ways: WM_NCCREATE with 0, WM_CREATE with -1. Either way
    // the caller gets null and the number of live windows is unchanged, so a half-made window
    // isn't left behind.
    for (Refusal r : {Refusal{WM_NCCREATE, FALSE}, Refusal{WM_CREATE, -1}}) {
        // r is captured by value because the stored hook outlives the loop's variable. Returning
        // true makes out the final answer.
        w32test::CreationHook() = [r](HWND, UINT msg, WPARAM, LPARAM, LRESULT& out) {
            if (msg != r.msg) return false;
            out = r.result;
            return true;
        };
        size_t before = win32::LiveWindows().size();
        EXPECT_EQ(Child(p, 9), nullptr) << r.msg;
        EXPECT_EQ(win32::LiveWindows().size(), before) << r.msg;
    }
    // Has to go before the next calls. With the -1 answer still in place, a creation could fail
    // because of the hook and hide the reason under test.
    w32test::CreationHook() = nullptr;
    EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), nullptr);
    // WS_CHILD without a parent is refused, although the class exists.
    EXPECT_EQ(CreateWindowExW(0, u"W32Test", u"", WS_CHILD, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_FALSE(UnregisterClassW(u"W32Test", nullptr));  // it still has windows
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
}

TEST_F(WindowTest, MessageOnlyWindowsAreNobodysChildren) {
    // The test registers a class of its own, so that it can also unregister it at the end. That
    // works after m is destroyed; a class with windows is refused, as the creation test shows.
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = w32test::TestProc;
    wc.hInstance = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x1000));
    wc.lpszClassName = u"SSODlg";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    HWND m = CreateWindowExW(0, u"SSODlg", u"SSODlg", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GetParent(m), nullptr);
    EXPECT_FALSE(IsWindowVisible(m));
    std::vector<HWND> tops;
    // A null parent lists the top-level windows. The callback can't capture anything, so the
    // vector travels through the LPARAM, and returning TRUE keeps the listing going.
    EnumChildWindows(
        nullptr, [](HWND h, LPARAM l) { reinterpret_cast<std::vector<HWND>*>(l)->push_back(h); return TRUE; },
        reinterpret_cast<LPARAM>(&tops));
    EXPECT_EQ(std::count(tops.begin(), tops.end(), m), 0);
    EXPECT_TRUE(PostMessageW(m, WM_USER, 1, 2));
    // The log starts after the message was posted and still shows WM_USER, so it records delivery
    // and not posting.
    win32::StartMessageLog(m);
    EXPECT_EQ(win32::PumpUntilIdle(), 1);
    EXPECT_EQ(SendMessageW(m, WM_QUIT, 0, 0), 0);  // a sent WM_QUIT is just a message
    EXPECT_EQ(win32::MessageNumbers(m), (std::vector<UINT>{WM_USER, WM_QUIT}));
    DestroyWindow(m);
    EXPECT_TRUE(UnregisterClassW(u"SSODlg", wc.hInstance));
}

TEST_F(WindowTest, RelationsFollowCreationOrder) {
    HWND p = Top();
    HWND a = Child(p, 1), b = Child(p, 2), c = Child(p, 3);
    HWND b1 = Child(b, 21);
    // b1 is a grandchild of p. Ownership climbs to its top-level window, which is why p is the
    // owner in the checks below.
    HWND popup = Top(0, 0, 10, 10, WS_POPUP, b1);
    HWND owned = Top(0, 0, 10, 10, WS_OVERLAPPED, p);
    // A new child goes behind its siblings, so GW_CHILD gives the one created first.
    EXPECT_EQ(GetWindow(p, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b);
    EXPECT_EQ(GetParent(b1), b);
    EXPECT_EQ(GetParent(popup), p);    // a popup's parent is its owner
    EXPECT_EQ(GetParent(owned), nullptr);  // an overlapped window has none
    EXPECT_EQ(GetWindow(owned, GW_OWNER), p);
    EXPECT_EQ(GetAncestor(b1, GA_ROOT), p);
    EXPECT_TRUE(IsChild(p, b1));
    // Ownership is not parenthood: the popup has p as its owner but isn't in p's tree, and the
    // listing below leaves it out too.
    EXPECT_FALSE(IsChild(p, popup));
    EXPECT_EQ(GetDlgItem(p, 21), nullptr);  // direct children only
    std::vector<HWND> all;
    EnumChildWindows(
        p, [](HWND h, LPARAM l) { reinterpret_cast<std::vector<HWND>*>(l)->push_back(h); return TRUE; },
        reinterpret_cast<LPARAM>(&all));
    // The listing goes depth first: b1 comes straight after its parent b and before b's sibling c.
    EXPECT_EQ(all, (std::vector<HWND>{a, b, b1, c}));
}

LRESULT CALLBACK Subclass(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Holds the procedure that the swap returned. Subclass forwards to it, so it must be stored before
// the window gets its next message.
WNDPROC g_previous = nullptr;
LRESULT CALLBACK Subclass(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_USER + 1) return 7;
    // wParam is the buffer size in characters. The answer needs two, the letter and the
    // terminator, so smaller requests go on to the old procedure.
    if (msg == WM_GETTEXT && wParam > 1) {  // answers for the window
        reinterpret_cast<LPWSTR>(lParam)[0] = u'S';
        reinterpret_cast<LPWSTR>(lParam)[1] = 0;
        return 1;
    }
    return CallWindowProcW(g_previous, hwnd, msg, wParam, lParam);
}

TEST_F(WindowTest, SubclassingChainsThroughCallWindowProc) {
    HWND h = Top();
    g_previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Subclass)));
    EXPECT_EQ(g_previous, &w32test::TestProc);
    EXPECT_EQ(SendMessageW(h, WM_USER + 1, 0, 0), 7);
    SetWindowTextW(h, u"Meetings");  // WM_SETTEXT goes on to the old procedure
    // WM_GETTEXTLENGTH isn't intercepted, so the old procedure reports the 8 letters of the stored
    // text while reading the text below gives the subclass's single letter.
    EXPECT_EQ(GetWindowTextLengthW(h), 8);
    WCHAR text[16];
    EXPECT_EQ(GetWindowTextW(h, text, 16), 1);  // the subclass answers WM_GETTEXT
    EXPECT_EQ(std::u16string(text), u"S");
    // Putting the old procedure back takes the subclass out of the chain: WM_USER + 1 now gives 0
    // and no longer 7, and the stored text can be read again.
    SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_previous));
    EXPECT_EQ(SendMessageW(h, WM_USER + 1, 0, 0), 0);
    EXPECT_EQ(GetWindowTextW(h, text, 5), 4);  // truncated, terminated
    EXPECT_EQ(std::u16string(text), u"Meet");
    // A null text counts as the empty one and replaces what was there.
    SetWindowTextW(h, nullptr);
    EXPECT_EQ(GetWindowTextLengthW(h), 0);
}

TEST_F(WindowTest, WindowLongs) {
    HWND h = Top();
    EXPECT_EQ(GetWindowLongPtrW(h, GWLP_USERDATA), 0);
    // The setter returns the value it replaced, so this 0 is the old user data and not a failure.
    EXPECT_EQ(SetWindowLongPtrW(h, GWLP_USERDATA, 1), 0);
    EXPECT_EQ(GetWindowLongPtrW(h, GWLP_USERDATA), 1);
    LONG style = static_cast<LONG>(GetWindowLongPtrW(h, GWL_STYLE));
    EXPECT_TRUE(style & WS_CLIPSIBLINGS);  // top-level windows always clip siblings
    win32::StartMessageLog(h);
    // The return value is the style before the change. The window hears of it in a pair of
    // messages, one before and one after the new value is stored.
    EXPECT_EQ(SetWindowLongPtrW(h, GWL_STYLE, style | WS_CLIPCHILDREN), style);
    EXPECT_EQ(win32::MessageNumbers(h), (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));
    EXPECT_TRUE(GetWindowLongPtrW(h, GWL_STYLE) & WS_CLIPCHILDREN);
    SetWindowLongPtrW(h, GWL_EXSTYLE, GetWindowLongPtrW(h, GWL_EXSTYLE) | 0x3);
    EXPECT_EQ(GetWindowLongPtrW(h, GWL_EXSTYLE) & 0x3, 0x3);
    // Offset 8 is the last one that fits: the 8-byte value ends at 8 + 8 = 16, the size of the
    // class's extra bytes.
    EXPECT_EQ(SetWindowLongPtrW(h, 8, 99), 0);  // the class's extra bytes
    EXPECT_EQ(GetWindowLongPtrW(h, 8), 99);
    // A stored value may be 0 as well, so the return alone can't show an error. Clearing the last
    // error first makes the code read afterwards belong to this call.
    SetLastError(0);
    EXPECT_EQ(GetWindowLongPtrW(h, 9), 0);  // 9 + 8 > 16
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
    EXPECT_EQ(GetWindowLongPtrW(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x99)), GWLP_USERDATA), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(WindowTest, GeometryIsInParentCoordinatesAndMovesSendPositionMessages) {
    HWND p = Top(200, 100, 400, 300);
    HWND c = Child(p, 1, 10, 20, 100, 50);
    RECT r;
    GetWindowRect(c, &r);
    // The child's place counts from the parent's corner: 200 + 10 = 210 and 100 + 20 = 120. Adding
    // its size of 100 by 50 gives 310 and 170.
    EXPECT_EQ(r.left, 210);
    EXPECT_EQ(r.top, 120);
    EXPECT_EQ(r.right, 310);
    EXPECT_EQ(r.bottom, 170);
    GetClientRect(c, &r);
    EXPECT_EQ(r.right, 100);
    EXPECT_EQ(r.bottom, 50);
    POINT pt{215, 125};
    ScreenToClient(c, &pt);
    // 215 - 210 and 125 - 120 both give 5. The same point is then read as p's client coordinates,
    // so its x becomes 200 + 5 = 205.
    EXPECT_EQ(pt.x, 5);
    EXPECT_EQ(pt.y, 5);
    ClientToScreen(p, &pt);
    EXPECT_EQ(pt.x, 205);

    win32::StartMessageLog(c);
    MoveWindow(c, 30, 40, 120, 60, TRUE);
    // The position pair comes first; WM_MOVE and WM_SIZE follow from the default handling of
    // WM_WINDOWPOSCHANGED.
    EXPECT_EQ(win32::MessageNumbers(c), (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
    auto log = win32::MessageLog(c);
    EXPECT_EQ(log[2].lParam, MAKELPARAM(30, 40));
    EXPECT_EQ(log[3].wParam, static_cast<WPARAM>(SIZE_RESTORED));
    EXPECT_EQ(log[3].lParam, MAKELPARAM(120, 60));

    struct Case {
        int x, y, cx, cy;
        UINT flags;
        std::vector<UINT> expected;
    };
    // The rows run in order, each from the state the last one left. The first widens the window to
    // 200 and ignores its 0, 0 position; the second moves it to 1, 2 and ignores its zero size;
    // the third asks for exactly that state, so the change is announced but nothing follows.
    const std::vector<Case> cases = {
        {0, 0, 200, 60, SWP_NOMOVE | SWP_NOZORDER, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE}},
        {1, 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE}},
        {1, 2, 200, 60, SWP_NOZORDER, {WM_WINDOWPOSCHANGING}},  // nothing changed
    };
    for (const Case& k : cases) {
        win32::ClearMessageLog();
        SetWindowPos(c, nullptr, k.x, k.y, k.cx, k.cy, k.flags);
        EXPECT_EQ(win32::MessageNumbers(c), k.expected) << k.flags;
    }
    GetWindowRect(c, &r);
    // 200 for the parent plus 1 from the second row. The third row left it there.
    EXPECT_EQ(r.left, 201);
    EXPECT_EQ(r.right - r.left, 200);

    // Without DefWindowProcW for WM_WINDOWPOSCHANGED there is no WM_SIZE.
    Hooks()[c] = [](HWND, UINT msg, WPARAM, LPARAM, LRESULT&) { return msg == WM_WINDOWPOSCHANGED; };
    win32::ClearMessageLog();
    MoveWindow(c, 0, 0, 10, 10, TRUE);
    // WM_MOVE is missing along with WM_SIZE, since both come from the handling that the hook cut
    // off.
    EXPECT_EQ(win32::MessageNumbers(c), (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}));
}

TEST_F(WindowTest, ShowingMinimisingAndVisibilityThroughParents) {
    HWND p = Top(10, 10, 300, 200);
    HWND c = Child(p, 1);
    // The style bit is the child's own wish to be seen; IsWindowVisible also needs the parents to
    // be visible.
    EXPECT_TRUE(GetWindowLongPtrW(c, GWL_STYLE) & WS_VISIBLE);
    EXPECT_FALSE(IsWindowVisible(c));  // the parent is hidden
    win32::StartMessageLog(p);
    // ShowWindow returns whether the window was visible before, not whether the call worked: FALSE
    // here, TRUE when the call is repeated below.
    EXPECT_FALSE(ShowWindow(p, SW_SHOW));
    auto seq = win32::MessageNumbers(p);
    ASSERT_GE(seq.size(), 3u);
    EXPECT_EQ(seq.front(), static_cast<UINT>(WM_SHOWWINDOW));
    // A top-level window hears its size and place when it is first shown.
    EXPECT_EQ(std::count(seq.begin(), seq.end(), static_cast<UINT>(WM_SIZE)), 1);
    EXPECT_EQ(std::count(seq.begin(), seq.end(), static_cast<UINT>(WM_MOVE)), 1);
    EXPECT_TRUE(IsWindowVisible(c));
    EXPECT_EQ(GetForegroundWindow(), p);
    EXPECT_TRUE(ShowWindow(p, SW_SHOW));

    win32::ClearMessageLog();
    ShowWindow(p, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(p));
    bool sawMinimized = false;
    // WM_SIZE also comes with other reasons, so wParam has to be checked to tell minimising from
    // an ordinary size change.
    for (const auto& m : win32::MessageLog(p)) sawMinimized |= m.msg == WM_SIZE && m.wParam == SIZE_MINIMIZED;
    EXPECT_TRUE(sawMinimized);
    ShowWindow(p, SW_RESTORE);
    EXPECT_FALSE(IsIconic(p));
    RECT r;
    GetWindowRect(p, &r);
    // Restoring brings back the place from before minimising: left 10, and right 10 + 300 = 310.
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right, 310);

    EXPECT_TRUE(ShowWindow(p, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(p));
    EXPECT_FALSE(ShowWindow(p, SW_HIDE));
}

TEST_F(WindowTest, FocusMovesWithKillAndSetFocusMessages) {
    HWND p = Top();
    ShowWindow(p, SW_SHOW);
    HWND a = Child(p, 1), b = Child(p, 2);
    SetFocus(a);
    ASSERT_EQ(GetFocus(), a);
    win32::StartMessageLog();
    EXPECT_EQ(SetFocus(b), a);
    auto log = win32::MessageLog();
    ASSERT_EQ(log.size(), 2u);
    // The loser hears first, and each message names the other window in wParam. Two entries are
    // the whole log, so moving the focus inside one top-level window sends no activation messages.
    EXPECT_EQ(log[0], (win32::LoggedMessage{a, WM_KILLFOCUS, reinterpret_cast<WPARAM>(b), 0}));
    EXPECT_EQ(log[1], (win32::LoggedMessage{b, WM_SETFOCUS, reinterpret_cast<WPARAM>(a), 0}));

    EnableWindow(a, FALSE);
    EXPECT_FALSE(IsWindowEnabled(a));
    EXPECT_EQ(SetFocus(a), nullptr);  // a disabled window takes no focus
    EXPECT_EQ(GetFocus(), b);
    EXPECT_TRUE(EnableWindow(a, TRUE));  // it was disabled
    EnableWindow(b, FALSE);               // the focus leaves a window being disabled
    // Disabling leaves no window with the focus, unlike hiding or destroying below, where the
    // parent takes it.
    EXPECT_EQ(GetFocus(), nullptr);
    EnableWindow(b, TRUE);

    SetFocus(b);
    ShowWindow(b, SW_HIDE);  // hiding moves it to the parent
    EXPECT_EQ(GetFocus(), p);
    SetFocus(a);
    DestroyWindow(a);
    EXPECT_EQ(GetFocus(), p);

    // Activation brings a window to the top of the z-order, whichever call makes it active.
    HWND q = Top(), r = Top();
    // SW_SHOWNA shows a window without activating it. r is shown last and lies on top, while p
    // stays active, as the return value of SetActiveWindow confirms.
    ShowWindow(q, SW_SHOWNA);
    ShowWindow(r, SW_SHOWNA);
    ASSERT_EQ(GetWindow(p, GW_HWNDFIRST), r);
    EXPECT_EQ(SetActiveWindow(q), p);
    EXPECT_EQ(GetWindow(p, GW_HWNDFIRST), q);
    // b is still hidden from the step above, and its top-level window p becomes active and rises
    // to the top all the same.
    SetFocus(b);  // into another top-level window activates it
    EXPECT_EQ(GetActiveWindow(), p);
    EXPECT_EQ(GetWindow(p, GW_HWNDFIRST), p);
}

TEST_F(WindowTest, DpiIs96UntilATestSetsItAndTheWindowHearsOfTheChange) {
    HWND p = Top(100, 50, 300, 200);
    HWND c = Child(p, 1);
    EXPECT_EQ(GetDpiForWindow(p), 96u);
    EXPECT_EQ(GetDpiForWindow(c), 96u);
    win32::StartMessageLog(p);
    win32::SetWindowDpi(p, 144);
    // A child follows its top-level window: the value was set on p and is read through c.
    EXPECT_EQ(GetDpiForWindow(c), 144u);
    RECT suggested{};
    // Set between the two changes, so suggested holds the rectangle of the second one. It is
    // copied because lParam points to data that belongs to the message.
    Hooks()[p] = [&](HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT&) {
        if (msg == WM_DPICHANGED) suggested = *reinterpret_cast<RECT*>(lParam);
        return false;
    };
    win32::SetWindowDpi(p, 192);
    win32::SetWindowDpi(p, 192);  // no change, no message
    auto log = win32::MessageLog(p);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].msg, static_cast<UINT>(WM_DPICHANGED));
    // The new value fills both words of wParam, one for each axis.
    EXPECT_EQ(log[0].wParam, MAKEWPARAM(144, 144));
    EXPECT_EQ(log[1].wParam, MAKEWPARAM(192, 192));
    EXPECT_EQ(suggested.left, 100);
    EXPECT_EQ(suggested.top, 50);
    // The first change left the window 300 wide, because the suggestion is not applied by itself.
    // So the second scales 300 by 192 / 144, and the corner stays at 100, 50.
    EXPECT_EQ(suggested.right - suggested.left, 400);  // 300 at 144 dpi is 400 at 192
    EXPECT_EQ(GetDpiForWindow(nullptr), 0u);
}

TEST_F(WindowTest, KeyStateAndSystemMenu) {
    EXPECT_GE(GetKeyState(VK_TAB), 0);
    win32::SetKeyState(VK_LSHIFT, true);
    // A key that is down sets the high bit, which makes the SHORT negative. Pressing the left
    // Shift also counts as the general VK_SHIFT.
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    win32::SetKeyState(VK_F10, true);
    EXPECT_LT(GetKeyState(VK_F10), 0);
    win32::ReleaseAllKeys();
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);

    HWND dialog = Top(0, 0, 100, 100, WS_POPUP | WS_CAPTION | WS_SYSMENU);
    HWND frame = Top();
    HWND bare = Top(0, 0, 10, 10, WS_POPUP);
    HMENU menu = GetSystemMenu(dialog, FALSE);
    ASSERT_NE(menu, nullptr);
    // The menu depends on the window's style: the captioned popup gets 3 items, the default frame
    // 7, and the bare popup, which lacks WS_SYSMENU, no menu at all.
    EXPECT_EQ(GetMenuItemCount(menu), 3);
    EXPECT_EQ(GetMenuItemCount(GetSystemMenu(frame, FALSE)), 7);
    EXPECT_EQ(GetSystemMenu(bare, FALSE), nullptr);
    while (GetMenuItemCount(menu) > 0) ASSERT_TRUE(RemoveMenu(menu, 0, MF_BYPOSITION));
    EXPECT_FALSE(RemoveMenu(menu, 0, MF_BYPOSITION));
    // The window keeps its edited menu, even when it is empty, and gives out the same handle
    // again.
    EXPECT_EQ(GetSystemMenu(dialog, FALSE), menu);
    // TRUE throws the edits away and returns null, so a caller has to ask again with FALSE to get
    // the standard menu.
    EXPECT_EQ(GetSystemMenu(dialog, TRUE), nullptr);
    EXPECT_EQ(GetMenuItemCount(GetSystemMenu(dialog, FALSE)), 3);  // reverted
}

}  // namespace
