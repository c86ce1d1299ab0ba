// Framework events through the registered clones: which tab message, model change and instant-meeting call each
// one becomes.
#include "events_fixture.h"

#include "InstantMeetingController.h"
#include "KelvoServiceProvider.h"
#include "MeetingMgr.h"
#include "ReminderMgr.h"

using namespace events_test;

namespace {

// One message a tab must receive. The defaults let a table row name only the message when its
// wParam is zero and it carries no text.
struct Expected {
    UINT msg;
    WPARAM wParam = 0;
    std::u16string text;
};

// One row of the routing table: the event to raise and everything it must cause. An empty vector
// is a check too, as it demands that nothing of that kind happens.
struct Route {
    const char* name;
    std::function<void(fw::MeetingEvents&)> raise;
    std::vector<Expected> messages;
    std::vector<std::string> controllers;  // what the neighbouring controllers were told
};

// A one-hour meeting in December 2026 with a key made from its id: "m1" on day 28 at hour 10 runs
// from 10:00 to 11:00 and has the key "key-m1". Tests that need a certain key overwrite it.
fw::Meeting MakeMeeting(const std::string& id, int day, int hour) {
    fw::Meeting m;
    m.id = id;
    m.title = u"Planning";
    m.start = fw::localSeconds(2026, 12, day, hour, 0);
    m.end = fw::localSeconds(2026, 12, day, hour + 1, 0);
    m.host = "bo@corp.example";
    m.meetingKey = "key-" + id;
    return m;
}

// The event ids of the model's day, in list order. Each id is narrowed character by character,
// which is right only for ASCII ids such as the ones used here.
std::vector<std::string> DayEventIds() {
    std::vector<std::string> ids;
    for (const MeetingInfo& m : CMeetingMgr::GetInstance()->GetMeetingList())
        ids.push_back(std::string(m.EventID.begin(), m.EventID.end()));
    return ids;
}

// Starts each test signed in, with the instant-meeting controller attached and the traces of the
// sign-in cleared away, so that what a test finds comes from its own events.
class RoutingTest : public EventsTest {
protected:
    void SetUp() override {
        // Has to come before signIn(): the clones made there keep the observers the master has at
        // that moment, and one added later would not be told by them.
        master.AddInstantMeetingObserver(CInstantMeetingController::GetInstance());
        signIn();
        // The sign-in has already brought the ready and day-changed messages, which would
        // otherwise count as results of the first event.
        tab.received.clear();
        // Reads off the lines logged so far, so that the next call returns only what the test
        // itself caused.
        newLogLines("");
    }

    // A member, so it is constructed and registered before SetUp() signs in.
    TabWindow tab{&sink};
};

}  // namespace

TEST_F(RoutingTest, EachEventReachesItsTargets) {
    // The neighbouring controllers are watched through the lines they log, so the expected strings
    // have to match the log text character for character.
    const std::string im = "CInstantMeetingController::";
    const std::string account = "CMeetingAccountController::";
    const std::vector<Route> routes = {
        {"init outlook failed", [](auto& e) { e.initOutlookFailed(); }, {{WM_MEETING_INIT_OUTLOOK_FAILED}}, {}},
        {"init result", [](auto& e) { e.initMeetingResult(0x1001F); }, {{WM_MEETING_INIT_RESULT, 0x1001F}}, {}},
        {"in progress", [](auto& e) { e.meetingInProgress("ev-1", "ignored"); },
         {{WM_MEETING_IN_PROGRESS, 1, u"ev-1"}}, {}},
        {"not in progress", [](auto& e) { e.meetingNotInProgress("ev-2"); },
         {{WM_MEETING_NOT_IN_PROGRESS, 1, u"ev-2"}}, {}},
        {"in progress, empty id", [](auto& e) { e.meetingInProgress(""); }, {{WM_MEETING_IN_PROGRESS, 1, u""}}, {}},
        {"account set", [](auto& e) { e.setMeetingAccount(true, "site.example"); },
         {{WM_MEETING_ONLINE_ACCOUNT_READY}}, {account + "OnSetMeetingAccount success: 1 site: site.example account: 0"}},
        {"account not set", [](auto& e) { e.setMeetingAccount(false, "site.example"); },
         {{WM_MEETING_ONLINE_ACCOUNT_NOT_READY}},
         {account + "OnSetMeetingAccount success: 0 site: site.example account: 0"}},
        {"account deleted", [](auto& e) { e.delMeetingAccount("site.example"); }, {{WM_MEETING_ACCOUNT_DELETED}},
         {account + "OnDelMeetingAccount site: site.example"}},
        {"sso site", [](auto& e) { e.isSSOSite("site.example", 1); }, {},
         {account + "OnIsSSOSite site: site.example state: 1"}},
        {"sign in by sso", [](auto& e) { e.signInBySSO("https://site.example", 5); }, {},
         {account + "SignInBySSO site: https://site.example"}},
        {"started", [](auto& e) { e.meetingStarted("k1", "s1", true); }, {}, {"Enter " + im + "OnMeetingStarted(), strMeetingkey = k1; strSessionName = s1; isHost = true"}},
        {"ended", [](auto& e) { e.meetingEnded("k1", "s1", true); }, {}, {"Enter " + im + "OnMeetingEnded()"}},
        {"error", [](auto& e) { e.meetingError("s1", 12); }, {}, {"Enter " + im + "OnMeetingError()"}},
        {"declined", [](auto& e) { e.meetingDeclined("s1", "bo@corp.example"); }, {},
         {"Enter " + im + "OnMeetingDeclined(), strSessionName = s1; strBuddyName = bo@corp.example"}},
        {"invited", [](auto& e) { e.meetingInvitationReceived("s2", "ignored"); }, {},
         {"Enter " + im + "OnMeetingInvitation(), strSessionName = s2"}},
        {"invitation canceled", [](auto& e) { e.meetingInvitationCanceled("s2"); }, {},
         {"Enter " + im + "OnMeetingCancelInvitation(), strSessionName = s2"}},
        {"wait shown", [](auto& e) { e.showMeetingWaitDialog(); }, {}, {"Enter " + im + "OnShowMeetingWaitingDialog()"}},
        {"wait hidden", [](auto& e) { e.hideMeetingWaitDialog(); }, {}, {"Enter " + im + "OnHideMeetingWaitingDialog()"}},
        {"error dialog", [](auto& e) { e.showMeetingErrorDialog(7); }, {}, {}},
        {"ignored slots",
         [](auto& e) {
             // None of these may lead to a message or a controller line. The three calls with a
             // null meeting must get through as well.
             e.meetingAccountStateChanged(1);
             e.calendarStateChanged(1);
             e.meetingListCleared();
             e.meetingAdded(nullptr);
             e.meetingUpdated(nullptr);
             e.meetingRemoved(nullptr);
             e.meetingStatusText("text");
             e.meetingClientReady();
             e.meetingClientClosed();
         },
         {},
         {}},
    };

    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        // All rows share one tab and one sign-in, so leftovers of the row before would spoil the
        // count.
        tab.received.clear();
        route.raise(events);
        // Posted messages arrive only once the loop runs; without this the tab would still be
        // empty.
        pump();

        // Stops the test on a wrong count, because the loop below indexes both vectors by the
        // expected size.
        ASSERT_EQ(tab.received.size(), route.messages.size());
        for (size_t i = 0; i < route.messages.size(); ++i) {
            EXPECT_EQ(tab.received[i].msg, route.messages[i].msg);
            // For these two the wParam has no value known beforehand, so the 1 in the table is not
            // compared. It only has to be non-zero, and the text must be the event id. An empty id
            // therefore still gives a non-zero wParam, with an empty text.
            if (route.messages[i].msg == WM_MEETING_IN_PROGRESS || route.messages[i].msg == WM_MEETING_NOT_IN_PROGRESS) {
                EXPECT_NE(tab.received[i].wParam, 0u);
                EXPECT_EQ(tab.received[i].text, route.messages[i].text);
            } else {
                EXPECT_EQ(tab.received[i].wParam, route.messages[i].wParam);
            }
        }
        // An exact comparison, so a row without controller lines also fails when a controller logs
        // something.
        EXPECT_EQ(newLogLines("Controller::"), route.controllers);
    }
}

TEST_F(RoutingTest, SchedulerHearsTheSessionNameNotTheKey) {
    events.meetingStarted("key-9", "session-9", false);
    pump();
    // The key and the session name differ on purpose: "session-9" in the list shows which of the
    // two was passed on. The end report must use the same one, or the entry would stay.
    EXPECT_EQ(CReminderMgr::GetInstance()->m_StartedMeetings, std::vector<std::string>{"session-9"});

    events.meetingEnded("key-9", "session-9", false);
    pump();
    EXPECT_TRUE(CReminderMgr::GetInstance()->m_StartedMeetings.empty());
}

TEST_F(RoutingTest, SchedulerIsToldEvenWithoutInstantMeetingObservers) {
    // Changes only the master. The clones of the running sign-in still hold the controller, so the
    // event for "s0" is logged once more.
    master.RemoveInstantMeetingObserver(CInstantMeetingController::GetInstance());
    events.meetingStarted("k0", "s0", true);
    pump();
    // Clones keep the sets they were made with; the next sign-in's clones no longer have the controller.
    EXPECT_EQ(newLogLines("Controller::").size(), 1u);
    signOut();
    signIn();
    // No end was reported for "s0", so the list is emptied to leave the last comparison with "s"
    // alone.
    CReminderMgr::GetInstance()->m_StartedMeetings.clear();
    events.meetingStarted("k", "s", true);
    pump();

    EXPECT_TRUE(newLogLines("Controller::").empty());
    EXPECT_EQ(CReminderMgr::GetInstance()->m_StartedMeetings, std::vector<std::string>{"s"});
}

TEST_F(RoutingTest, MeetingListReachesTheModelAndTheTab) {
    world.meetings().add(MakeMeeting("m1", 28, 10));
    world.meetings().add(MakeMeeting("m2", 28, 14));
    events.meetingList({world.meetings().listDocument(2026, 12, 28, true)}, 2026, 12, 28);
    pump();

    EXPECT_EQ(tab.messages(), std::vector<UINT>{WM_MEETING_LIST});
    // Both meetings of the document are in the model, the one at 10:00 before the one at 14:00.
    EXPECT_EQ(DayEventIds(), (std::vector<std::string>{"m1", "m2"}));
}

TEST_F(RoutingTest, OnlyTheFirstMeetingObjectOfAListCounts) {
    world.meetings().add(MakeMeeting("today", 28, 10));
    world.meetings().add(MakeMeeting("tomorrow", 29, 10));
    events.meetingList({world.meetings().listDocument(2026, 12, 28, true),
                        world.meetings().listDocument(2026, 12, 29, true)});
    pump();

    // Two documents went in with one event, but the tab hears a single message, and the day of the
    // first document is not replaced by the second.
    EXPECT_EQ(tab.count(WM_MEETING_LIST), 1u);
    EXPECT_EQ(DayEventIds(), std::vector<std::string>{"today"});
}

TEST_F(RoutingTest, EmptyMeetingListDoesNothing) {
    events.meetingList({});
    pump();
    // With no document there is nothing to store, so the tab must not be told to redraw either.
    EXPECT_TRUE(tab.received.empty());
}

TEST_F(RoutingTest, DetailForRemindGoesToTheModelThenTheRemindDialog) {
    fw::Meeting m = MakeMeeting("m1", 28, 10);
    // Replaces the made-up "key-m1", and the same value is read back below from the model's
    // meeting record.
    m.meetingKey = "123456789";
    world.meetings().add(m);
    events.meetingDetailForRemind(world.meetings().oneMeetingList(m), world.meetings().detailDocument(m));
    pump();

    EXPECT_EQ(tab.messages(), std::vector<UINT>{WM_MEETING_REMIND_INFO});
    EXPECT_EQ(CMeetingMgr::GetInstance()->GetMeetingInfo().MeetingKey, u"123456789");
}

TEST_F(RoutingTest, RemovedCallbackIsNotCalledAgain) {
    // A delivery still queued in the loop; one a worker already made is handed over and stays an event.
    world.dispatcher().setDeliveryThread(fw::DeliveryThread::UserInterface);
    events.initOutlookFailed();
    signOut();
    pump();
    // The delivery was queued while the clone was registered; it runs after the removal and finds nobody.
    EXPECT_TRUE(tab.received.empty());
}

TEST_F(RoutingTest, PersonalRoomBlocksReachTheModelOneByOne) {
    CKelvoServiceProvider::GetInstance()->SetServiceFactory(&world.serviceFactory());
    world.telephony().setAvailability(true, true);
    fw::Meeting m = MakeMeeting("m1", 28, 10);
    // The key ties a room block to a meeting of the day: the second block below carries 555 as
    // well, while the first has 999, which no meeting has.
    m.meetingKey = "555";
    world.meetings().add(m);
    events.meetingList({world.meetings().listDocument(2026, 12, 28, true)});
    pump();

    // Two blocks side by side without a common root element, so the text cannot be read as one XML
    // document. A block that matches no meeting must not keep the next from being read.
    events.tqrMeetingInfo("<tqr_info><MeetingKey>999</MeetingKey></tqr_info>"
                          "<tqr_info><isHost>true</isHost><MeetingKey>555</MeetingKey>"
                          "<SipUrl>sip:room@corp.example</SipUrl><HostKey>4411</HostKey></tqr_info>");
    pump();

    TQRMeetingInfo stored;
    // The store is asked by event id, although the block named only the meeting key; the match
    // with the day's list supplies the "m1". The assertion keeps the checks below from reading an
    // unfilled record.
    ASSERT_TRUE(CMeetingMgr::GetInstance()->getTQRMeetingInfo("m1", stored));
    EXPECT_TRUE(stored.isHost);
    EXPECT_EQ(stored.MeetingKey, "555");
    EXPECT_EQ(stored.SipUrl, "sip:room@corp.example");
    // The host key is not compared directly; its text has to be fetched into a buffer first.
    rqf::PlainTextBuffer hostKey;
    stored.HostKey.GetPlainText(hostKey);
    EXPECT_STREQ(hostKey.CStr(), "4411");
    const MeetingInfo* day = CMeetingMgr::GetInstance()->GetMeetingByEventID(u"m1");
    ASSERT_NE(day, nullptr);
    // The block also marks the meeting in the day's list, not only the entry in the store. For
    // that the list must have been delivered first.
    EXPECT_TRUE(day->HasSipUrl);
    // Only the 555 block left an entry; the 999 block was dropped.
    EXPECT_EQ(CMeetingMgr::GetInstance()->m_TQRMeetingStore.size(), 1u);
}
