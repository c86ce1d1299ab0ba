// The reminder scheduler on the manual clock: when a meeting's reminder toast appears, closes, moves and re-keys.
#include "reminders_fixture.h"

#include <functional>

#include "CalendarIntegrationController.h"

using namespace reminders_test;

namespace {

// One scripted run. The expected times cover toasts that appear from the start of the script, and
// openAtEnd says how many of those are still open when it returns.
struct Case {
    const char* name;
    std::function<void(RemindersTest&)> script;
    std::vector<std::string> shownAt;
    size_t openAtEnd;
};

class SchedulerTest : public RemindersTest {
public:
    void CloseByUser() {
        // Open() hands back a vector of its own, so a click that closes a toast does not disturb
        // this loop.
        for (const host::Toast* t : Open())
            host.click(t->id, 5);
    }
};

// The first stage falls at 09:55 and the second at 10:00. The list is shared by the tests, so one
// that needs a changed meeting copies it.
const std::vector<MeetingInfo> kTenOClock = {Meeting(u"m1", 10, 0, 11, 0)};

}  // namespace

TEST_F(SchedulerTest, Stages) {
    const Case cases[] = {
        {"five minutes before; the start finds the first toast open",
         [](RemindersTest& t) {
             // The toast of 09:55 is still open at 10:00, so the start stage adds no second one.
             t.List(kTenOClock);
             t.TickUntil(10, 1);
         },
         {"09:55:00"}, 1},
        {"closed by the user: the start stage comes, then nothing more",
         [](RemindersTest& t) {
             t.List(kTenOClock);
             t.TickUntil(9, 57);
             // The scripts receive the base class; the cast holds because each runs on the fixture
             // object of this TEST_F, which derives from SchedulerTest.
             static_cast<SchedulerTest&>(t).CloseByUser();
             t.TickUntil(10, 1);
             static_cast<SchedulerTest&>(t).CloseByUser();
             t.TickUntil(10, 20);
         },
         {"09:55:00", "10:00:00"}, 0},
        {"a list again after the user closed the five-minute toast: nothing until the start",
         [](RemindersTest& t) {
             t.List(kTenOClock);
             t.TickUntil(9, 56);
             static_cast<SchedulerTest&>(t).CloseByUser();
             // At 09:56 there are 240 s left, inside the five minutes, yet the same list again
             // must not bring back a stage that was already shown.
             t.List(kTenOClock);
             t.TickUntil(9, 59);
         },
         {"09:55:00"}, 0},
        {"the clock set back an hour closes the open toast",
         [](RemindersTest& t) {
             t.List(kTenOClock);
             t.TickUntil(9, 56);
             // 08:56 is 64 minutes before the start, so a single tick has to take back the toast
             // shown at 09:55.
             t.clock.set(2026, 12, 28, 8, 56, 0);
             t.Tick();
         },
         {"09:55:00"}, 0},
        {"a list 250 s before the start shows at once and the next minute does not again",
         [](RemindersTest& t) {
             t.TickUntil(9, 55, 50);
             // The list itself shows the toast, without waiting for a tick, and uses up the stage;
             // the minute checks at 09:56 and 09:57 then add nothing.
             t.List(kTenOClock);
             t.TickUntil(9, 58);
         },
         {"09:55:50"}, 1},
        {"a list 9 minutes after the start shows at once",
         [](RemindersTest& t) {
             t.TickUntil(10, 9);
             t.List(kTenOClock);
         },
         {"10:09:00"}, 1},
        {"a list 11 minutes after the start shows nothing",
         [](RemindersTest& t) {
             // With the case before, this puts the limit for a late list between 9 and 11 minutes
             // after the start.
             t.TickUntil(10, 11);
             t.List(kTenOClock);
             t.TickUntil(10, 12);
         },
         {}, 0},
        {"a jump across the minute boundary checks at once",
         [](RemindersTest& t) {
             t.List(kTenOClock);
             t.TickUntil(9, 54, 30);
             // The tick at 09:55:00 never happens. The first one after the jump, with 280 s to go,
             // must show the toast rather than leave it to the next minute.
             t.clock.set(2026, 12, 28, 9, 55, 20);
             t.Tick();
         },
         {"09:55:20"}, 1},
        {"a jump past the five-minute stage leaves only the start",
         [](RemindersTest& t) {
             t.List(kTenOClock);
             t.TickUntil(9, 50);
             // Unlike a new list 250 s before the start, a tick does not make up for the stage
             // that the jump skipped, so nothing shows between 09:56:30 and 10:00.
             t.clock.set(2026, 12, 28, 9, 56, 30);
             t.TickUntil(10, 1);
         },
         {"10:00:00"}, 1},
        {"started by the service: no toast until it ended",
         [](RemindersTest& t) {
             t.List(kTenOClock);
             t.TickUntil(9, 50);
             // Started meetings are matched by their meeting key, not by the event id. The first
             // stage passes while the meeting is started, and its end at 09:57 does not bring it
             // back.
             t.scheduler.OnMeetingStarted("key-m1");
             t.TickUntil(9, 57);
             t.scheduler.OnMeetingEnded("key-m1");
             t.TickUntil(10, 1);
         },
         {"10:00:00"}, 1},
        {"started twice and ended once stays started",
         [](RemindersTest& t) {
             t.List(kTenOClock);
             t.scheduler.OnMeetingStarted("key-m1");
             t.scheduler.OnMeetingStarted("key-m1");
             // Starts add up: two starts less one end leave one, so both stages stay silent.
             t.scheduler.OnMeetingEnded("key-m1");
             t.TickUntil(10, 1);
         },
         {}, 0},
        {"started while its toast is open closes it",
         [](RemindersTest& t) {
             t.List(kTenOClock);
             t.TickUntil(9, 56);
             // No tick follows, so the toast has to close within this call.
             t.scheduler.OnMeetingStarted("key-m1");
         },
         {"09:55:00"}, 0},
        {"a list without the meeting closes its toast",
         [](RemindersTest& t) {
             t.List(kTenOClock);
             t.TickUntil(9, 56);
             // The new list is not empty: the toast closes because its event id is gone, and m2 at
             // 12:00 is too far off to show one.
             t.List({Meeting(u"m2", 12, 0, 13, 0)});
         },
         {"09:55:00"}, 0},
        {"the meeting moved an hour later: the old toast closes, the new one waits",
         [](RemindersTest& t) {
             t.List(kTenOClock);
             t.TickUntil(9, 56);
             // Same id, new start: the first stage moves to 10:55, so nothing more is shown by
             // 10:30.
             t.List({Meeting(u"m1", 11, 0, 12, 0)});
             t.TickUntil(10, 30);
         },
         {"09:55:00"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case on a fresh day of its own.
        toasts.CloseAllNotifications();
        // The scheduler is shared by all cases; reminders and started meetings left by one would
        // silence or add toasts in the next.
        scheduler.m_ReminderList.clear();
        scheduler.m_StartedMeetings.clear();
        clock.set(2026, 12, 28, 9, 0, 0);
        // Lets the scheduler take in the clock's return to 09:00 before the script runs. Whatever
        // this tick records is dropped by the clear below.
        Tick();
        shownAt.clear();
        // The host still lists the toasts of earlier cases, so the count of open ones begins at
        // this index.
        const size_t before = host.toasts().size();
        c.script(*this);
        std::vector<std::string> shown(shownAt.begin(), shownAt.end());
        EXPECT_EQ(shown, c.shownAt);
        size_t open = 0;
        for (size_t i = before; i < host.toasts().size(); ++i)
            open += !host.toasts()[i].closed;
        EXPECT_EQ(open, c.openAtEnd);
    }
}

TEST_F(SchedulerTest, FiltersUseUpTheStageTheyRefuse) {
    world.config().set(u"DMeetingActReminderKey", u"MeetingActReminderDisable");
    List(kTenOClock);
    // The first stage comes due at 09:55:00 while the setting is off. It counts as used, so
    // switching the setting on 30 s later brings no toast before the start stage, which is judged
    // separately.
    TickUntil(9, 55, 30);
    world.config().set(u"DMeetingActReminderKey", u"MeetingActReminderEnable");
    TickUntil(9, 59);
    EXPECT_TRUE(shownAt.empty());
    TickUntil(10, 1);
    EXPECT_EQ(shownAt, std::vector<std::string>{"10:00:00"});
}

TEST_F(SchedulerTest, MeetingKindsAndAnswersTheConfigurationRulesOut) {
    // All four meetings start at 10:00 and so come due in the same minute; the type and the answer
    // alone decide which of them get a toast.
    world.config().set(u"DisableNonAcceptMeetingReminder", u"true");
    MeetingInfo accepted = Meeting(u"type1-declined", 10, 0, 11, 0, 1);
    accepted.ResponseStatus = 4;  // type 1 is reminded whatever the answer
    MeetingInfo declined = Meeting(u"type2-declined", 10, 0, 11, 0, 2);
    declined.ResponseStatus = 4;
    MeetingInfo tentative = Meeting(u"type2-tentative", 10, 0, 11, 0, 2);
    tentative.ResponseStatus = 2;
    MeetingInfo calendar = Meeting(u"calendar", 10, 0, 11, 0, 0);  // not shown without the switch
    List({accepted, declined, tentative, calendar});
    TickUntil(9, 56);
    std::vector<std::string> shown;
    for (const auto& [id, toast] : toasts.GetNotifications())
        shown.push_back(toast->GetKey2());
    // The comparison includes the order, and the loop above takes in every notification, so an
    // unexpected toast fails it too.
    EXPECT_EQ(shown, (std::vector<std::string>{"type1-declined", "type2-tentative"}));
}

TEST_F(SchedulerTest, TheDateChangeAsksForTodayOnce) {
    clock.set(2026, 12, 28, 23, 59, 50);
    Tick();  // the first tick after start-up has no earlier date
    EXPECT_EQ(world.calls().count("refreshTodayMeetings"), 0u);
    // Twenty ticks lead from 23:59:50 to 00:00:10, across midnight once. The loop is written out
    // because TickUntil compares times of day as text and cannot pass midnight.
    for (int i = 0; i < 20; ++i) {
        clock.advance(std::chrono::seconds(1));
        Tick();
    }
    EXPECT_EQ(world.calls().count("refreshTodayMeetings"), 1u);
}

TEST_F(SchedulerTest, CalendarReKeyingKeepsTheToastOnlyForGoogleCalendar) {
    for (int type : {3, 1}) {
        SCOPED_TRACE(type);
        toasts.CloseAllNotifications();
        scheduler.m_ReminderList.clear();
        CCalendarIntegrationController::GetInstance()->m_nIntegrationType = type;
        clock.set(2026, 12, 28, 9, 0, 0);
        Tick();
        // This id and the one listed later share the part before "--subkey--" and the meeting
        // times; they differ in the tail alone.
        List({Meeting(u"g1--subkey--a", 10, 0, 11, 0)});
        TickUntil(9, 56);
        const LONG shown = IdOf("g1--subkey--a");
        ASSERT_GE(shown, 0);
        List({Meeting(u"g1--subkey--b", 10, 0, 11, 0)});
        if (type == 3) {
            EXPECT_EQ(IdOf("g1--subkey--b"), shown);  // the same host toast, re-keyed
            EXPECT_EQ(toasts.GetNotifications().size(), 1u);
            // The entry is re-keyed in place: a second one beside it would remind twice of the
            // same meeting.
            EXPECT_EQ(scheduler.m_ReminderList.size(), 1u);
            EXPECT_EQ(scheduler.m_ReminderList.front().m_strEventID, u"g1--subkey--b");
        } else {
            EXPECT_EQ(IdOf("g1--subkey--a"), -1);  // closed; the new meeting is reminded afresh
            // At 09:56 the new meeting is within its five minutes, so its toast comes with the
            // list. Being greater than the old id, which is at least 0, also rules out the -1 for
            // none.
            EXPECT_GT(IdOf("g1--subkey--b"), shown);
        }
    }
}

TEST_F(SchedulerTest, ChangedMeetingDataReachesTheOpenToast) {
    List(kTenOClock);
    TickUntil(9, 56);
    const LONG id = IdOf("m1");
    ASSERT_NE(id, -1);
    const int updates = host.toasts().back().updates;
    // The id and the start stay as they were, so the scheduler sees the same meeting with new data
    // and keeps the toast.
    MeetingInfo changed = kTenOClock[0];
    changed.EventTitle = u"Renamed";
    changed.Location = u"Room 2";
    changed.EndTime = Time(2026, 12, 28, 11, 30);
    List({changed});
    ASSERT_EQ(IdOf("m1"), id);
    const NotificationInfo& r = *host.toasts().back().info;
    EXPECT_EQ(r.primaryText, u"Renamed");
    EXPECT_EQ(r.secondaryText, u"10:00 AM - 11:30 AM");
    EXPECT_EQ(r.body, u"bo@corp.example (Host)\r\nRoom 2");
    // The texts are read through a pointer to the info, so they do not prove that the host was
    // told; the rising count does.
    EXPECT_GT(host.toasts().back().updates, updates);
}

TEST_F(SchedulerTest, AClosedReminderEndsItsRefreshTimer) {
    List(kTenOClock);
    TickUntil(9, 56);
    ASSERT_EQ(Open().size(), 1u);
    List({});
    ASSERT_TRUE(Open().empty());
    win32::StartMessageLog();
    // Emptied after the toast has closed, so that what is counted below was sent afterwards.
    win32::ClearMessageLog();
    for (int i = 0; i < 12; ++i) {
        clock.advance(std::chrono::seconds(1));
        // Messages are pumped without a scheduler tick for twelve seconds, so a refresh timer
        // still running would show up as WM_TIMER.
        win32::PumpUntilIdle();
    }
    size_t timers = 0;
    for (const win32::LoggedMessage& m : win32::MessageLog())
        timers += m.msg == WM_TIMER;
    EXPECT_EQ(timers, 0u);
}
