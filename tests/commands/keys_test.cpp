// The tab's keys: J and W through the host's shortcut listener, Shift+F10 for the context menu, and the settings
// links.
#include "commands_fixture.h"

namespace {

using commandstest::CommandsCaseTest;
using commandstest::CommandsTest;
using commandstest::kDay;
using commandstest::MakeMeeting;

// One meeting per case. host, type, hour and the day kDay + dayOffset go to MakeMeeting, and
// inProgress is set on the result. With serviceEnabled false, isMeetingServiceEnabled answers 0
// from just before the key press. joins tells whether J must lead to one joinMeeting call or to
// none.
struct JoinCase {
    const char* name;
    bool host;
    int type;
    int dayOffset;
    int hour;
    bool inProgress;
    bool serviceEnabled;
    bool joins;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in a failure
// instead of its raw bytes.
void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.name; }

class JoinKeyTest : public CommandsCaseTest<JoinCase> {};

TEST_P(JoinKeyTest, JJoinsTheSelectedMeetingWhenItsDayAllows) {
    const JoinCase& c = GetParam();
    fw::Meeting m = MakeMeeting("m1", kDay + c.dayOffset, c.hour, 30, 60, c.host, c.type);
    m.inProgress = c.inProgress;
    world().meetings().add(m);
    openWithMenu();
    // The loop runs once per day of distance and the sign picks the header button: -1 presses
    // 20024 once, 1 presses 20025 once, and 0 leaves the tab on today.
    for (int i = 0; i < (c.dayOffset < 0 ? -c.dayOffset : c.dayOffset); ++i)
        pressHeader(c.dayOffset < 0 ? 20024 : 20025);
    clickRow(0, 2001);
    // The service goes off after the row is shown and selected, so the key press is what meets the
    // disabled service, not the opening of the tab.
    if (!c.serviceEnabled)
        world().answers().set("isMeetingServiceEnabled", 0);
    // Handled whether or not it joins.
    EXPECT_TRUE(pressJ());
    EXPECT_EQ(calls("joinMeeting"), c.joins ? 1u : 0u);
}

// The rows come in contrasting pairs. Yesterday's online meeting joins for its host but not for an
// attendee; an attendee's joins today but not tomorrow; the host's type 0 meeting at 9 joins with
// the service on and not with it off.
const JoinCase kJoinCases[] = {
    {"HostOnlinePastDay", true, 1, -1, 9, false, true, true},
    {"AttendeeOnlinePastDay", false, 1, -1, 9, false, true, false},
    {"AttendeeOnlineToday", false, 2, 0, 10, false, true, true},
    {"AttendeeOnlineTomorrow", false, 2, 1, 10, false, true, false},
    {"HostOnlineTomorrowNotCurrent", true, 3, 1, 10, false, true, false},
    {"HostCalendarOnlyCurrentServiceOn", true, 0, 0, 9, false, true, true},
    {"HostCalendarOnlyCurrentServiceOff", true, 0, 0, 9, false, false, false},
    {"AttendeeCalendarOnlyToday", false, 0, 0, 9, false, true, false},
    {"InProgress", true, 1, 0, 8, true, true, false},
};

// The generator turns each name into part of the test's name, so names must be unique and hold
// nothing but letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, JoinKeyTest, ::testing::ValuesIn(kJoinCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandsTest, JWithoutASelectedRowAndWStartingMeetNow) {
    openWithMenu();
    EXPECT_TRUE(pressJ());
    EXPECT_EQ(calls("joinMeeting"), 0u);
    EXPECT_TRUE(pressW());
    EXPECT_EQ(calls("startInstantMeeting"), 1u);
    // Hidden, the tab leaves both keys to others.
    ShowWindow(client.hub().window(), SW_HIDE);
    // Hidden, the tab reports both keys as not handled, unlike the J above that was handled
    // without joining. The count below is still the 1 from the first W.
    EXPECT_FALSE(pressW());
    EXPECT_FALSE(pressJ());
    EXPECT_EQ(calls("startInstantMeeting"), 1u);
}

TEST_F(CommandsTest, TheShortcutsGoWithTheTabsWindow) {
    openWithMenu();
    // Instance() is shared by the whole process, so the exact 2 also requires that no earlier test
    // left a shortcut registered.
    EXPECT_EQ(pluginutils::ShortcutKeysListener::Instance().Count(), 2u);
    DestroyWindow(tab());
    client.pumpUntilIdle();
    EXPECT_EQ(pluginutils::ShortcutKeysListener::Instance().Count(), 0u);
}

TEST_F(CommandsTest, ShiftF10OpensTheMenuAtTheSelectedRowOrTheListsCentre) {
    // Tomorrow's meetings: nothing is selected by itself.
    world().meetings().add(MakeMeeting("m1", kDay + 1, 10, 0, 60));
    world().meetings().add(MakeMeeting("m2", kDay + 1, 11, 0, 60));
    openWithMenu();
    pressHeader(20025);
    ASSERT_EQ(items().size(), 2u) << describe();
    // The menu runs its own modal loop, so the script that measures and dismisses it must be
    // queued before the key is pressed. The script dismisses the menu so that the loop can return.
    // If no menu opens, the result stays (-1, -1) and the comparisons fail.
    const auto anchorOfMenu = [&] {
        POINT at{-1, -1};
        W32ScriptModalIdle([&] {
            RECT r{};
            GetWindowRect(win32::OpenMenuWindow(), &r);
            at = {r.left, r.top};
            win32::DismissMenu();
        });
        SetFocus(tree());
        win32::SetKeyState(VK_SHIFT, true);
        EXPECT_TRUE(win32::PressKey(VK_F10));
        client.pumpUntilIdle();
        // Shift is released after the pump, once the menu has come and gone, so that the row click
        // later in the test is not taken with Shift held.
        win32::SetKeyState(VK_SHIFT, false);
        return at;
    };
    RECT list{};
    // The expected anchor comes from the tree's parent window, not from the tree itself. With
    // edges at 100 and 300 the menu's left edge must be at 200.
    GetWindowRect(GetParent(tree()), &list);
    POINT at = anchorOfMenu();
    EXPECT_EQ(at.x, (list.left + list.right) / 2);
    EXPECT_EQ(at.y, (list.top + list.bottom) / 2);

    clickRow(1, 2001);
    RECT row = items()[1].GetItemRect();
    // GetItemRect is relative to the tree while the menu's rectangle is in screen coordinates.
    // Passing the RECT as two points converts both corners.
    MapWindowPoints(tree(), nullptr, reinterpret_cast<POINT*>(&row), 2);
    at = anchorOfMenu();
    EXPECT_EQ(at.x, (row.left + row.right) / 2);
    EXPECT_EQ(at.y, (row.top + row.bottom) / 2);
}

TEST_F(CommandsTest, ARightClickOutsideTheListOpensNoMenu) {
    world().meetings().add(MakeMeeting("m1", kDay, 10, 0, 60));
    openWithMenu();
    RECT panel{};
    // WM_CONTEXTMENU carries screen coordinates, so the point is built from the tab's window
    // rectangle.
    GetWindowRect(tab(), &panel);
    // The day header's strip, above the list.
    SendMessageW(tab(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tab()), MAKELPARAM(panel.left + 5, panel.top + 5));
    EXPECT_EQ(win32::OpenMenu(), nullptr);
    EXPECT_EQ(client.shellMenuEvents().events().size(), 1u);  // only the pop-up's creation
}

struct LinkCase {
    const char* name;
    bool serviceEnabled;  // with the service, the account cannot list; without, there is no calendar
    int link;
    const char* page;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class SettingsLinkTest : public CommandsCaseTest<LinkCase> {};

// The link sits in a container of the message area; the click has to climb from there to the tab.
TEST_P(SettingsLinkTest, AClickOnTheLinkShowsItsOptionsPage) {
    const LinkCase& c = GetParam();
    world().answers().set("isMeetingAccountReady", 0);
    world().answers().set("isCalendarReady", 0);
    if (!c.serviceEnabled)
        world().answers().set("isMeetingServiceEnabled", 0);
    openWithMenu();
    QZ::CTklWin* link = control(c.link);
    ASSERT_NE(link, nullptr);
    // The click goes to a screen position, so a hidden link would let it land on whatever lies
    // there instead.
    ASSERT_TRUE(IsWindowVisible(link->GetHWND())) << describe();
    clickOnScreen(middleOf(link->GetHWND()));
    // Comparing the whole list of showTab pages also fails when a page is shown twice or another
    // one follows.
    std::vector<std::string> shown;
    for (const host::OptionsCall& call : client.optionsWindow().calls())
        if (call.operation == "showTab")
            shown.push_back(commandstest::u8(call.pageId));
    EXPECT_EQ(shown, (std::vector<std::string>{c.page}));
}

INSTANTIATE_TEST_SUITE_P(Links, SettingsLinkTest,
                         ::testing::Values(LinkCase{"MeetingsSettings", true, 50325, "Meetings"},
                                           LinkCase{"CalendarSettings", false, 50335, "Integration"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

struct TabKeyCase {
    const char* name;
    bool shift;
    int focus;  // the control with the focus: 20027 Refresh, 20079 Meet Now, 20081 the list
    bool selects;
};

void PrintTo(const TabKeyCase& c, std::ostream* os) { *os << c.name; }

class TabKeyTest : public CommandsCaseTest<TabKeyCase> {};

// Searches depth first and returns the first window with the id, or null. GetDlgItem would look at
// direct children alone, and the controls may sit in nested containers. The parent itself is not
// tested.
HWND Descendant(HWND parent, int id) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetDlgCtrlID(child) == id) return child;
        if (HWND found = Descendant(child, id)) return found;
    }
    return nullptr;
}

// Tab from Refresh, or Shift+Tab from Meet Now, enters the list: its first row is selected when none is.
TEST_P(TabKeyTest, EnteringTheListSelectsTheFirstRowWhenNoneIs) {
    const TabKeyCase& c = GetParam();
    // Tomorrow's meetings: nothing is selected by itself.
    world().meetings().add(MakeMeeting("m1", kDay + 1, 10, 0, 60));
    world().meetings().add(MakeMeeting("m2", kDay + 1, 11, 0, 60));
    openWithMenu();
    pressHeader(20025);
    const auto selectedRow = [&] {
        const host::MeetingsTab shown = read();
        for (size_t i = 0; i < shown.rows.size(); ++i)
            if (shown.rows[i].selected) return static_cast<int>(i);
        return -1;
    };
    // Without this, a 0 at the end could be a selection that was there before the key.
    ASSERT_EQ(selectedRow(), -1);
    HWND focus = Descendant(tab(), c.focus);
    ASSERT_NE(focus, nullptr);
    SetFocus(focus);
    // WM_KEYDOWN does not say whether Shift is down, so the direction has to come from the key
    // state.
    win32::SetKeyState(VK_SHIFT, c.shift);
    SendMessageW(tab(), WM_KEYDOWN, VK_TAB, 0);
    win32::SetKeyState(VK_SHIFT, false);
    client.pumpUntilIdle();
    EXPECT_EQ(selectedRow(), c.selects ? 0 : -1) << describe();
}

// The list lies between Refresh and Meet Now. Moving towards it selects row 0; moving away from
// it, or starting inside it, leaves -1.
const TabKeyCase kTabKeyCases[] = {
    {"TabFromRefresh", false, 20027, true},
    {"ShiftTabFromMeetNow", true, 20079, true},
    {"ShiftTabFromRefresh", true, 20027, false},
    {"TabFromMeetNow", false, 20079, false},
    {"TabFromTheList", false, 20081, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, TabKeyTest, ::testing::ValuesIn(kTabKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Meet Now by its key needs a usable account; without one the key is taken and nothing, not even the account
// dialog, follows.
TEST_F(CommandsTest, WWithoutAUsableAccountStartsNothing) {
    openWithMenu();
    // The account fails after the tab has opened normally, so the key press is what meets it.
    world().meetingAccountUsable(false);
    bool dialogShown = false;
    // If a dialog did open, this script would note it and cancel it, so the test would fail
    // instead of hanging in the dialog's modal loop.
    W32ScriptModalIdle([&] {
        dialogShown = true;
        for (HWND w : win32::LiveWindows())
            if (QZ::CTklWin* win = QZ::CTklWin::FromHWND(w); win && win->GetElementID() == 31014)
                QZ::CTklWindowHelper::EndDialog(w, IDCANCEL);
    });
    EXPECT_TRUE(pressW());
    EXPECT_FALSE(dialogShown);
    EXPECT_EQ(calls("startInstantMeeting"), 0u);
    // When all goes well no modal loop runs and the script is still queued; left there, it could
    // run in a later one.
    win32::ClearModalScripts();
}

}  // namespace
