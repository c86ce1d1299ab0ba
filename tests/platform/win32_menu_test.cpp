// Pop-up menus: TrackPopupMenu's message sequence to its owner as Windows gives it, owner-drawn items measured and
// drawn by the owner, the loop running posted messages and timers, and the choices a test makes while it is idle;
// then the client library's pop-up menu host on top of it.
#include "win32_fixture.h"

#include "MenuHost.h"

using w32test::Hooks;
using w32test::WindowTest;

namespace {

// The defaulted equality lets whole message sequences be compared in one expectation, parameters
// included.
struct Seen {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Seen&) const = default;
};

// Keeps the log's order and drops every message not asked for, so that unrelated traffic to the
// owner cannot upset an exact comparison.
std::vector<Seen> OwnerMessages(HWND owner, std::initializer_list<UINT> msgs) {
    std::vector<Seen> out;
    for (const win32::LoggedMessage& m : win32::MessageLog(owner)) {
        if (std::find(msgs.begin(), msgs.end(), m.msg) != msgs.end()) out.push_back({m.msg, m.wParam, m.lParam});
    }
    return out;
}

// WM_COMMAND is listed although some calls must not cause it: comparing against the full set then
// also proves that it was not sent.
const std::initializer_list<UINT> kMenuMessages = {WM_ENTERMENULOOP, WM_INITMENU,       WM_INITMENUPOPUP,
                                                   WM_MEASUREITEM,   WM_DRAWITEM,       WM_UNINITMENUPOPUP,
                                                   WM_MENUSELECT,    WM_EXITMENULOOP,   WM_COMMAND};

}  // namespace

TEST_F(WindowTest, TrackPopupMenuRunsAMenuLoopWithOwnerDrawnItemsAndEndsWithTheChoice) {
    HWND owner = Top(100, 100, 300, 200);
    ShowWindow(owner, SW_SHOW);
    HMENU menu = CreatePopupMenu();
    // For an owner-drawn item the text argument is plain item data. It is not read as a string but
    // comes back as itemData when the item is drawn.
    AppendMenuW(menu, MF_OWNERDRAW, 11, reinterpret_cast<LPCWSTR>(0x1111));
    AppendMenuW(menu, MF_OWNERDRAW | MF_GRAYED, 12, reinterpret_cast<LPCWSTR>(0x2222));
    std::vector<RECT> drawnAt;
    std::vector<UINT> drawnStates;
    std::vector<ULONG_PTR> drawnData;
    HDC drawnOn = nullptr;
    // A hook that returns true has answered the message, with r as the result; returning false
    // leaves the message to its normal handling.
    Hooks()[owner] = [&](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT& r) {
        if (msg == WM_MEASUREITEM) {
            auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            mis->itemWidth = 120;
            // The two heights differ so that the layout shows which answer went to which item: 30
            // for item 11, then 24 for item 12, 54 in all.
            mis->itemHeight = mis->itemID == 11 ? 30 : 24;
            r = TRUE;
            return true;
        }
        if (msg == WM_DRAWITEM) {
            auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            drawnAt.push_back(dis->rcItem);
            drawnStates.push_back(dis->itemState);
            drawnData.push_back(dis->itemData);
            drawnOn = dis->hDC;
            const char16_t text[] = u"item";
            TextOutW(dis->hDC, dis->rcItem.left, dis->rcItem.top, text, 4);
            r = TRUE;
            return true;
        }
        return false;
    };
    HWND menuWindow = nullptr;
    RECT menuRect{};
    std::vector<win32::DrawRecord> drawing;
    // TrackPopupMenu does not return until the menu ends, so the script has to be queued first;
    // the menu's loop runs it once it has nothing else to do. What the menu window shows is copied
    // out here because the window is gone afterwards.
    W32ScriptModalIdle([&] {
        EXPECT_EQ(win32::OpenMenu(), menu);
        menuWindow = win32::OpenMenuWindow();
        GetWindowRect(menuWindow, &menuRect);
        drawing = win32::WindowDrawing(menuWindow);
        EXPECT_TRUE(IsWindowVisible(menuWindow));
        EXPECT_EQ(GetActiveWindow(), owner);  // a menu does not take the activation
        EXPECT_FALSE(win32::ChooseMenuItem(12));  // grayed: the menu stays open
        EXPECT_FALSE(win32::ChooseMenuItem(99));
        EXPECT_TRUE(win32::ChooseMenuItem(11));
    });
    // Logging starts only now, so the messages caused by creating and showing the owner stay out
    // of the sequence.
    win32::StartMessageLog(owner);
    // With TPM_RETURNCMD the result is the chosen id itself, not a success flag, and no WM_COMMAND
    // follows.
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 150, 160, 0, owner, nullptr), 11);
    const WPARAM m = reinterpret_cast<WPARAM>(menu);
    // The lParam of a measure or draw message is a pointer that cannot be known beforehand, so the
    // expected rows borrow it from the log. For those rows the comparison therefore checks order,
    // number and wParam only; the hook's records cover the contents. at() throws if one of them
    // was not sent.
    const std::vector<Seen> expected = {
        {WM_ENTERMENULOOP, TRUE, 0},
        {WM_INITMENU, m, 0},
        {WM_INITMENUPOPUP, m, MAKELPARAM(0, FALSE)},
        {WM_MEASUREITEM, 0, OwnerMessages(owner, {WM_MEASUREITEM}).at(0).lParam},
        {WM_MEASUREITEM, 0, OwnerMessages(owner, {WM_MEASUREITEM}).at(1).lParam},
        {WM_DRAWITEM, 0, OwnerMessages(owner, {WM_DRAWITEM}).at(0).lParam},
        {WM_DRAWITEM, 0, OwnerMessages(owner, {WM_DRAWITEM}).at(1).lParam},
        {WM_UNINITMENUPOPUP, m, 0},
        {WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0},
        {WM_EXITMENULOOP, TRUE, 0},
    };
    EXPECT_EQ(OwnerMessages(owner, kMenuMessages), expected);
    // The owner's measures lay the items out; the menu's window is where they were drawn.
    ASSERT_EQ(drawnAt.size(), 2u);
    // Item rectangles count from the menu window's own corner, not from the screen position 150,
    // 160. The second starts where the first ends: 30 + 24 = 54.
    EXPECT_TRUE(EqualRect(&drawnAt[0], std::data({RECT{0, 0, 120, 30}})));
    EXPECT_TRUE(EqualRect(&drawnAt[1], std::data({RECT{0, 30, 120, 54}})));
    EXPECT_EQ(drawnStates, (std::vector<UINT>{0, ODS_GRAYED}));
    EXPECT_EQ(drawnData, (std::vector<ULONG_PTR>{0x1111, 0x2222}));
    EXPECT_EQ(menuRect.left, 150);
    EXPECT_EQ(menuRect.top, 160);
    EXPECT_EQ(menuRect.right - menuRect.left, 120);
    EXPECT_EQ(menuRect.bottom - menuRect.top, 54);
    // One text record for each item proves that the owner's drawing went to the menu's window.
    EXPECT_EQ(drawing.size(), 2u);
    EXPECT_NE(drawnOn, nullptr);
    EXPECT_FALSE(IsWindow(menuWindow));
    EXPECT_EQ(win32::OpenMenu(), nullptr);
    DestroyMenu(menu);
}

TEST_F(WindowTest, AMenuLoopRunsPostedMessagesAndTimersAndWithoutReturnCmdPostsTheCommand) {
    HWND owner = Top();
    ShowWindow(owner, SW_SHOW);
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 21, u"Open");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, 22, u"Close");
    std::vector<UINT> during;
    Hooks()[owner] = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT&) {
        // Only messages that arrive while the menu is open count, which shows that the menu's own
        // loop dispatched them. Returning false lets their handling go on.
        if ((msg == WM_USER + 1 || msg == WM_TIMER) && win32::OpenMenu()) during.push_back(msg);
        return false;
    };
    PostMessageW(owner, WM_USER + 1, 0, 0);
    SetTimer(owner, 5, 10, nullptr);
    win32::ManualClock clock(2026, 12, 28, 9, 0);
    // Scripts run one at a time, each when the loop is idle. This one moves the clock 20 ms, past
    // the timer's 10 ms, so WM_TIMER is handled before the next script closes the menu.
    W32ScriptModalIdle([&] { clock.advance(std::chrono::milliseconds(20)); });
    W32ScriptModalIdle([&] { EXPECT_TRUE(win32::ChooseMenuItem(22)); });
    win32::StartMessageLog(owner);
    // Without TPM_RETURNCMD the result only says that the call succeeded; the choice travels as a
    // posted WM_COMMAND.
    EXPECT_TRUE(TrackPopupMenu(menu, 0, 0, 0, 0, owner, nullptr));
    KillTimer(owner, 5);
    EXPECT_EQ(during, (std::vector<UINT>{WM_USER + 1, WM_TIMER}));
    EXPECT_TRUE(OwnerMessages(owner, {WM_COMMAND}).empty());  // posted, not yet taken
    win32::PumpUntilIdle();
    EXPECT_EQ(OwnerMessages(owner, {WM_COMMAND}), (std::vector<Seen>{{WM_COMMAND, 22, 0}}));

    // Dismissed: nothing chosen, no command; TPM_NONOTIFY leaves the owner uninformed.
    win32::ClearMessageLog();
    // The script dismisses the menu without a choice, so the result below is 0 even though
    // TPM_RETURNCMD asks for an id.
    W32ScriptModalIdle([] { EXPECT_TRUE(win32::DismissMenu()); });
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, 0, 0, 0, owner, nullptr), 0);
    win32::PumpUntilIdle();
    EXPECT_TRUE(OwnerMessages(owner, kMenuMessages).empty());
    EXPECT_FALSE(win32::DismissMenu());
    // No script is queued for this call: it has to be refused before any loop starts.
    EXPECT_FALSE(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, nullptr, nullptr));  // no owner

    // EndMenu from inside the loop ends it as a dismissal, the usual notifications included.
    win32::ClearMessageLog();
    W32ScriptModalIdle([] { EXPECT_TRUE(EndMenu()); });
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 0);
    EXPECT_EQ(win32::OpenMenu(), nullptr);
    EXPECT_EQ(OwnerMessages(owner, {WM_EXITMENULOOP}), (std::vector<Seen>{{WM_EXITMENULOOP, TRUE, 0}}));
    DestroyMenu(menu);
}

namespace {

// Notes each callback together with whether a menu was open at that moment. The expected "showing
// MeetingMenu" and "closed", both without "open", place the callbacks before the menu opens and
// after it has gone.
struct Handler : IMenuCommandHandler {
    std::vector<std::string> calls;
    void OnMenuReserved1(LONG, LONG) override {}
    void OnMenuShowing(LONG, std::u16string name, std::shared_ptr<KelvoSelectionContextStruct>) override {
        calls.push_back("showing " + std::string(name.begin(), name.end()) + (win32::OpenMenu() ? " open" : ""));
    }
    void OnMenuClosed(LONG, LONG) override { calls.push_back(win32::OpenMenu() ? "closed open" : "closed"); }
    void OnMenuReserved2(LONG) override {}
};

}  // namespace

TEST_F(WindowTest, ThePopupMenuHostShowsItsItemsInPositionOrderMeasuredAndDrawnThroughTheOwner) {
    HWND owner = Top(0, 0, 400, 300);
    ShowWindow(owner, SW_SHOW);
    Handler handler;
    PopupMenuHost host(7, u"MeetingMenu", &handler);
    // Added with position 20 before 10, so reading the ids back as 1, 2, 3 shows that the host
    // orders the items itself. The sixth argument is FALSE for item 3, which therefore cannot be
    // chosen below.
    host.AddUpdateMenuItem(2, u"Second", u"b", 20, 0, TRUE, FALSE);
    host.AddUpdateMenuItem(1, u"First", u"a", 10, 0, TRUE, FALSE);
    host.AddUpdateMenuItem(3, u"Off", u"c", 30, 0, FALSE, FALSE);
    // The owner hands the menu messages to the host, as the plug-in's window does.
    std::vector<BOOL> answers;
    Hooks()[owner] = [&](HWND, UINT msg, WPARAM w, LPARAM l, LRESULT& r) {
        if (msg == WM_MEASUREITEM) answers.push_back(host.Measure(w, l));
        else if (msg == WM_DRAWITEM) answers.push_back(host.DrawItem(w, l));
        else return false;
        r = TRUE;
        return true;
    };
    std::vector<std::u16string> texts;
    std::vector<UINT> ids;
    UINT width = 0, height = 0;
    W32ScriptModalIdle([&] {
        HMENU menu = win32::OpenMenu();
        for (int i = 0; i < GetMenuItemCount(menu); ++i) ids.push_back(GetMenuItemID(menu, i));
        // Drawing an item may leave records of other kinds too; only the text records are
        // compared, and their order is the order in which the items were drawn.
        for (const win32::DrawRecord& d : win32::WindowDrawing(win32::OpenMenuWindow()))
            if (d.kind == win32::DrawRecord::Text) texts.push_back(d.text);
        RECT r;
        GetWindowRect(win32::OpenMenuWindow(), &r);
        width = static_cast<UINT>(r.right - r.left);
        height = static_cast<UINT>(r.bottom - r.top);
        EXPECT_FALSE(win32::ChooseMenuItem(3));
        EXPECT_TRUE(win32::ChooseMenuItem(2));
    });
    EXPECT_EQ(host.ShowPopupMenu(owner, 0, 10, 10, nullptr), 2);
    EXPECT_EQ(ids, (std::vector<UINT>{1, 2, 3}));
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"First", u"Second", u"Off"}));
    // Six answers: three items, each measured once and drawn once, and the host accepted every one
    // as its own.
    EXPECT_EQ(answers, (std::vector<BOOL>(6, TRUE)));
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"showing MeetingMenu", "closed"}));
    // Measured from the texts at the owner's DPI: wider than the longest text, at least a row high each.
    EXPECT_GT(width, 2u * 16u);
    EXPECT_EQ(height, 3u * 24u);

    // At twice the DPI the owner's measures double.
    win32::SetWindowDpi(owner, 192, false);
    // The host is shown again with the same items, so a doubled height means that they were
    // measured afresh: 3 rows of 24 become 3 of 48, or 144 in all.
    UINT height2 = 0;
    W32ScriptModalIdle([&] {
        RECT r;
        GetWindowRect(win32::OpenMenuWindow(), &r);
        height2 = static_cast<UINT>(r.bottom - r.top);
        win32::DismissMenu();
    });
    EXPECT_EQ(host.ShowPopupMenu(owner, 0, 10, 10, nullptr), 0);
    EXPECT_EQ(height2, 2 * height);

    // Another host's items and other controls' items are not this host's.
    MEASUREITEMSTRUCT other{ODT_MENU, 0, 1, 0, 0, 0};
    // The item id 1 does exist in the host, but the item data is 0, so a matching id alone must
    // not be enough.
    EXPECT_FALSE(host.Measure(0, reinterpret_cast<LPARAM>(&other)));
    // This one carries the host's address as its item data and a valid id, but the control type is
    // a button's, so the host must check the type as well.
    DRAWITEMSTRUCT button{4 /* ODT_BUTTON */, 0, 1, 0, 0, nullptr, nullptr, {}, reinterpret_cast<ULONG_PTR>(&host)};
    EXPECT_FALSE(host.DrawItem(0, reinterpret_cast<LPARAM>(&button)));
}
