// The attendee-reminder and invitation dialogs: attendees picked in the host's search control, what is sent to
// each, and the message the user sees afterwards.
#include "commands_fixture.h"
#include "win32/utf.h"

namespace {

using commandstest::CommandsTest;
using commandstest::kDay;
using commandstest::kMainMenu;
using commandstest::MakeMeeting;
using commandstest::u8;

// Shared ground for the tests on the two attendee dialogs. The reminder dialog uses search control
// 1002 and sends commands of type 142; the invitation dialog uses control 1001 and type 143. In
// both, 20099 is the message text and 20154 the send button. The contact and the meeting are
// registered in SetUp because the dialogs are opened from a tab that is already showing them.
class DialogTest : public CommandsTest {
protected:
    void SetUp() override {
        CommandsTest::SetUp();
        fw::ContactInfo bo;
        bo.uri = bo.email = bo.imAddress = "bo@corp.example";
        bo.displayName = "Bo";
        world().contacts().add(bo);
        world().presence().setCapability("bo@corp.example", 26, true);
        world().meetings().add(MakeMeeting("m1", kDay, 9, 30, 60, true, 1));
    }
    // Needs the tab's window to exist, so a test calls openRemind or openWithMenu first. The
    // request is posted, not sent, so the dialog appears only while the queue is pumped; the title
    // lookup afterwards gives null if none came up.
    HWND openInvite() {
        PostMessageW(tab(), WM_USER + 6, 0, 0);
        client.pumpUntilIdle();
        return dialogTitled(u"Invite more attendees");
    }
    // The dialog may be destroyed by the time this returns, so callers check the handle with
    // IsWindow before using it again.
    void send(HWND dialog) {
        SendMessageW(dialog, WM_COMMAND, 20154, 0);
        client.pumpUntilIdle();
    }
    // One address serves as uri, IM address and e-mail, so a search pick carrying it matches this
    // contact. Presence keeps its default here, while SendTest sets it for each attendee.
    void online(const std::string& address, bool capability) {
        fw::ContactInfo c;
        c.uri = c.imAddress = c.email = address;
        world().contacts().add(c);
        world().presence().setCapability(address, 26, capability);
    }
    // Addresses come back in sending order, filtered by type, so a reminder and an invitation sent
    // in the same test can be told apart.
    std::vector<std::string> sentTo(int type) {
        std::vector<std::string> out;
        for (const fw::SentInstantMessageCommand& c : world().instantMessages().sent())
            if (c.type == type)
                out.push_back(c.address);
        return out;
    }
    // Flattens the newest message box to "kind heading: text", for example "1 Warning: Select at
    // least one attendee."; an empty string means no box was shown.
    std::string lastBox() {
        const auto& shown = client.messageBox().shown();
        if (shown.empty())
            return "";
        return std::to_string(shown.back().kind) + " " + u8(shown.back().heading) + ": " + u8(shown.back().text);
    }
};

TEST_F(DialogTest, TheRemindDialogPreselectsTheAttendeesAndSendsThemTheCommand) {
    HWND remind = openRemind();
    ASSERT_NE(remind, nullptr);
    const host::SearchControlState* search = client.searchControl().find(1002);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->name, u"MeetingInviteSearch");
    EXPECT_EQ(search->hint, u"Search directory");
    EXPECT_TRUE(search->host && IsChild(remind, search->host));
    ASSERT_TRUE(search->selection);
    // No searchPicked call has been made yet, so this one entry is the dialog's own preselection.
    ASSERT_EQ(search->selection->items.size(), 1u);
    EXPECT_EQ(std::u16string(search->selection->items[0]->field1), u"Bo");
    EXPECT_EQ(std::u16string(search->selection->items[0]->field3), u"bo@corp.example");
    EXPECT_NE(SendMessageW(remind, WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_NE(SendMessageW(remind, WM_GETICON, ICON_SMALL, 0), 0);
    // The reminder's text cannot be edited.
    EXPECT_TRUE(QZ::CTklWin::FromHWND(GetDlgItem(remind, 20099))->IsReadOnly());

    send(remind);
    EXPECT_EQ(sentTo(142), (std::vector<std::string>{"bo@corp.example"}));
    const fw::SentInstantMessageCommand command = world().instantMessages().sent().back();
    EXPECT_NE(command.payload.find("<remindInfo"), std::string::npos) << command.payload;
    EXPECT_NE(command.plainText.find("Meeting m1"), std::string::npos) << command.plainText;
    EXPECT_EQ(lastBox(), "2 Reminder sent: You have successfully sent meeting reminders to\r\nyour attendees.");
    EXPECT_FALSE(IsWindow(remind));
    // The search control goes away with its dialog, so the pointer fetched above must not be read
    // after the send.
    EXPECT_EQ(client.searchControl().find(1002), nullptr);
}

TEST_F(DialogTest, BothDialogsOpenAtOnceAndEachKeepsItsOwnPick) {
    HWND remind = openRemind();
    HWND invite = openInvite();
    ASSERT_NE(remind, nullptr);
    ASSERT_NE(invite, nullptr);
    EXPECT_NE(remind, invite);
    EXPECT_FALSE(QZ::CTklWin::FromHWND(GetDlgItem(invite, 20099))->IsReadOnly());
    online("cy@corp.example", true);
    online("di@corp.example", true);
    // The control id alone decides which dialog gets a pick. This one replaces the preselected Bo,
    // which is why the reminder below goes to Cy only.
    ASSERT_EQ(client.searchPicked(1002, {{"Cy", "cy@corp.example", ""}}), S_OK);
    ASSERT_EQ(client.searchPicked(1001, {{"Di", "di@corp.example", ""}}), S_OK);

    // The invitation carries the text as the user edited it.
    SetWindowTextW(GetDlgItem(invite, 20099), u"Join us");
    // The invitation goes out first on purpose: the check on front() below relies on it being the
    // oldest sent command.
    send(invite);
    send(remind);
    EXPECT_EQ(sentTo(143), (std::vector<std::string>{"di@corp.example"}));
    EXPECT_EQ(sentTo(142), (std::vector<std::string>{"cy@corp.example"}));
    EXPECT_EQ(world().instantMessages().sent().front().plainText, "Join us");

    // A closed dialog is made anew when asked for again.
    HWND again = openInvite();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(IsWindowVisible(again));
}

// One picked attendee together with the state that decides how the reminder reaches them.
struct Attendee {
    const char* address;
    const char* email;  // "" for none
    int presence;       // 2 online
    bool capability;
    int policy;  // 0 allowed
};

// The inputs of one send and everything expected from it. An emailAnswer of 0 lets the mail
// succeed and 1 makes it fail; a calendarType of 2 is the Notes case.
struct SendCase {
    const char* name;
    std::vector<Attendee> attendees;
    int calendarType;
    int emailAnswer;
    std::vector<std::string> commands;
    std::vector<std::string> chats;
    std::string recipients;  // "" when no e-mail went out
    std::string box;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SendCase; failures then show the case name instead of raw bytes.
void PrintTo(const SendCase& c, std::ostream* os) { *os << c.name; }

// Built on the commands fixture and not on DialogTest, so Bo is absent and the test body adds its
// own meeting.
class SendTest : public commandstest::CommandsTestT<::testing::TestWithParam<SendCase>> {};

// An online attendee with the capability gets a command, or a chat if the policy refuses it;
// online without the capability, they are only listed in a warning. An offline attendee is mailed
// at the picked e-mail, or at the address when that is empty. All mail goes out as a single
// sendEmail call.
TEST_P(SendTest, EachAttendeeGetsACommandAChatAnEmailOrNothing) {
    const SendCase& c = GetParam();
    world().meetings().add(MakeMeeting("m1", kDay, 9, 30, 60, true, 1));
    // Both answers are set before the dialog opens, so they are in place whenever the plug-in asks
    // for them.
    world().answers().set("getCalendarType", c.calendarType);
    world().answers().set("sendEmail", c.emailAnswer);
    std::vector<host::SearchPick> picks;
    for (const Attendee& a : c.attendees) {
        fw::ContactInfo contact;
        contact.uri = contact.imAddress = a.address;
        contact.presence = a.presence;
        world().contacts().add(contact);
        world().presence().setCapability(a.address, 26, a.capability);
        world().presence().setPolicy(a.address, 0, a.policy);
        picks.push_back({a.address, a.address, a.email});
    }
    HWND remind = openRemind();
    ASSERT_NE(remind, nullptr);
    ASSERT_EQ(client.searchPicked(1002, picks), S_OK);
    SendMessageW(remind, WM_COMMAND, 20154, 0);
    client.pumpUntilIdle();

    std::vector<std::string> commands;
    // Types are not filtered here, so a stray command of another type would fail the comparison
    // too.
    for (const fw::SentInstantMessageCommand& sent : world().instantMessages().sent())
        commands.push_back(sent.address);
    EXPECT_EQ(commands, c.commands);
    std::vector<std::string> chats;
    for (const auto& call : world().calls().of("openChat"))
        chats.push_back(call.args.at(0));
    EXPECT_EQ(chats, c.chats);
    if (c.recipients.empty()) {
        EXPECT_EQ(calls("sendEmail"), 0u);
    } else {
        // Asserted rather than expected, because at(0) below needs a recorded call. Arguments 0, 1
        // and 3 hold the recipients, the subject and the meeting's key.
        ASSERT_EQ(calls("sendEmail"), 1u);
        const auto mail = world().calls().of("sendEmail").at(0).args;
        EXPECT_EQ(mail.at(0), c.recipients);
        EXPECT_EQ(mail.at(1), "Meeting reminder");
        EXPECT_EQ(mail.at(3), "key-m1");
    }
    std::string box;
    if (!client.messageBox().shown().empty()) {
        const host::ShownMessageBox& shown = client.messageBox().shown().back();
        box = std::to_string(shown.kind) + " " + u8(shown.heading) + ": " + u8(shown.text);
    }
    EXPECT_EQ(box, c.box);
}

const SendCase kSendCases[] = {
    {"OnlineWithCapabilityAndOfflineWithEmail",
     {{"on@corp.example", "", 2, true, 0}, {"off@corp.example", "off.mail@corp.example", 0, false, 0}},
     0, 0, {"on@corp.example"}, {}, "off.mail@corp.example",
     "2 Reminder sent: You have successfully sent meeting reminders to\r\nyour attendees."},
    {"PolicyRefusedOpensAChat", {{"pol@corp.example", "", 2, true, 1}}, 0, 0, {}, {"pol@corp.example"}, "",
     "2 Reminder sent: You have successfully sent meeting reminders to\r\nyour attendees."},
    {"OnlineWithoutCapabilityIsListed", {{"nocap@corp.example", "", 2, false, 0}}, 0, 0, {}, {}, "",
     "1 Warning: Cannot send instant message reminder.\r\n\r\nnocap@corp.example\r\n\r\n"},
    {"OfflineWithoutEmailIsMailedAtItsAddress", {{"x@corp.example", "", 0, false, 0}}, 0, 0, {}, {},
     "x@corp.example", "2 Reminder sent: You have successfully sent meeting reminders to\r\nyour attendees."},
    {"PlainNamesAreDroppedOutsideNotes",
     {{"a@corp.example", "", 0, false, 0}, {"dee", "", 0, false, 0}, {"b@corp.example", "", 0, false, 0}}, 0, 0,
     {}, {}, "a@corp.example;b@corp.example",
     "2 Reminder sent: You have successfully sent meeting reminders to\r\nyour attendees."},
    {"NotesJoinsWithCommasAndKeepsPlainNames",
     {{"a@corp.example", "", 0, false, 0}, {"dee", "", 0, false, 0}, {"b@corp.example", "", 0, false, 0}}, 2, 0,
     {}, {}, "a@corp.example,dee,b@corp.example",
     "2 Reminder sent: You have successfully sent meeting reminders to\r\nyour attendees."},
    {"EmailFailure", {{"off@corp.example", "", 0, false, 0}}, 0, 1, {}, {}, "off@corp.example",
     "3 Cannot send reminder: The meeting reminder cannot send to an offline invitee through email."},
};

// The names become part of the test names, so each must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SendTest, ::testing::ValuesIn(kSendCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogTest, NoAttendeeWarnsAndKeepsTheDialogWithTheSearchFocused) {
    HWND remind = openRemind();
    ASSERT_NE(remind, nullptr);
    // An empty pick clears the preselected Bo; without it the send would succeed.
    ASSERT_EQ(client.searchPicked(1002, {}), S_OK);
    send(remind);
    EXPECT_EQ(lastBox(), "1 Warning: Select at least one attendee.");
    EXPECT_TRUE(IsWindow(remind));
    EXPECT_EQ(client.searchControl().focused(), 1002);
}

TEST_F(DialogTest, TheTabsWindowTakesItsDialogsWithIt) {
    HWND remind = openRemind();
    HWND invite = openInvite();
    ASSERT_TRUE(IsWindow(remind) && IsWindow(invite));
    // Only the tab's window is destroyed directly; both dialogs and their search controls must
    // follow from that.
    DestroyWindow(tab());
    client.pumpUntilIdle();
    EXPECT_FALSE(IsWindow(remind));
    EXPECT_FALSE(IsWindow(invite));
    EXPECT_TRUE(client.searchControl().controls().empty());
    // A pick that comes afterwards reaches no dialog.
    EXPECT_EQ(client.searchPicked(1002, {{"Cy", "cy@corp.example", ""}}), S_OK);
}

}  // namespace

namespace {

TEST_F(DialogTest, TabInTheMessageMovesToSendAndShiftTabBackToTheSearch) {
    HWND remind = openRemind();
    ASSERT_NE(remind, nullptr);
    HWND message = GetDlgItem(remind, 20099);
    SetFocus(message);
    // The key goes to the dialog, not to the text control, so the dialog itself has to work out
    // the move from the current focus and the Shift state.
    SendMessageW(remind, WM_KEYDOWN, VK_TAB, 0);
    EXPECT_EQ(GetFocus(), GetDlgItem(remind, 20154));
    // The first Tab left the focus on the send button, so it is put back before trying the other
    // direction.
    SetFocus(message);
    win32::SetKeyState(VK_SHIFT, true);
    SendMessageW(remind, WM_KEYDOWN, VK_TAB, 0);
    // Shift is released at once so that it does not stay down for later key handling.
    win32::SetKeyState(VK_SHIFT, false);
    EXPECT_EQ(client.searchControl().focused(), 1002);
}

TEST_F(DialogTest, CancelClosesTheDialogAndSendsNothing) {
    HWND remind = openRemind();
    ASSERT_NE(remind, nullptr);
    // 20105 is the cancel button. Bo is preselected, so a send triggered by mistake would show up
    // in the checks below.
    SendMessageW(remind, WM_COMMAND, 20105, 0);
    client.pumpUntilIdle();
    EXPECT_FALSE(IsWindow(remind));
    EXPECT_TRUE(world().instantMessages().sent().empty());
    EXPECT_EQ(calls("sendEmail"), 0u);
}

}  // namespace

namespace {

TEST_F(DialogTest, AReshownDialogKeepsItsWindowAndTheUsersPick) {
    HWND remind = openRemind();
    ASSERT_NE(remind, nullptr);
    online("cy@corp.example", true);
    ASSERT_EQ(client.searchPicked(1002, {{"Cy", "cy@corp.example", ""}}), S_OK);
    // Chooses the command again through the menu alone, since openRemind would also reopen the tab
    // and click the row. The same handle must come back, and the later send to Cy alone shows that
    // the preselection did not overwrite the pick.
    openMainMenu();
    chooseInMainMenu(u"SendRemindCommand");
    EXPECT_EQ(dialogTitled(u"Send attendee reminders"), remind);
    send(remind);
    EXPECT_EQ(sentTo(142), (std::vector<std::string>{"cy@corp.example"}));
}

TEST_F(DialogTest, AnInvitationMailsOfflineInviteesAndShowsNoResult) {
    openWithMenu();
    HWND invite = openInvite();
    ASSERT_NE(invite, nullptr);
    // Unlike the reminder, the invitation starts with nobody picked, so sending at once brings up
    // the warning and leaves the dialog open for the next try.
    send(invite);
    EXPECT_EQ(lastBox(), "1 Warning: Enter at least one valid username or email address.");
    // Counted after the warning, so the equal count at the end proves that the successful send
    // added no box.
    const size_t boxes = client.messageBox().shown().size();
    // Eve is not among the contacts and her pick has no separate e-mail, so she is handled as
    // offline and the invitation is mailed.
    ASSERT_EQ(client.searchPicked(1001, {{"Eve", "eve@partner.example", ""}}), S_OK);
    send(invite);
    ASSERT_EQ(calls("sendEmail"), 1u);
    EXPECT_EQ(world().calls().of("sendEmail").at(0).args.at(1), "Meeting invite");
    EXPECT_EQ(client.messageBox().shown().size(), boxes);
    EXPECT_FALSE(IsWindow(invite));
}

}  // namespace
