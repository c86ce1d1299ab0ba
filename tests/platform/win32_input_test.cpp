// Context menus from the mouse and the keyboard, key state while keys are taken, and the order of showing,
// activation, destruction, text and enabling, each against the sequence Windows gives.
#include <atomic>
#include <chrono>
#include <thread>

#include "win32_fixture.h"

using w32test::Hooks;
using w32test::WindowTest;

namespace {

// Drives windows through clicks, keys, showing, destruction and disabling, and compares the
// messages they receive with fixed sequences. The usual path is to build the windows, start the
// log, act, then filter the log with Logged and hand it to ExpectSequence. Logging starts after
// the setup unless creation itself is under test, and it is cleared between the steps of a test so
// that earlier messages do not count. Hooks stand in for a window's own message handling, and the
// fixture removes them and the windows afterwards.
struct Expected {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// The logged messages among msgs, with their parameters, as Windows' conformance tables compare them.
std::vector<Expected> Logged(std::initializer_list<UINT> msgs) {
    // Messages keep the order in which they were logged, across windows, so a sequence can show
    // how parent and child take turns.
    std::vector<Expected> out;
    for (const win32::LoggedMessage& m : win32::MessageLog()) {
        if (std::find(msgs.begin(), msgs.end(), m.msg) != msgs.end()) out.push_back({m.hwnd, m.msg, m.wParam, m.lParam});
    }
    return out;
}

void ExpectSequence(const std::vector<Expected>& got, const std::vector<Expected>& want) {
    // The sizes must agree before the loop indexes both lists. A failure here leaves only this
    // helper; the calling test goes on.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].hwnd, want[i].hwnd) << "message " << i;
        EXPECT_EQ(got[i].msg, want[i].msg) << "message " << i;
        EXPECT_EQ(got[i].wParam, want[i].wParam) << "message " << i;
        EXPECT_EQ(got[i].lParam, want[i].lParam) << "message " << i;
    }
}

}  // namespace

TEST_F(WindowTest, TheRightButtonsReleaseMakesAContextMenuThatAChildPassesToItsParent) {
    HWND top = Top(100, 50, 300, 200);
    ShowWindow(top, SW_SHOW);
    HWND child = Child(top, 7, 10, 20, 80, 40);
    win32::StartMessageLog();
    // The click is in the child's client coordinates, while the menu message carries screen
    // coordinates: 100 + 10 + 5 = 115 and 50 + 20 + 6 = 76. wParam goes on naming the child that
    // was clicked when the message moves up to the parent.
    SendMessageW(child, WM_RBUTTONUP, 0, MAKELPARAM(5, 6));
    const WPARAM w = reinterpret_cast<WPARAM>(child);
    ExpectSequence(Logged({WM_RBUTTONUP, WM_CONTEXTMENU}),
                   {{child, WM_RBUTTONUP, 0, MAKELPARAM(5, 6)},
                    {child, WM_CONTEXTMENU, w, MAKELPARAM(115, 76)},  // the screen point
                    {top, WM_CONTEXTMENU, w, MAKELPARAM(115, 76)}});

    // A parent that handles it ends it there; the top-level window's own goes nowhere.
    HWND inner = Child(child, 8, 1, 1, 20, 20);
    // Returning true keeps DefWindowProcW from running for the child, and it is that default
    // handling which would pass the message on to the top window.
    Hooks()[child] = [](HWND, UINT msg, WPARAM, LPARAM, LRESULT& r) {
        r = 0;
        return msg == WM_CONTEXTMENU;
    };
    win32::ClearMessageLog();
    // The inner window's corner lies at 100 + 10 + 1 = 111 and 50 + 20 + 1 = 71 on the screen.
    SendMessageW(inner, WM_RBUTTONUP, 0, MAKELPARAM(0, 0));
    const WPARAM wi = reinterpret_cast<WPARAM>(inner);
    ExpectSequence(Logged({WM_CONTEXTMENU}),
                   {{inner, WM_CONTEXTMENU, wi, MAKELPARAM(111, 71)}, {child, WM_CONTEXTMENU, wi, MAKELPARAM(111, 71)}});
}

TEST_F(WindowTest, ShiftF10AndTheMenuKeyMakeAContextMenuWithoutAPoint) {
    HWND top = Top();
    ShowWindow(top, SW_SHOW);
    HWND child = Child(top, 7);
    SetFocus(child);
    bool f10HeldAtMenu = false;
    // The hook only looks at the key state and returns false, so default handling still runs. It
    // sits on the top window, which the menu message reaches by way of the child.
    Hooks()[top] = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT&) {
        if (msg == WM_CONTEXTMENU) f10HeldAtMenu = GetKeyState(VK_F10) < 0 && GetKeyState(VK_SHIFT) < 0;
        return false;
    };
    win32::SetKeyState(VK_SHIFT, true);
    win32::StartMessageLog();
    ASSERT_TRUE(win32::PressKey(VK_F10));
    win32::PumpUntilIdle();
    const WPARAM w = reinterpret_cast<WPARAM>(child);
    // A menu asked for from the keyboard has no mouse position, and an lParam of -1 says so.
    const LPARAM none = static_cast<LPARAM>(-1);
    // The menu comes between key-down and key-up, so it is the press of F10 that makes it. In the
    // key-up's lParam the two top bits say that the key was down before and is now being released;
    // the low 1 is the repeat count.
    ExpectSequence(Logged({WM_SYSKEYDOWN, WM_SYSKEYUP, WM_CONTEXTMENU}),
                   {{child, WM_SYSKEYDOWN, VK_F10, 1},
                    {child, WM_CONTEXTMENU, w, none},
                    {top, WM_CONTEXTMENU, w, none},
                    {child, WM_SYSKEYUP, VK_F10, static_cast<LPARAM>(0xC0000001u)}});
    EXPECT_TRUE(f10HeldAtMenu);
    EXPECT_FALSE(GetKeyState(VK_F10) < 0);  // released when the loop took the key-up

    // F10 alone makes no menu; the menu key makes one when it is released.
    win32::SetKeyState(VK_SHIFT, false);
    // Clears the first menu's messages, so a menu made by plain F10 would stand out in the next
    // comparison. Its own key messages are system keys, which the filter below leaves out.
    win32::ClearMessageLog();
    win32::PressKey(VK_F10);
    win32::PressKey(VK_APPS);
    win32::PumpUntilIdle();
    ExpectSequence(Logged({WM_KEYDOWN, WM_KEYUP, WM_CONTEXTMENU}),
                   {{child, WM_KEYDOWN, VK_APPS, 1},
                    {child, WM_KEYUP, VK_APPS, static_cast<LPARAM>(0xC0000001u)},
                    {child, WM_CONTEXTMENU, w, none},
                    {top, WM_CONTEXTMENU, w, none}});
}

TEST_F(WindowTest, ShowingActivatesAndFocusesInsideThePositionChangePairAndAVisibleWindowHearsNothingMore) {
    HWND top = Top(10, 10, 300, 200);
    win32::StartMessageLog(top);
    ShowWindow(top, SW_SHOW);
    // Activation and focus fall between WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED. Size and
    // place follow at the end, because an overlapped window first hears them when it is shown.
    EXPECT_EQ(win32::MessageNumbers(top),
              (std::vector<UINT>{WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS,
                                 WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE}));
    win32::ClearMessageLog();
    // ShowWindow returns whether the window was visible before, not whether the call succeeded.
    EXPECT_TRUE(ShowWindow(top, SW_SHOW));
    EXPECT_TRUE(ShowWindow(top, SW_SHOWNA));
    EXPECT_TRUE(win32::MessageNumbers(top).empty());
}

TEST_F(WindowTest, PopupsHearTheirSizeAndPlaceAtCreationOverlappedWindowsWhenFirstShown) {
    // Logging starts before the windows exist, because the messages sent during creation are the
    // subject here.
    win32::StartMessageLog();
    HWND popup = CreateWindowExW(0, u"W32Test", u"p", WS_POPUP, 3, 4, 50, 60, nullptr, nullptr, nullptr, nullptr);
    HWND overlapped = Top();
    EXPECT_EQ(win32::MessageNumbers(popup),
              (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}));
    // Entries 3 and 4 are the WM_SIZE and WM_MOVE of the sequence just checked. They carry the
    // width and height, then the position, that were given at creation.
    auto logged = win32::MessageLog(popup);
    EXPECT_EQ(logged[3].lParam, MAKELPARAM(50, 60));
    EXPECT_EQ(logged[4].lParam, MAKELPARAM(3, 4));
    EXPECT_EQ(win32::MessageNumbers(overlapped),
              (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE}));
    win32::ClearMessageLog();
    ShowWindow(popup, SW_SHOW);
    auto seq = win32::MessageNumbers(popup);
    EXPECT_EQ(std::count(seq.begin(), seq.end(), static_cast<UINT>(WM_SIZE)), 0);  // said already
}

TEST_F(WindowTest, DestroyingTheActiveUnownedWindowActivatesTheNextVisibleTopLevelWindow) {
    // Never shown, so it must not be chosen as the next active window.
    HWND hidden = Top();
    HWND back = Top();
    ShowWindow(back, SW_SHOW);
    HWND front = Top();
    ShowWindow(front, SW_SHOW);
    ASSERT_EQ(GetActiveWindow(), front);
    win32::StartMessageLog();
    DestroyWindow(front);
    EXPECT_EQ(GetActiveWindow(), back);
    EXPECT_EQ(GetFocus(), back);
    // Each activation message names the other window in lParam. The window being destroyed is
    // deactivated first, and the new one is still told which window it took over from.
    ExpectSequence(Logged({WM_ACTIVATE}), {{front, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(back)},
                                           {back, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(front)}});
    EXPECT_TRUE(IsWindow(hidden));
}

TEST_F(WindowTest, GetWindowTextOfAnotherThreadsWindowIsAnsweredByItsProcedure) {
    HWND top = Top();
    // Answers with a text unlike the window's real title, so the result shows that the procedure
    // was asked. The length excludes the terminator, and copying needs room for 6 + 1 units, hence
    // the check against 7.
    Hooks()[top] = [](HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& r) {
        if (msg == WM_GETTEXTLENGTH) {
            r = 6;
            return true;
        }
        if (msg != WM_GETTEXT || wParam < 7) return false;
        std::u16string text = u"answer";
        std::copy(text.begin(), text.end(), reinterpret_cast<LPWSTR>(lParam));
        reinterpret_cast<LPWSTR>(lParam)[text.size()] = 0;
        r = static_cast<LRESULT>(text.size());
        return true;
    };
    // Set last by the worker. The string and the length are not atomic, so they are read only
    // after the join.
    std::atomic<bool> finished{false};
    std::u16string read;
    int length = 0;
    std::thread worker([&] {
        WCHAR buffer[16] = {};
        int n = GetWindowTextW(top, buffer, 16);
        read.assign(buffer, static_cast<size_t>(n));
        length = GetWindowTextLengthW(top);
        finished = true;
    });
    // The window's thread answers the sends as its loop runs.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The worker's calls wait until this thread lets sent messages in. PeekMessageW does that even
    // though PM_NOREMOVE leaves posted messages in the queue. The deadline ends the polling after
    // five seconds.
    while (!finished && std::chrono::steady_clock::now() < until) {
        MSG m;
        PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    EXPECT_EQ(read, u"answer");
    EXPECT_EQ(length, 6);
}

TEST_F(WindowTest, DisablingAWindowTakesTheFocusOnlyFromTheWindowThatHasIt) {
    HWND top = Top();
    ShowWindow(top, SW_SHOW);
    HWND child = Child(top, 1);
    SetFocus(child);
    // The log runs through all three EnableWindow calls, so the final comparison also shows that
    // enabling the top window sends WM_ENABLE without a WM_CANCELMODE.
    win32::StartMessageLog();
    EnableWindow(top, FALSE);
    EXPECT_EQ(GetFocus(), child);  // Windows leaves the focus with a child of a disabled window
    EXPECT_EQ(Logged({WM_KILLFOCUS}).size(), 0u);
    EnableWindow(top, TRUE);
    EnableWindow(child, FALSE);
    // The focus is not handed to the parent or a sibling: no window has it, and WM_KILLFOCUS
    // accordingly names none.
    EXPECT_EQ(GetFocus(), nullptr);
    ExpectSequence(Logged({WM_CANCELMODE, WM_KILLFOCUS, WM_ENABLE}),
                   {{top, WM_CANCELMODE, 0, 0},
                    {top, WM_ENABLE, FALSE, 0},
                    {top, WM_ENABLE, TRUE, 0},
                    {child, WM_CANCELMODE, 0, 0},
                    {child, WM_KILLFOCUS, 0, 0},
                    {child, WM_ENABLE, FALSE, 0}});
}

TEST_F(WindowTest, TheDialogTabOrderFollowsZOrderThroughControlParentsSkippingHiddenAndDisabledControls) {
    HWND dlg = Top();
    ShowWindow(dlg, SW_SHOW);
    HWND a = Child(dlg, 1, 0, 0, 10, 10, WS_VISIBLE | WS_TABSTOP);
    // The group is no tab stop itself. WS_EX_CONTROLPARENT makes the search go into it, so its
    // child takes the group's place in the order.
    HWND group = CreateWindowExW(WS_EX_CONTROLPARENT, u"W32Test", u"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, dlg,
                                 reinterpret_cast<HMENU>(2), nullptr, nullptr);
    HWND b = Child(group, 3, 0, 0, 10, 10, WS_VISIBLE | WS_TABSTOP);
    Child(dlg, 4, 0, 0, 10, 10, WS_TABSTOP);                             // hidden
    Child(dlg, 5, 0, 0, 10, 10, WS_VISIBLE | WS_TABSTOP | WS_DISABLED);  // disabled
    Child(dlg, 6, 0, 0, 10, 10, WS_VISIBLE);                             // no tab stop
    HWND c = Child(dlg, 7, 0, 0, 10, 10, WS_VISIBLE | WS_TABSTOP);
    struct Step {
        HWND from;
        BOOL previous;
        HWND to;
    };
    // The stops are a, b and c, in a ring. Going forward from b passes over the three unsuitable
    // controls to c, and from c wraps round to a. Starting from null gives the first stop going
    // forward and the last going back.
    for (Step s : {Step{nullptr, FALSE, a}, Step{a, FALSE, b}, Step{b, FALSE, c}, Step{c, FALSE, a},
                   Step{nullptr, TRUE, c}, Step{a, TRUE, c}, Step{c, TRUE, b}, Step{b, TRUE, a}}) {
        EXPECT_EQ(GetNextDlgTabItem(dlg, s.from, s.previous), s.to);
    }
}
