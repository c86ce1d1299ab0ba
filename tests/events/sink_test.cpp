// The sink's posting and sending: before and after the service is ready, with windows registered, destroyed and
// re-created, and from a framework worker thread.
#include "events_fixture.h"

#include <atomic>

#include "MeetingMgr.h"
#include "StringHelper.h"

using namespace events_test;

namespace {

// A one-hour meeting on 28 December 2026, the day the lists in these tests are made for. It has no
// meeting key unless a test sets one.
fw::Meeting Meeting(const std::string& id, int hour) {
    fw::Meeting m;
    m.id = id;
    m.title = u"Review";
    m.start = fw::localSeconds(2026, 12, 28, hour, 0);
    m.end = fw::localSeconds(2026, 12, 28, hour + 1, 0);
    m.host = "bo@corp.example";
    return m;
}

}  // namespace

TEST_F(EventsTest, BeforeReadyOnlyTheAccountStateReachesTheTab) {
    TabWindow tab(&sink);
    world.meetings().add(Meeting("m1", 10));
    // Called on the sink directly and without a sign-in, so no service is ready. This and the next
    // three calls must leave no message behind, not even a late one when the loop runs.
    sink.OnMeetingList(world.meetings().listDocument(2026, 12, 28, true));
    sink.OnSelectNextMeeting();
    sink.RefreshMeeting();
    sink.OnInitMeetingResult(0);
    // Both states are passed on, in the order of the calls; the second does not replace the first
    // while it waits.
    sink.OnOnlineAccountStateChanged(false);
    sink.OnOnlineAccountStateChanged(true);
    pump();

    EXPECT_EQ(tab.messages(), (std::vector<UINT>{WM_MEETING_ONLINE_ACCOUNT_NOT_READY, WM_MEETING_ONLINE_ACCOUNT_READY}));
    // The list was stored all the same; the tab catches up with the day-changed message of the ready service.
    EXPECT_EQ(CMeetingMgr::GetInstance()->GetMeetingList().size(), 1u);
}

// The service's text is UTF-8; a title that is not well formed reads as the converter widens it, bad sequences as
// U+FFFD, and the rest of the list with it.
TEST_F(EventsTest, AListReadsWhateverBytesItsTitlesHold) {
    fw::Meeting m = Meeting("m1", 10);
    // The '@' marks the place where the raw bytes go in. The replacement below takes the first '@'
    // of the document, which has to be the one in the title, as the host address has one too.
    m.title = u"Pl@n";
    world.meetings().add(m);
    const std::string document = world.meetings().listDocument(2026, 12, 28, true);
    const std::string cases[] = {
        "\xC3\xA1 \xE2\x9C\x93 \xF0\x9F\x98\x80",  // well formed: two, three and four bytes
        "\xFF",                                    // no lead byte
        "\xC0\xAF",                                // overlong
        "\xED\xA0\x80",                            // a surrogate
        "\xF4\x90\x80\x80",                        // past U+10FFFF
        "\xE2\x82",                                // cut short
    };
    for (const std::string& bytes : cases) {
        // A fresh copy for each case, because the mark is gone once it has been replaced.
        std::string list = document;
        list.replace(list.find("@"), 1, bytes);
        sink.OnMeetingList(list);
        const auto& meetings = CMeetingMgr::GetInstance()->GetMeetingList();
        // Still one meeting after each of the six lists: every list replaces the one before, and
        // bad bytes do not cost the meeting.
        ASSERT_EQ(meetings.size(), 1u) << bytes;
        // The converter is applied to the bytes alone and the letters are put around the result.
        // The final "n" matters for the sequence cut short: the reader must not swallow the letter
        // as the missing byte.
        EXPECT_EQ(meetings.begin()->EventTitle, u"Pl" + StringToWString(bytes) + u"n") << bytes;
    }
}

TEST_F(EventsTest, WindowRegisteredTwiceHearsEachMessageOnce) {
    TabWindow tab(&sink);
    // The TabWindow has already registered its handle, so this is the second time for the same
    // one. A sink that kept it twice would deliver each message below twice.
    sink.Register(tab.hwnd());
    signIn();
    sink.OnInitOutlookFailed();
    sink.OnInitMeetingResult(5);
    pump();

    EXPECT_EQ(tab.count(WM_MEETING_INIT_OUTLOOK_FAILED), 1u);
    EXPECT_EQ(tab.count(WM_MEETING_INIT_RESULT), 1u);
}

TEST_F(EventsTest, EveryRegisteredWindowHearsPostsAndSends) {
    TabWindow first(&sink), second(&sink);
    signIn();
    sink.ShowCalendar();
    sink.OnMeetingInProgress(u"e1");
    pump();

    for (TabWindow* tab : {&first, &second}) {
        EXPECT_EQ(tab->count(WM_MEETING_SHOW_CALENDAR), 1u);
        // Asserted for each window before find() is dereferenced. Every window must get the text,
        // not only the first one reached.
        ASSERT_EQ(tab->count(WM_MEETING_IN_PROGRESS), 1u);
        EXPECT_EQ(tab->find(WM_MEETING_IN_PROGRESS)->text, u"e1");
    }
}

TEST_F(EventsTest, DestroyedWindowIsForgottenAndARecreatedOneTakesOver) {
    auto old = std::make_unique<TabWindow>(&sink);
    signIn();
    // Destroys the window but not the TabWindow object, which the pointer keeps, so its record can
    // still be read at the end.
    old->destroy();
    TabWindow fresh(&sink);
    sink.OnCalendarClosed();
    sink.OnInitMeetingResult(1);
    pump();

    // The send is handled at once; the post waits for the loop.
    EXPECT_EQ(fresh.messages(), (std::vector<UINT>{WM_MEETING_INIT_RESULT, WM_MEETING_CALENDAR_CLOSED}));
    EXPECT_EQ(old->count(WM_MEETING_CALENDAR_CLOSED), 0u);
}

// Walks the decision in StartInstantMeeting(). A usable account starts at once without a question.
// Otherwise the dialog is asked for once and its answer decides: 1 starts the meeting, while 0 and
// -1 both end the attempt.
TEST_F(EventsTest, MeetNowAsksForTheAccountDialogOnlyWhenNoAccountIsUsable) {
    struct Case {
        const char* name;
        bool usable;
        LRESULT dialogAnswer;
        size_t dialogs;
        bool started;
    };
    const std::vector<Case> cases = {
        {"usable account", true, 1, 0, true},
        {"dialog made it usable", false, 1, 1, true},
        {"dialog left it unusable", false, 0, 1, false},
        {"dialog refused", false, -1, 1, false},
    };
    TabWindow tab(&sink);
    signIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.meetingAccountUsable(c.usable);
        tab.accountAnswer = c.dialogAnswer;
        tab.received.clear();
        // The calls and messages of the row before are cleared, so that the counts below belong to
        // this row.
        world.calls().clear();
        sink.StartInstantMeeting();
        pump();

        EXPECT_EQ(tab.count(WM_MEETING_SHOW_ACCOUNT_DLG), c.dialogs);
        // An assertion, because the first recorded call is read right below and would not exist if
        // the count were zero.
        ASSERT_EQ(world.calls().count("startInstantMeeting"), c.started ? 1u : 0u);
        if (c.started) {
            // An empty text and no invitees.
            EXPECT_EQ(world.calls().of("startInstantMeeting")[0].args, (std::vector<std::string>{"", ""}));
        }
    }
}

TEST_F(EventsTest, MeetNowWithoutAccountServiceDoesNothing) {
    // Without the service nobody can say whether an account is usable. That must not be taken for
    // an unusable account, which would bring up the dialog.
    world.answers().set("getMeetingAccountService", 0);
    TabWindow tab(&sink);
    signIn();
    sink.StartInstantMeeting();
    pump();

    EXPECT_EQ(tab.count(WM_MEETING_SHOW_ACCOUNT_DLG), 0u);
    EXPECT_EQ(world.calls().count("startInstantMeeting"), 0u);
}

TEST_F(EventsTest, OnlyLiveWindowsAnswerTheAccountQuestion) {
    TabWindow tab(&sink);
    tab.accountAnswer = 1;
    // A window that went away without telling the sink stays in its set; its handle must not answer.
    TabWindow gone(&sink);
    gone.unregisterOnDestroy = false;
    gone.destroy();
    world.meetingAccountUsable(false);
    signIn();
    sink.StartInstantMeeting();
    pump();

    EXPECT_EQ(tab.count(WM_MEETING_SHOW_ACCOUNT_DLG), 1u);
    // The start goes ahead on the 1 of the live tab. A message sent to a dead handle returns 0,
    // and taking that for the answer would have stopped it.
    EXPECT_EQ(world.calls().count("startInstantMeeting"), 1u);
}

TEST_F(EventsTest, MeetNowBeforeReadyStopsAtTheUnansweredDialog) {
    TabWindow tab(&sink);
    world.meetingAccountUsable(false);
    // No sign-in, so the question is not passed to the tab. Without an answer of 1 the attempt
    // ends there, as it does when the dialog is refused.
    sink.StartInstantMeeting();
    pump();

    EXPECT_EQ(tab.count(WM_MEETING_SHOW_ACCOUNT_DLG), 0u);
    EXPECT_EQ(world.calls().count("startInstantMeeting"), 0u);
}

TEST_F(EventsTest, InitResultHandlerMayCallBackIntoTheSink) {
    TabWindow tab(&sink);
    // The init result is sent, not posted, so this handler runs while the sink is still inside
    // OnInitMeetingResult(). The sink must accept the nested call without blocking or losing its
    // place among the windows.
    tab.onMessage = [&](UINT msg, WPARAM) {
        if (msg == WM_MEETING_INIT_RESULT)
            sink.RefreshMeeting();
    };
    signIn();
    sink.OnInitMeetingResult(0x10000);
    pump();

    EXPECT_EQ(tab.count(WM_MEETING_REFRESH), 1u);
    // The refresh comes last and the init result just before it. The value needs more than 16
    // bits, so it also shows that the wParam is not cut down on the way.
    EXPECT_EQ(tab.received[tab.received.size() - 2].wParam, 0x10000u);
}

TEST_F(EventsTest, JoinAndStartGoToTheSessionServiceOnceItIsKnown) {
    const std::u16string id = u"ev-7";
    // There is no session service yet, so the request is dropped and not kept for later: the
    // sign-in below does not bring it back.
    sink.JoinMeeting(&id);
    EXPECT_EQ(world.calls().count("joinMeeting"), 0u);

    signIn();
    sink.JoinMeeting(&id);
    sink.StartMeeting(&id);
    sink.JoinMeeting(nullptr);
    const auto joins = world.calls().of("joinMeeting");
    // Three calls but two joins: StartMeeting() reaches the service as a join too, and the null id
    // is turned away before it gets there.
    ASSERT_EQ(joins.size(), 2u);
    EXPECT_EQ(joins[0].args, std::vector<std::string>{"ev-7"});
    EXPECT_EQ(joins[1].args, std::vector<std::string>{"ev-7"});
}

TEST_F(EventsTest, RefreshTodayNeedsTheService) {
    // A day that differs from the fixture's today in year, month and day, so that a reset cannot
    // go unnoticed.
    SYSTEMTIME day{};
    day.wYear = 2027;
    day.wMonth = 1;
    day.wDay = 4;
    CMeetingMgr::GetInstance()->SetSelectedDay(day);
    sink.OnRefreshToday();
    // Without the service the chosen day is left alone as well, so the model does not move to a
    // day whose list nobody asked for.
    EXPECT_EQ(CMeetingMgr::GetInstance()->m_SelectedDay.wYear, 2027);
    EXPECT_EQ(world.calls().count("refreshTodayMeetings"), 0u);

    signIn();
    sink.OnRefreshToday();
    // With the service the selection goes back to the clock's day, the 28th, and the request
    // follows.
    EXPECT_EQ(CMeetingMgr::GetInstance()->m_SelectedDay.wDay, 28);
    EXPECT_EQ(world.calls().last("refreshTodayMeetings"), "true");
}

TEST_F(EventsTest, DayRequestsResetTheModelDayAndListTheDayAgain) {
    TabWindow tab(&sink);
    signIn();
    tab.received.clear();

    SYSTEMTIME day{};
    day.wYear = 2026;
    day.wMonth = 12;
    day.wDay = 30;
    sink.SetSelectedDay(day);
    EXPECT_EQ(CMeetingMgr::GetInstance()->m_SelectedDay.wDay, 30);
    sink.ResetToToday();
    // Zero is no calendar month: the reset leaves the day unset and does not write today's date
    // into it.
    EXPECT_EQ(CMeetingMgr::GetInstance()->m_SelectedDay.wMonth, 0);
    pump();

    EXPECT_EQ(tab.messages(), (std::vector<UINT>{WM_MEETING_DAY_CHANGED, WM_MEETING_DAY_CHANGED}));
}

TEST_F(EventsTest, InviteRereadsTheDetailOnlyWhenTheKeyCheckAllowsButAlwaysAsksForTheDialog) {
    TabWindow tab(&sink);
    signIn();
    tab.received.clear();
    fw::Meeting a = Meeting("a", 10);
    a.meetingKey = "111";
    fw::Meeting b = Meeting("b", 11);
    b.meetingKey = "222";
    const std::u16string detailA = StringToWString(world.meetings().detailDocument(a));
    const std::u16string detailB = StringToWString(world.meetings().detailDocument(b));
    // A reference to the model's own record, so the checks below see what each call left in it.
    MeravoMeetingInfo& info = CMeetingMgr::GetInstance()->GetMeetingInfo();

    // Reads detail a and remembers its key, 111. The remind call then puts detail b into the
    // record without touching the remembered key, so the third call meets 111 again and leaves 222
    // in place.
    sink.OnInviteAttendees(detailA, true);
    EXPECT_EQ(info.MeetingKey, u"111");
    sink.OnRemindAttendees(detailB);
    EXPECT_EQ(info.MeetingKey, u"222");
    // The remembered key again, without remembering: the record is left as it is.
    sink.OnInviteAttendees(detailA, false);
    EXPECT_EQ(info.MeetingKey, u"222");
    pump();

    EXPECT_EQ(tab.messages(),
              (std::vector<UINT>{WM_MEETING_SHOW_INVITE, WM_MEETING_SHOW_REMIND, WM_MEETING_SHOW_INVITE}));
}

// A posted message carries only a pointer, so the text is copied and the copy goes to the handler
// with the message. Who frees it depends on whether the post succeeded, which is why both outcomes
// are tried.
TEST_F(EventsTest, SelectNextMayNameAnEventIdThatTheHandlerFrees) {
    TabWindow tab(&sink);
    EXPECT_TRUE(PostSelectNextMeeting(tab.hwnd(), u"ev-3"));
    pump();
    ASSERT_EQ(tab.count(WM_MEETING_SELECT_NEXT), 1u);
    EXPECT_EQ(tab.received.back().text, u"ev-3");

    // To a window that is gone the post fails and the copy is freed by the poster.
    tab.destroy();
    EXPECT_FALSE(PostSelectNextMeeting(tab.hwnd(), u"ev-4"));
}

TEST_F(EventsTest, WorkerThreadEventsAreHandedOverBeforeTheyTouchTheModelOrAWindow) {
    TabWindow tab(&sink);
    signIn();
    tab.received.clear();
    world.dispatcher().setDeliveryThread(fw::DeliveryThread::Worker);

    world.meetings().add(Meeting("m1", 11));
    events.meetingList({world.meetings().listDocument(2026, 12, 28, true)});
    events.setMeetingAccount(false, "site.example");
    // Without this wait the two checks below could pass merely because the worker had not started
    // yet.
    world.dispatcher().waitForWorker();
    // The worker has made its calls; nothing of the plug-in moved yet.
    EXPECT_TRUE(CMeetingMgr::GetInstance()->GetMeetingList().empty());
    EXPECT_TRUE(tab.received.empty());

    events.meetingInProgress("m1");
    pump();
    EXPECT_EQ(tab.count(WM_MEETING_LIST), 1u);
    EXPECT_EQ(tab.count(WM_MEETING_ONLINE_ACCOUNT_NOT_READY), 1u);
    ASSERT_EQ(tab.count(WM_MEETING_IN_PROGRESS), 1u);
    EXPECT_EQ(tab.find(WM_MEETING_IN_PROGRESS)->text, u"m1");
    // find() points into the list of received messages, so a smaller position means an earlier
    // arrival: the hand-over keeps the order in which the worker raised the events.
    EXPECT_LT(tab.find(WM_MEETING_LIST), tab.find(WM_MEETING_ONLINE_ACCOUNT_NOT_READY));
    // The events were raised on the worker, yet each message must reach the window on this thread.
    for (const Received& r : tab.received)
        EXPECT_EQ(r.thread, std::this_thread::get_id());
    EXPECT_EQ(CMeetingMgr::GetInstance()->GetMeetingList().size(), 1u);
}

namespace events_test {
namespace {

TEST_F(EventsTest, LogoutAndAccountReadyReachTheTabAndDetailsGoToTheService) {
    TabWindow tab(&sink);
    signIn();
    tab.received.clear();
    sink.OnLogout();
    sink.OnMeetingAccountReady(u"site.example");
    pump();
    EXPECT_EQ(tab.messages(), (std::vector<UINT>{WM_MEETING_LOGOUT, WM_MEETING_ACCOUNT_READY}));

    sink.ShowMeetingDetail(u"ev-9");
    // The detail request goes to the service as a call, with the id narrowed to "ev-9", and asks
    // nothing of the tab.
    ASSERT_EQ(world.calls().of("viewMeetingDetail").size(), 1u);
    EXPECT_EQ(world.calls().of("viewMeetingDetail")[0].args, std::vector<std::string>{"ev-9"});
}

}  // namespace
}  // namespace events_test
