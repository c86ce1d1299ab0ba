// The meeting menu in the host's main menu, in contact menus and as the tab's pop-up: which items show, enabled or
// not, for the selected meeting, and what choosing each one reaches.
#include "commands_fixture.h"
#include "fw/DesktopShareEvents.h"
#include "fw/Events.h"

namespace {

using commandstest::CommandsCaseTest;
using commandstest::CommandsTest;
using commandstest::kDay;
using commandstest::kMainMenu;
using commandstest::MakeMeeting;
using Items = std::vector<std::string>;

// Each expected item is written as its command's name, then =1 for enabled or =0 for disabled.
// main also lists the disabled items, while popup holds the enabled ones it shows. The clock's
// defaults let a row leave it out when 9:00 will do.
struct MenuCase {
    const char* name;
    bool host;
    int type;
    int dayOffset;  // the meeting's day, shown in the tab, from today
    int hour, minute;
    bool inProgress;
    bool notReady;  // neither the meeting account nor the calendar is ready
    Items main;     // in DPL mode, so without the share item
    Items popup;
    int nowHour = 9, nowMinute = 0;  // the clock when the tab opens
};

void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

class MenuRulesTest : public CommandsCaseTest<MenuCase> {};

TEST_P(MenuRulesTest, ItemsAndTheirEnablingFollowTheSelectedMeeting) {
    const MenuCase& c = GetParam();
    fw::Meeting m = MakeMeeting("m1", kDay + c.dayOffset, c.hour, c.minute, 60, c.host, c.type);
    m.inProgress = c.inProgress;
    world().meetings().add(m);
    // The clock is set before the tab opens, since both the day it shows and whether a meeting is
    // current depend on it.
    clock.set(tabtest::kYear, tabtest::kMonth, kDay, c.nowHour, c.nowMinute);
    openWithMenu();
    for (int i = 0; i < (c.dayOffset < 0 ? -c.dayOffset : c.dayOffset); ++i)
        pressHeader(c.dayOffset < 0 ? 20024 : 20025);
    ASSERT_EQ(read().rows.size(), 1u) << describe();
    clickRow(0, 2001);
    // The main menu is built for the selected meeting, so an unselected row would make the
    // expectations below meaningless.
    ASSERT_TRUE(read().rows[0].selected) << describe();
    // Readiness is withdrawn after the row is listed and selected; withdrawn earlier, there might
    // be no row to open a menu for.
    if (c.notReady) {
        world().answers().set("isMeetingAccountReady", 0);
        world().answers().set("isCalendarReady", 0);
    }

    EXPECT_EQ(openMainMenu(), c.main);
    EXPECT_EQ(client.shellMenuClosed(kMainMenu), S_OK);
    // Closing the menu must take its items away, so that the pop-up below starts from nothing.
    EXPECT_TRUE(itemsOf(kMainMenu).empty());

    EXPECT_EQ(rightClickList(), c.popup);
    // Closed without a choice: nothing ran.
    EXPECT_EQ(calls("joinMeeting"), 0u);
    EXPECT_EQ(calls("requestMeetingInfo"), 0u);
}

// The first item is StartCommand for a host and JoinCommand for an attendee. In
// HostOnlineTomorrowCurrent the clock is 23:40 and the start 0:15, 35 minutes ahead, so Start is
// enabled; in HostOnlineTomorrow the start is 25 hours ahead and it is not. popup repeats the
// enabled items of main, except in the last row, where Refresh is enabled in the main menu yet
// missing from the pop-up.
const MenuCase kMenuCases[] = {
    {"AttendeeOnlineToday", false, 2, 0, 10, 0, false, false,
     {"JoinCommand=1", "StartInstanceCommand=0", "ViewCommand=1", "SendRemindCommand=0", "RefreshCommand=1"},
     {"JoinCommand=1", "ViewCommand=1", "RefreshCommand=1"}},
    {"AttendeeOnlineYesterday", false, 2, -1, 10, 0, false, false,
     {"JoinCommand=0", "StartInstanceCommand=0", "ViewCommand=1", "SendRemindCommand=0", "RefreshCommand=1"},
     {"ViewCommand=1", "RefreshCommand=1"}},
    {"HostOnlineTomorrow", true, 1, 1, 10, 0, false, false,
     {"StartCommand=0", "StartInstanceCommand=0", "ViewCommand=1", "SendRemindCommand=1", "RefreshCommand=1"},
     {"ViewCommand=1", "SendRemindCommand=1", "RefreshCommand=1"}},
    {"HostOnlineToday", true, 1, 0, 9, 30, false, false,
     {"StartCommand=1", "StartInstanceCommand=0", "ViewCommand=1", "SendRemindCommand=1", "RefreshCommand=1"},
     {"StartCommand=1", "ViewCommand=1", "SendRemindCommand=1", "RefreshCommand=1"}},
    // Within the hour before its start the host may already start tomorrow's meeting.
    {"HostOnlineTomorrowCurrent", true, 1, 1, 0, 15, false, false,
     {"StartCommand=1", "StartInstanceCommand=0", "ViewCommand=1", "SendRemindCommand=1", "RefreshCommand=1"},
     {"StartCommand=1", "ViewCommand=1", "SendRemindCommand=1", "RefreshCommand=1"}, 23, 40},
    {"HostCalendarOnlyCurrent", true, 0, 0, 9, 30, false, false,
     {"StartCommand=0", "StartInstanceCommand=1", "ViewCommand=1", "SendRemindCommand=1", "RefreshCommand=1"},
     {"StartInstanceCommand=1", "ViewCommand=1", "SendRemindCommand=1", "RefreshCommand=1"}},
    {"HostCalendarOnlyLater", true, 0, 0, 14, 0, false, false,
     {"StartCommand=0", "StartInstanceCommand=0", "ViewCommand=1", "SendRemindCommand=1", "RefreshCommand=1"},
     {"ViewCommand=1", "SendRemindCommand=1", "RefreshCommand=1"}},
    {"AttendeeInProgress", false, 2, 0, 8, 30, true, false,
     {"JoinCommand=0", "StartInstanceCommand=0", "ViewCommand=1", "SendRemindCommand=0", "RefreshCommand=1"},
     {"ViewCommand=1", "RefreshCommand=1"}},
    {"NeitherAccountNorCalendarReady", false, 2, 0, 10, 0, false, true,
     {"JoinCommand=1", "StartInstanceCommand=0", "ViewCommand=0", "SendRemindCommand=0", "RefreshCommand=1"},
     {"JoinCommand=1"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, MenuRulesTest, ::testing::ValuesIn(kMenuCases),
                         [](const auto& info) { return std::string(info.param.name); });

std::string FieldOf(const fw::SentTelemetryRecord& record, const std::string& key) {
    for (const fw::TelemetryField& f : record.fields)
        if (f.key == key)
            return f.value;
    return "<none>";
}

// The meeting the last command asked for starts and ends: the type its telemetry record carries.
std::string MeetingTypeOnceItRan(host::Client& client) {
    fw::World& world = client.framework();
    // Earlier records are dropped first, so a meeting record found below belongs to this start and
    // end.
    world.telemetry().clear();
    fw::MeetingEvents(world).meetingStarted("key", "session", true);
    fw::MeetingEvents(world).meetingEnded("key", "session", false);
    // The record is looked for after the queue has run, since the two events may still be waiting
    // in it.
    client.pumpUntilIdle();
    for (const fw::SentTelemetryRecord& r : world.telemetry().sent())
        if (r.eventName == "meeting")
            return FieldOf(r, "meeting_type");
    return "<none>";
}

TEST_F(CommandsTest, EachPopupCommandReachesItsFrameworkCallOrDialog) {
    world().meetings().add(MakeMeeting("m1", kDay, 9, 30, 60, true, 1));
    openWithMenu();
    clickRow(0, 2001);

    rightClickList(u"StartCommand");
    EXPECT_EQ(world().calls().last("joinMeeting"), "m1");
    EXPECT_EQ(MeetingTypeOnceItRan(client), "scheduled");

    // The count is taken just before the command because opening the tab lists meetings too. Any
    // increase will do: the test does not fix how many requests one refresh makes.
    const size_t lists = calls("listMeetings");
    rightClickList(u"RefreshCommand");
    EXPECT_GT(calls("listMeetings"), lists);

    // The refresh has listed the meetings anew, so the row is picked again before the commands
    // that act on it.
    clickRow(0, 2001);
    rightClickList(u"ViewCommand");
    EXPECT_EQ(world().calls().last("viewMeetingDetail"), "m1");

    rightClickList(u"SendRemindCommand");
    EXPECT_EQ(world().calls().last("requestMeetingInfo"), "m1");
    HWND remind = dialogTitled(u"Send attendee reminders");
    ASSERT_NE(remind, nullptr);
    EXPECT_TRUE(IsWindowVisible(remind));
    // The dialog stays disabled until the meeting's info arrives, so an enabled control shows that
    // the request above was also answered.
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(remind, 20154)));
}

TEST_F(CommandsTest, MeetNowStartsTheCalendarMeetingOnlineOrAnInstantMeeting) {
    fw::Meeting m = MakeMeeting("cal", kDay, 9, 30, 60, true, 0);
    world().meetings().add(m);
    openWithMenu();
    clickRow(0, 2001);
    // A type 0 meeting is started through joinMeeting with its own id, not as an instant meeting.
    // Its telemetry type, "Start-Online", sets it apart from the "scheduled" of a type 1 meeting
    // and the "instant" of the contact menu below.
    rightClickList(u"StartInstanceCommand");
    EXPECT_EQ(world().calls().last("joinMeeting"), "cal");
    EXPECT_EQ(calls("startInstantMeeting"), 0u);
    EXPECT_EQ(MeetingTypeOnceItRan(client), "Start-Online");

    // A contact menu for two contacts, in DPL mode: no share, Meet Now invites both.
    auto contacts = host::chatContext(-1, {"cy@corp.example", "di@corp.example"});
    // The id -1 makes a context without a conversation, so the menu has just the contacts to go
    // by. The same context goes to the command, which takes its invitees from there.
    ASSERT_EQ(client.shellMenuShowing(90, u"ContactMenu", contacts), S_OK);
    EXPECT_EQ(itemsOf(90), (Items{"StartInstanceCommand=1"}));
    ASSERT_EQ(client.shellMenuCommand(itemId(90, u"StartInstanceCommand"), contacts), S_OK);
    // Both addresses travel in one string, joined by a semicolon in the context's order, with
    // nothing before the comma.
    EXPECT_EQ(world().calls().last("startInstantMeeting"), ", cy@corp.example;di@corp.example");
    EXPECT_EQ(MeetingTypeOnceItRan(client), "instant");
}

// With a Meravo presence server the menus are not in DPL mode and offer Share screen.
class ShareMenuTest : public CommandsTest {
protected:
    // The setting is written after the base set-up and before a test opens the tab, so the menus
    // are first built with it in place.
    void SetUp() override {
        CommandsTest::SetUp();
        world().config().set(u"PresenceServerType", u"Meravo");
    }
    // Shows a contact menu and returns its items. The context stays in m_context because a later
    // shellMenuCommand must be given the one its menu was shown for; each further call replaces
    // it.
    Items contactMenu(LONG menuId, const std::vector<std::string>& contacts) {
        m_context = host::chatContext(-1, contacts);
        EXPECT_EQ(client.shellMenuShowing(menuId, u"ContactMenu", m_context), S_OK);
        return itemsOf(menuId);
    }
};

TEST_F(ShareMenuTest, ShareIsEnabledForExactlyOneContactAndRepeatsCountOnce) {
    openWithMenu();
    // The hub's own selection names no contact.
    EXPECT_EQ(openMainMenu().front(), "ShareCommand=0");
    EXPECT_EQ(contactMenu(90, {"cy@corp.example"}), (Items{"ShareCommand=1", "StartInstanceCommand=1"}));
    EXPECT_EQ(contactMenu(91, {"cy@corp.example", "di@corp.example"}),
              (Items{"ShareCommand=0", "StartInstanceCommand=1"}));
    // The same address twice counts as one contact: sharing stays enabled, where two different
    // addresses disabled it.
    EXPECT_EQ(contactMenu(92, {"cy@corp.example", "cy@corp.example"}),
              (Items{"ShareCommand=1", "StartInstanceCommand=1"}));
    // m_context is now the one from menu 92, the last shown, so the id must be looked up in that
    // menu as well.
    ASSERT_EQ(client.shellMenuCommand(itemId(92, u"StartInstanceCommand"), m_context), S_OK);
    EXPECT_EQ(world().calls().last("startInstantMeeting"), ", cy@corp.example");
}

TEST_F(ShareMenuTest, ShareFromAContactMenuSharesAndIsRecordedAsTheSharers) {
    openWithMenu();
    contactMenu(90, {"cy@corp.example"});
    ASSERT_EQ(client.shellMenuCommand(itemId(90, u"ShareCommand"), m_context), S_OK);
    client.pumpUntilIdle();
    EXPECT_EQ(world().calls().last("startDesktopShare"), "cy@corp.example");

    // The share never starts.
    fw::DesktopShareEvents(world()).sharingStopped();
    client.pumpUntilIdle();
    const auto& records = world().telemetry().sent();
    // Exactly one record also rules out a second one for the same share, for instance under
    // another role.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].eventName, "im_only_desktop_share");
    EXPECT_EQ(FieldOf(records[0], "role"), "sharer");
    EXPECT_EQ(FieldOf(records[0], "connection_failed"), "true");
    EXPECT_EQ(FieldOf(records[0], "initiation_point"), "right_click_menu");
}

TEST_F(CommandsTest, EachPopupShowsOnlyTheItemsOfTheMeetingItOpensOver) {
    world().meetings().add(MakeMeeting("m1", kDay, 9, 30, 60, false, 2));
    world().meetings().add(MakeMeeting("m2", kDay, 11, 0, 60, true, 1));
    openWithMenu();
    // An empty command name opens the pop-up and chooses nothing. No row is clicked first, so each
    // menu must follow the row under the pointer; the second must not keep the attendee's
    // JoinCommand from the first.
    EXPECT_EQ(rightClickList(u"", 0), (Items{"JoinCommand=1", "ViewCommand=1", "RefreshCommand=1"}));
    EXPECT_EQ(rightClickList(u"", 1),
              (Items{"StartCommand=1", "ViewCommand=1", "SendRemindCommand=1", "RefreshCommand=1"}));
}

TEST_F(CommandsTest, SendRemindersOpensTheDialogEnabledAtOnceWhenTheRequestFails) {
    world().meetings().add(MakeMeeting("m1", kDay, 9, 30, 60, true, 1));
    // With -1 the request fails and no info will follow. A dialog that waited for it would stay
    // disabled for good, so its controls must be usable at once.
    world().answers().set("requestMeetingInfo", -1);
    HWND remind = openRemind();
    ASSERT_NE(remind, nullptr);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(remind, 20154)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(remind, 20099)));
}

TEST_F(CommandsTest, RemindDialogWaitsDisabledUntilTheMeetingInfoArrives) {
    world().meetings().add(MakeMeeting("m1", kDay, 9, 30, 60, true, 1));
    openWithMenu();
    clickRow(0, 2001);
    openMainMenu();
    // Item ids belong to the menu being shown, so this one is read after openMainMenu. The command
    // is then sent directly, which leaves the message loop alone until the disabled state has been
    // checked.
    const LONG id = itemId(kMainMenu, u"SendRemindCommand");
    ASSERT_EQ(client.shellMenuCommand(id, m_context), S_OK);
    // Before the loop runs the info's message is still queued: the dialog shows disabled.
    HWND remind = dialogTitled(u"Send attendee reminders");
    ASSERT_NE(remind, nullptr);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(remind, 20154)));
    client.pumpUntilIdle();
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(remind, 20154)));
    // The same window handle shows that the info enabled the waiting dialog and did not replace it
    // with a new one.
    EXPECT_EQ(dialogTitled(u"Send attendee reminders"), remind);
}

// While the list cannot be asked for (the account turned unusable and there is no calendar), the pop-up offers no
// Refresh.
TEST_F(CommandsTest, ThePopupOffersNoRefreshWhileTheListIsBlocked) {
    world().meetings().add(MakeMeeting("m1", kDay, 10, 0, 60, false, 2));
    openWithMenu();
    clickRow(0, 2001);
    // The list is blocked after the row is shown and selected, so there is still a meeting to open
    // the menu over. Join and View remain because they concern that meeting, not the list.
    world().meetingAccountUsable(false);
    world().answers().set("isCalendarReady", 0);
    EXPECT_EQ(rightClickList(), (Items{"JoinCommand=1", "ViewCommand=1"}));
}

// The host asks for its tab's selection and reads the selected meeting by the shared key: the row the user picked.
TEST_F(CommandsTest, TheHostsSelectionContextNamesTheSelectedRowsMeeting) {
    world().meetings().add(MakeMeeting("m1", kDay, 9, 30, 60, true, 1));
    world().meetings().add(MakeMeeting("m2", kDay, 11, 0, 60, true, 1));
    openWithMenu();
    const auto selected = [&] {
        auto context = std::make_shared<KelvoSelectionContextStruct>();
        EXPECT_EQ(client.selectionContextWanted(context), S_OK);
        ATL::CComBSTR key(u"{39241FB6-D8B4-476D-9C44-911970C76113}");
        BSTR id = context->GetProperty(key);
        return id ? tabtest::u8(std::u16string(id, SysStringLen(id))) : std::string("<none>");
    };
    // The second row goes first: an answer that merely named the first meeting would fail here,
    // and one that never changed would fail on the next click.
    clickRow(1, 2001);
    EXPECT_EQ(selected(), "m2");
    clickRow(0, 2001);
    EXPECT_EQ(selected(), "m1");
}

}  // namespace
