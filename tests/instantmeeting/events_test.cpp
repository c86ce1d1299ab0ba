// The instant meeting's events as the user sees them: the wait, error and re-invitation dialogs, the invitation
// toast, the usage counts and the meeting's telemetry.
#include "instant_fixture.h"

#include "IconsUtils.h"
#include "win32/utf.h"

using instant_test::InstantMeetingTest;

namespace {

// Layout ids of the three dialogs. The fixture looks up open dialogs by them, so several dialogs
// of one kind share an id.
constexpr int kWait = 50155;
constexpr int kWarning = 50181;
constexpr int kReInvitation = 50171;

}  // namespace

// The wait dialog is a single instance: showing it again while it is open must neither create a
// second window nor replace the first.
TEST_F(InstantMeetingTest, TheWaitDialogOpensOnceAndGoesWhenHidden) {
    signedIn();
    events().showMeetingWaitDialog();
    client.pumpUntilIdle();
    QZ::CTklWin* wait = dialog(kWait);
    ASSERT_NE(wait, nullptr);
    // The handle is kept to tell reuse from replacement after the second show, and to check the
    // window itself once the dialog has been hidden.
    const HWND first = wait->GetHWND();
    EXPECT_TRUE(wait->IsWindowVisible());
    EXPECT_EQ(wait->GetText(), u"Kelvo");
    EXPECT_EQ(text(wait, 50156), u"Communicating with the server. Please wait...");
    HMENU menu = ::GetSystemMenu(first, FALSE);
    // Either outcome is accepted, no system menu or one without items: in both the user gets no
    // menu commands from the caption.
    EXPECT_TRUE(!menu || ::GetMenuItemCount(menu) == 0);

    events().showMeetingWaitDialog();
    client.pumpUntilIdle();
    ASSERT_EQ(dialogs(kWait).size(), 1u);
    EXPECT_EQ(dialog(kWait)->GetHWND(), first);

    events().hideMeetingWaitDialog();
    client.pumpUntilIdle();
    EXPECT_TRUE(dialogs(kWait).empty());
    // An empty list only shows that the dialog is no longer registered; this shows that its window
    // was destroyed as well.
    EXPECT_FALSE(::IsWindow(first));

    events().showMeetingWaitDialog();
    client.pumpUntilIdle();
    ASSERT_EQ(dialogs(kWait).size(), 1u);
    // Closing it from its caption only takes the window down.
    ::SendMessageW(dialog(kWait)->GetHWND(), WM_CLOSE, 0, 0);
    // SendMessage returns after the window has handled the message, so the dialog must be gone
    // without a pump.
    EXPECT_TRUE(dialogs(kWait).empty());
    EXPECT_EQ(world().calls().count("startInstantMeeting"), 0u);
}

// Takes the dialogs down in two ways: by sign-out, and by uninitialising while still signed in. In
// between it checks that dialogs can be opened again after a new sign-in.
TEST_F(InstantMeetingTest, SignOutAndUnloadTakeTheOpenDialogsDown) {
    signedIn();
    events().showMeetingWaitDialog();
    events().showMeetingErrorDialog(0);
    events().meetingDeclined("s1", "bo@x");
    client.pumpUntilIdle();
    // All three must be open first, or the empty lists after the sign-out would prove nothing.
    ASSERT_EQ(dialogs(kWait).size() + dialogs(kWarning).size() + dialogs(kReInvitation).size(), 3u);
    client.signOut();
    client.pumpUntilIdle();
    EXPECT_TRUE(dialogs(kWait).empty());
    EXPECT_TRUE(dialogs(kWarning).empty());
    EXPECT_TRUE(dialogs(kReInvitation).empty());
    client.signIn();
    client.pumpUntilIdle();
    events().showMeetingWaitDialog();
    client.pumpUntilIdle();
    ASSERT_EQ(dialogs(kWait).size(), 1u);
    // Neither signOut nor stop is called before this, and no pump follows: the open dialog must be
    // gone by the time the call returns.
    client.uninitialise();
    EXPECT_TRUE(dialogs(kWait).empty());
}

namespace {

// One error code with the text and picture it must produce. The code is what the session service
// answers as its last error.
struct ErrorCase {
    int code;
    const char16_t* text;
    int picture;
};

}  // namespace

TEST_F(InstantMeetingTest, TheErrorDialogShowsTheTextOfTheLastErrorCode) {
    // Codes without a text of their own get the general sentence with the number in it, including
    // 0, negative values and numbers next to known ones, such as 10010 after 10009. Text and
    // picture are chosen separately: 16 and 10006 share a text, yet 16 shows picture 20157 and
    // 10006 shows 20124.
    const ErrorCase cases[] = {
        {16, u"Cannot start the meeting. Check that your Meravo account information is correct. Go to "
             u"File>Options>Meetings. Alternatively, contact your site administrator.", 20157},
        {10006, u"Cannot start the meeting. Check that your Meravo account information is correct. Go to "
                u"File>Options>Meetings. Alternatively, contact your site administrator.", 20124},
        {1, u"The browser is closed.", 20157},
        {18, u"Your Meravo services site is not currently configured to start a Meet Now meeting from Kelvo. "
             u"Contact your site administrator.", 20157},
        {41, u"A problem occurred with your Meravo Meeting account password. Go to your Agorix service site and "
             u"click the Login Assistance link.", 20157},
        {69, u"The meeting site certificate is not valid. Contact your system administrator for support.", 20157},
        {10001, u"This meeting might be deleted. Refresh your list of meetings.", 20157},
        {10009, u"You are already attending a Meravo meeting in this session. You cannot start another meeting at "
                u"this time.", 20124},
        {0, u"Cannot start the meeting, error code: 0", 20157},
        {-3, u"Cannot start the meeting, error code: -3", 20157},
        {12, u"Cannot start the meeting, error code: 12", 20157},
        {70, u"Cannot start the meeting, error code: 70", 20157},
        {10000, u"Cannot start the meeting, error code: 10000", 20157},
        {10003, u"Cannot start the meeting, error code: 10003", 20157},
        {10010, u"Cannot start the meeting, error code: 10010", 20157},
    };
    signedIn();
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.code);
        world().answers().set("MeetingSessionService::getLastError", c.code);
        // The event's own argument is 99 throughout and turns up in no expected text. The dialog
        // asks the service for the last error, so the answer has to be set before the event.
        events().showMeetingErrorDialog(99);
        client.pumpUntilIdle();
        QZ::CTklWin* warning = dialog(kWarning);
        ASSERT_NE(warning, nullptr);
        EXPECT_TRUE(warning->IsWindowVisible());
        EXPECT_EQ(warning->GetText(), u"Warning");
        EXPECT_EQ(text(warning, 50211), c.text);
        // The tooltip repeats the whole message, so a text too long for its control can still be
        // read.
        EXPECT_EQ(warning->GetDlgItem(50211)->GetTooltip(), c.text);
        EXPECT_EQ(warning->GetDlgItem(50241)->GetPicture(), c.picture);
        EXPECT_EQ(text(warning, 50185), u"The Meravo meeting is not available.");
        // OK closes it; the next error opens a new one.
        warning->GetDlgItem(50190)->Click();
        client.pumpUntilIdle();
        EXPECT_TRUE(dialogs(kWarning).empty());
    }
}

// The text of an open dialog follows the newest error, but its picture does not go back from 20124
// to 20157.
TEST_F(InstantMeetingTest, ASecondErrorUpdatesTheOpenDialogAndItsPictureStaysInformational) {
    signedIn();
    world().answers().set("MeetingSessionService::getLastError", 10004);
    events().showMeetingErrorDialog(0);
    client.pumpUntilIdle();
    QZ::CTklWin* warning = dialog(kWarning);
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->GetDlgItem(50241)->GetPicture(), 20124);

    // In a new dialog this code gives picture 20157, as the end of the test shows, so a 20124 seen
    // after it can only have been kept.
    world().answers().set("MeetingSessionService::getLastError", 5);
    events().showMeetingErrorDialog(0);
    client.pumpUntilIdle();
    ASSERT_EQ(dialogs(kWarning).size(), 1u);
    EXPECT_EQ(text(dialog(kWarning), 50211),
              u"The username or password for your Meravo meeting account is not correct. Contact your site "
              u"administrator.");
    EXPECT_EQ(dialog(kWarning)->GetDlgItem(50241)->GetPicture(), 20124);

    // Closed from its caption, it leaves the dialog manager; a later error opens a fresh one.
    ::SendMessageW(dialog(kWarning)->GetHWND(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(dialogs(kWarning).empty());
    events().showMeetingErrorDialog(0);
    client.pumpUntilIdle();
    ASSERT_EQ(dialogs(kWarning).size(), 1u);
    // The last error is still 5. The other picture shows that the earlier one belonged to the
    // closed dialog and was not remembered beyond it.
    EXPECT_EQ(dialog(kWarning)->GetDlgItem(50241)->GetPicture(), 20157);
}

// Dialogs are kept per buddy: a repeated decline reuses the buddy's dialog, while another buddy's
// decline opens one beside it. The contact is added first so that its display name is there when
// the text is made.
TEST_F(InstantMeetingTest, ADeclineOpensOneReInvitationDialogPerBuddy) {
    world().contacts().add({.uri = "bo@x", .displayName = "Bo Berg"});
    signedIn();
    events().meetingDeclined("s1", "bo@x");
    client.pumpUntilIdle();
    QZ::CTklWin* again = dialog(kReInvitation);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->IsWindowVisible());
    EXPECT_EQ(again->GetText(), u"Kelvo");
    EXPECT_EQ(text(again, 50175), u"Bo Berg has declined your invitation.");
    EXPECT_EQ(again->GetDlgItem(50175)->GetTooltip(), u"Bo Berg has declined your invitation.");
    EXPECT_EQ(text(again, 50176), u"What do you want to do?");

    // The same buddy again: the open dialog computes its text anew.
    auto updates = [&] {
        size_t n = 0;
        for (const host::LogLine& l : client.logLines())
            n += l.textUtf8() == "CInstantMeetingReInvitationDlg::OnUIUpdate(), m_strBuddyName = Bo Berg";
        return n;
    };
    EXPECT_EQ(updates(), 1u);
    events().meetingDeclined("s1", "bo@x");
    client.pumpUntilIdle();
    ASSERT_EQ(dialogs(kReInvitation).size(), 1u);
    // One more line for the second decline, with still a single dialog: the existing one was
    // updated and not left untouched.
    EXPECT_EQ(updates(), 2u);

    events().meetingDeclined("s1", "cy@x");
    client.pumpUntilIdle();
    EXPECT_EQ(dialogs(kReInvitation).size(), 2u);
}

// No contacts are added here, so the dialogs show the address in place of a display name.
TEST_F(InstantMeetingTest, TryAgainInvitesTheBuddyAgainAndCancelOnlyCloses) {
    signedIn();
    events().meetingDeclined("s1", "bo@x");
    events().meetingDeclined("s1", "cy@x");
    client.pumpUntilIdle();
    ASSERT_EQ(dialogs(kReInvitation).size(), 2u);
    // Both dialogs have the same layout id, so the one for bo@x is picked out by its text.
    for (QZ::CTklWin* d : dialogs(kReInvitation))
        if (text(d, 50175) == u"bo@x has declined your invitation.")
            d->GetDlgItem(50180)->Click();
    client.pumpUntilIdle();
    // The buddy's address is what goes out with the new request, and the dialog closes with it,
    // leaving only the one for cy@x.
    EXPECT_EQ(world().calls().last("reInviteToMeeting"), "bo@x");
    ASSERT_EQ(dialogs(kReInvitation).size(), 1u);
    dialog(kReInvitation)->GetDlgItem(50179)->Click();
    client.pumpUntilIdle();
    EXPECT_TRUE(dialogs(kReInvitation).empty());
    // The count is still one after the second dialog was cancelled, so that call came from the
    // first button alone.
    EXPECT_EQ(world().calls().count("reInviteToMeeting"), 1u);
    EXPECT_EQ(world().calls().count("stopDesktopShare"), 0u);
    // A buddy whose dialog went gets a new one at the next decline.
    events().meetingDeclined("s1", "cy@x");
    client.pumpUntilIdle();
    EXPECT_EQ(dialogs(kReInvitation).size(), 1u);
}

// Two things must hold for the dialogs to close: the session is the one that was declined, and the
// event's last argument is true. The first two events each meet only one of these, so both dialogs
// stay; the third meets both and closes them together.
TEST_F(InstantMeetingTest, TheEndOfTheDeclinedSessionClosesTheReInvitationDialogs) {
    signedIn();
    events().meetingDeclined("s1", "bo@x");
    events().meetingDeclined("s1", "cy@x");
    client.pumpUntilIdle();
    ASSERT_EQ(dialogs(kReInvitation).size(), 2u);
    events().meetingEnded("key", "s1", false);
    events().meetingEnded("key", "s2", true);
    client.pumpUntilIdle();
    EXPECT_EQ(dialogs(kReInvitation).size(), 2u);
    events().meetingEnded("key", "s1", true);
    client.pumpUntilIdle();
    EXPECT_TRUE(dialogs(kReInvitation).empty());
}

// Two limits act one after the other. The name is cut against 200 pixels, then the whole sentence
// is measured against a box 281 wide. The fixed part has 30 characters, so "Ann Leeson" gives 40
// characters, 280 pixels and one line, and one letter more gives 287 and two lines. A name of 28
// characters measures 196 and stays whole; at 29 it measures 203, and the last three of those 29
// characters become dots, leaving 26 letters.
TEST_F(InstantMeetingTest, LongNamesAreCutToTheLimitAndKeepTheWholeNameInTheTooltip) {
    // Segoe UI 10 at 96 dpi: 7 pixels a character, a 200-pixel limit reached at 29 characters.
    const struct {
        std::string name;
        std::u16string shown;
        int top;
        int height;
    } cases[] = {
        {"Ann Lee", u"Ann Lee has declined your invitation.", 16, 20},           // 259 px: one line
        {"Ann Leeson", u"Ann Leeson has declined your invitation.", 16, 20},     // 280 px: one line
        {"Ann Leesons", u"Ann Leesons has declined your invitation.", 9, 37},    // 287 px: two lines
        {"abcdefghijklmnopqrstuvwxyzABC", u"abcdefghijklmnopqrstuvwxyz... has declined your invitation.", 9, 37},
        {"abcdefghijklmnopqrstuvwxyzABCDEFGH", u"abcdefghijklmnopqrstuvwxyz... has declined your invitation.", 9,
         37},
        {"abcdefghijklmnopqrstuvwxyzAB", u"abcdefghijklmnopqrstuvwxyzAB has declined your invitation.", 9, 37},
    };
    signedIn();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row needs its own buddy. With the same address the first dialog would be reused,
        // and its name would come from an earlier contact.
        const std::string buddy = "buddy" + std::to_string(n++) + "@x";
        world().contacts().add({.uri = buddy, .displayName = c.name});
        events().meetingDeclined("s1", buddy);
        client.pumpUntilIdle();
        QZ::CTklWin* again = nullptr;
        // The dialogs of earlier rows are still open. The tooltip holds the uncut name and so
        // tells apart even the two rows whose shown text is identical.
        for (QZ::CTklWin* d : dialogs(kReInvitation))
            if (d->GetDlgItem(50175)->GetTooltip() == win32::Utf8ToUtf16(c.name) + u" has declined your invitation.")
                again = d;
        ASSERT_NE(again, nullptr);
        QZ::CTklWin* line = again->GetDlgItem(50175);
        EXPECT_EQ(line->GetText(), c.shown);
        RECT rc{};
        line->GetWindowRect(&rc);
        EXPECT_EQ(rc.left, 49);
        EXPECT_EQ(rc.top, c.top);
        // The width is that of the box and not of the text, so it is the same for one line and for
        // two. Only the top and the height change with the number of lines.
        EXPECT_EQ(rc.right - rc.left, 281);
        EXPECT_EQ(rc.bottom - rc.top, c.height);
    }
}

// The places are the values for 96 dpi times 1.5, rounded to whole pixels: 49 becomes 74, 281
// becomes 422, and the one-line top and height of 16 and 20 become 24 and 30.
TEST_F(InstantMeetingTest, AtAnotherDpiTheLimitAndThePlacesScale) {
    world().contacts().add({.uri = "bo@x", .displayName = "Ann Lee"});
    signedIn();
    events().meetingDeclined("s1", "bo@x");
    client.pumpUntilIdle();
    QZ::CTklWin* again = dialog(kReInvitation);
    ASSERT_NE(again, nullptr);
    win32::SetWindowDpi(again->GetHWND(), 144);
    // The dialog was laid out at its first DPI. Declining again makes the open dialog work out its
    // text and places anew, now at 144.
    events().meetingDeclined("s1", "bo@x");
    client.pumpUntilIdle();
    RECT rc{};
    again->GetDlgItem(50175)->GetWindowRect(&rc);
    RECT header{};
    again->GetDlgItem(50281)->GetWindowRect(&header);
    // Positions are taken relative to the header control, so the check does not depend on where
    // the window stands.
    EXPECT_EQ(rc.left, header.left + 74);
    EXPECT_EQ(rc.right - rc.left, 422);
    // At 10 pixels a character the sentence is 370 wide, still less than 422, so it stays on one
    // line.
    EXPECT_EQ(text(again, 50175), u"Ann Lee has declined your invitation.");
    EXPECT_EQ(rc.top, header.top + 24);
    EXPECT_EQ(rc.bottom - rc.top, 30);

    // At 144 dpi the font is 20 pixels high, 10 a character, and the limit 300: a name of exactly 300 pixels
    // reaches it and is cut.
    world().contacts().add({.uri = "cy@x", .displayName = "abcdefghijklmnopqrstuvwxyzABCD"});
    events().meetingDeclined("s1", "cy@x");
    client.pumpUntilIdle();
    QZ::CTklWin* other = nullptr;
    // The first dialog is still open under the same layout id, so the new one is found as the one
    // that is not it.
    for (QZ::CTklWin* d : dialogs(kReInvitation))
        if (d != again)
            other = d;
    ASSERT_NE(other, nullptr);
    win32::SetWindowDpi(other->GetHWND(), 144);
    events().meetingDeclined("s1", "cy@x");
    client.pumpUntilIdle();
    // All 30 characters are needed to reach 300, so the last three become the dots and 27 remain.
    EXPECT_EQ(text(other, 50175), u"abcdefghijklmnopqrstuvwxyzA... has declined your invitation.");
}

// The starts come straight from events, without a press of Meet Now, so no meeting type has been
// set. The usage count is made all the same, but the end of the meeting writes no telemetry.
TEST_F(InstantMeetingTest, StartsAreCountedAndWrittenOnlyWithAMeetingType) {
    signedIn();
    events().meetingStarted("key-1", "s1", false);
    client.pumpUntilIdle();
    ASSERT_EQ(client.runtime().usageCounts().size(), 1u);
    EXPECT_EQ(client.runtime().usageCounts()[0].category, u"MEETINGS");
    EXPECT_EQ(client.runtime().usageCounts()[0].feature, u"QWV_MEETING_JOIN");
    EXPECT_EQ(client.runtime().usageCounts()[0].count, 1);
    events().meetingEnded("key-1", "s1", false);
    client.pumpUntilIdle();
    EXPECT_TRUE(world().telemetry().sent().empty());

    events().meetingStarted("key-2", "s2", true);
    client.pumpUntilIdle();
    // The list grows by one entry for each start. The event's last argument decides the feature:
    // false counts as a join, true as a start.
    ASSERT_EQ(client.runtime().usageCounts().size(), 2u);
    EXPECT_EQ(client.runtime().usageCounts()[1].feature, u"QWV_MEETING_START");
}

// The toast is found again by its session id. Cancelling marks it closed but leaves it in the
// list, so the same index can be read before and after.
TEST_F(InstantMeetingTest, AnInvitationIsAToastUntilItIsCancelled) {
    signedIn();
    events().meetingInvitationReceived("session-7", "ignored");
    client.pumpUntilIdle();
    ASSERT_EQ(client.notifications().toasts().size(), 1u);
    EXPECT_FALSE(client.notifications().toasts()[0].closed);
    events().meetingInvitationCanceled("session-7");
    client.pumpUntilIdle();
    EXPECT_TRUE(client.notifications().toasts()[0].closed);
}

// Events are delivered from a worker thread while windows and toolbars belong to the user
// interface thread. Each step therefore waits for the worker, checks that nothing has changed yet,
// and pumps before looking for the result; the last step leaves out the middle check.
TEST_F(InstantMeetingTest, EventsFromAWorkerThreadReachTheDialogsAndButtonsOnTheUserInterfaceThread) {
    signedIn();
    chat(3, {.id = 8, .kind = fw::ConversationKind::Group, .participants = {"bo@x"}, .personalRoomState = 1});
    ASSERT_EQ(meetNow(3)->text, u"Meet Now");
    // The switch comes after sign-in and the creation of the toolbar, so only the events that
    // follow arrive from the worker.
    world().dispatcher().setDeliveryThread(fw::DeliveryThread::Worker);

    events().showMeetingWaitDialog();
    events().meetingDeclined("s1", "bo@x");
    // Without this wait the check below could pass merely because the worker had not run yet.
    world().dispatcher().waitForWorker();
    EXPECT_TRUE(dialogs(kWait).empty());  // handed over, not made on the worker
    client.pumpUntilIdle();
    ASSERT_EQ(dialogs(kWait).size(), 1u);
    ASSERT_EQ(dialogs(kReInvitation).size(), 1u);
    // A window belongs to the thread that created it, so this shows that the dialog was made here
    // and not just registered here.
    EXPECT_EQ(::GetWindowThreadProcessId(dialog(kWait)->GetHWND(), nullptr), ::GetCurrentThreadId());

    events().hideMeetingWaitDialog();
    world().dispatcher().waitForWorker();
    // Hiding is handed over in the same way: the dialog is still there after the worker is done
    // and goes only with the pump.
    EXPECT_EQ(dialogs(kWait).size(), 1u);
    client.pumpUntilIdle();
    EXPECT_TRUE(dialogs(kWait).empty());

    // The room's notifier and the conversation service call from the worker too.
    world().conversations().setPersonalRoomState(8, 2);
    world().dispatcher().waitForWorker();
    // The room's state has already changed, but the button keeps its old text until this thread
    // handles the refresh.
    EXPECT_EQ(meetNow(3)->text, u"Meet Now");
    client.pumpUntilIdle();
    EXPECT_EQ(meetNow(3)->text, u"Join in Meravo");
    world().answers().set("MeetingService::isMeetingServiceEnabled", 0);
    world().conversations().capabilitiesChanged();
    world().dispatcher().waitForWorker();
    client.pumpUntilIdle();
    EXPECT_EQ(meetNow(3), nullptr);
}

TEST_F(InstantMeetingTest, TheDialogsCarryTheHostsMainIconOnlyWhenItHasBothSizes) {
    signedIn();
    events().showMeetingWaitDialog();
    events().showMeetingErrorDialog(0);
    events().meetingDeclined("s1", "bo@x");
    client.pumpUntilIdle();
    HMODULE mainModule = nullptr;
    int mainId = 0;
    // The host is asked for its own main icon, so the expected module and id are not written down
    // a second time here.
    client.runtime().GetIconResource(u"MainIcon", &mainModule, &mainId);
    for (int layout : {kWait, kWarning, kReInvitation}) {
        SCOPED_TRACE(layout);
        ASSERT_NE(dialog(layout), nullptr);
        const HWND hwnd = dialog(layout)->GetHWND();
        for (int size : {1, 0}) {
            HMODULE module = nullptr;
            // The value -1 matches neither size, so a description that was not filled in cannot
            // pass for one.
            int id = 0, described = -1;
            HICON icon = reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, size == 1 ? ICON_BIG : ICON_SMALL, 0));
            ASSERT_TRUE(pluginresources::IconsUtils::Describe(icon, &module, &id, &described));
            EXPECT_EQ(module, mainModule);
            EXPECT_EQ(id, mainId);
            EXPECT_EQ(described, size);
        }
    }

    // Only the size that goes with ICON_BIG is made to fail. The new dialog must then have neither
    // icon, although the small one could still be loaded.
    pluginresources::IconsUtils::FailSize(1, true);
    events().meetingDeclined("s1", "cy@x");
    client.pumpUntilIdle();
    // The setting is static and would otherwise carry over into later dialogs and tests. It may be
    // lifted only after the pump, during which the dialog is made.
    pluginresources::IconsUtils::FailSize(1, false);
    for (QZ::CTklWin* d : dialogs(kReInvitation))
        if (text(d, 50175) == u"cy@x has declined your invitation.") {
            EXPECT_EQ(SendMessageW(d->GetHWND(), WM_GETICON, ICON_BIG, 0), 0);
            EXPECT_EQ(SendMessageW(d->GetHWND(), WM_GETICON, ICON_SMALL, 0), 0);
        }
}
