// The tab's four timers on the manual clock.
#include "events_fixture.h"

#include "KelvoServiceProvider.h"
#include "MeetingMgr.h"

using namespace events_test;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

namespace {

// A meeting of half an hour; the end is the start plus 1800 seconds, so one at 09:30 ends at
// 10:00.
fw::Meeting At(const std::string& id, int day, int hour, int minute, int second = 0) {
    fw::Meeting m;
    m.id = id;
    m.title = u"Sync";
    m.start = fw::localSeconds(2026, 12, day, hour, minute, second);
    m.end = m.start + 30 * 60;
    m.host = "bo@corp.example";
    return m;
}

// Every test starts signed in at 09:00:00 on 28 December 2026 with an empty record. The telephony
// state set here is the one the call capability test later departs from.
class TimerTest : public EventsTest {
protected:
    void SetUp() override {
        world.telephony().setAvailability(true, false);
        signIn();
        tab.received.clear();
    }

    // The day's list, as the meeting service delivers it.
    void listDay(std::vector<fw::Meeting> meetings) {
        for (auto& m : meetings)
            world.meetings().add(m);
        events.meetingList({world.meetings().listDocument(2026, 12, 28, true)});
        pump();
        // Drops the list message that the delivery itself causes.
        tab.received.clear();
    }

    // Declared before the tab, which is given its address: members are built in this order and
    // destroyed in reverse, so the timer outlives the window that uses it.
    CMeetingTimer timer{&sink};
    TabWindow tab{&sink, &timer};
};

}  // namespace

TEST_F(TimerTest, NextMeetingDelayEndsOneMinuteAfterTodaysNextStart) {
    struct Case {
        const char* name;
        std::vector<fw::Meeting> meetings;
        UINT delay;
    };
    // The clock stands at 09:00:00. A start in this very second still counts and gives 0 + 60 s =
    // 60000 ms. One at 09:30:30 gives 1830 + 60 = 1890 s. Zero means there is nothing to wait for,
    // and tomorrow's 10:00 shows that the date is compared, not just the time of day.
    const std::vector<Case> cases = {
        {"none", {}, 0},
        {"starting this second", {At("now", 28, 9, 0, 0)}, 60000},
        {"later today", {At("later", 28, 9, 30, 30)}, (31 * 60 + 30) * 1000},
        {"tomorrow at a later hour", {At("tomorrow", 29, 10, 0)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.meetings().clear();
        // Runs for the empty case too, so that the model's day is replaced each time.
        listDay(c.meetings);
        EXPECT_EQ(CMeetingTimer::GetNextMeetingDelay(), c.delay);
    }
}

TEST_F(TimerTest, MeetingTimersFireAfterASecondThenFollowTheModel) {
    listDay({At("m1", 28, 9, 30)});  // 09:30-10:00
    timer.Start(tab.hwnd());

    advance(seconds(1));
    EXPECT_EQ(tab.count(WM_MEETING_SELECT_NEXT), 1u);
    EXPECT_EQ(tab.count(WM_MEETING_STATUS_CHANGED), 1u);

    // Next meeting: one minute after 09:30. Status: one minute after the end, 10:01.
    advance(minutes(30) + seconds(58), milliseconds(1000));
    EXPECT_EQ(tab.count(WM_MEETING_SELECT_NEXT), 1u);
    advance(seconds(2), milliseconds(500));
    EXPECT_EQ(tab.count(WM_MEETING_SELECT_NEXT), 2u);
    EXPECT_EQ(tab.count(WM_MEETING_STATUS_CHANGED), 1u);

    // From 09:31:01 to 10:00:59, again one second short, this time of the status change due at
    // 10:01:00.
    advance(minutes(29) + seconds(58), milliseconds(1000));
    EXPECT_EQ(tab.count(WM_MEETING_STATUS_CHANGED), 1u);
    advance(seconds(2), milliseconds(500));
    EXPECT_EQ(tab.count(WM_MEETING_STATUS_CHANGED), 2u);

    // Nothing lies ahead any more: both stay off.
    advance(minutes(90), milliseconds(10000));
    EXPECT_EQ(tab.count(WM_MEETING_SELECT_NEXT), 2u);
    EXPECT_EQ(tab.count(WM_MEETING_STATUS_CHANGED), 2u);
}

TEST_F(TimerTest, PausedTimersStopAndResumeAfterASecond) {
    listDay({At("m1", 28, 9, 30)});
    timer.Start(tab.hwnd());
    // Comes before the first second is over, so neither timer has fired yet and both counts must
    // stay at zero.
    timer.Pause();
    advance(seconds(5), milliseconds(500));
    EXPECT_EQ(tab.timerCount(ID_NEXT_MEETING_TIMER) + tab.timerCount(ID_MEETING_STATUS_TIMER), 0u);

    timer.Resume();
    advance(seconds(1));
    EXPECT_EQ(tab.timerCount(ID_NEXT_MEETING_TIMER), 1u);
    EXPECT_EQ(tab.timerCount(ID_MEETING_STATUS_TIMER), 1u);

    // The next-meeting timer was waiting for 09:31:00. The clock then runs past 09:40, so a timer
    // still armed would have raised the count to 2.
    timer.Stop();
    advance(minutes(40), milliseconds(10000));
    EXPECT_EQ(tab.timerCount(ID_NEXT_MEETING_TIMER), 1u);
}

TEST_F(TimerTest, StartWhilePausedArmsOnceWithoutRearming) {
    listDay({At("m1", 28, 9, 30)});
    timer.Start(tab.hwnd());
    timer.Pause();
    // Starting does not lift the pause: the timers get their first tick after a second but are not
    // armed again. Otherwise the next-meeting timer would fire a second time at 09:31:00, well
    // within the 40 minutes.
    timer.Start(tab.hwnd());
    advance(minutes(40), milliseconds(1000));

    EXPECT_EQ(tab.timerCount(ID_NEXT_MEETING_TIMER), 1u);
    EXPECT_EQ(tab.timerCount(ID_MEETING_STATUS_TIMER), 1u);
}

TEST_F(TimerTest, ReminderTicksEverySecondWhileTheWindowLives) {
    timer.StartCheckTimer(tab.hwnd());
    advance(seconds(3), milliseconds(250));
    EXPECT_EQ(tab.timerCount(ID_REMINDER_TIMER), 3u);

    timer.StopCheckTimer();
    advance(seconds(10), milliseconds(500));
    EXPECT_EQ(tab.timerCount(ID_REMINDER_TIMER), 3u);
    // The call status check comes every five seconds and had not run when the timers were stopped
    // at three. Zero after ten more seconds shows that the stop ended it as well.
    EXPECT_EQ(tab.timerCount(ID_CHECK_CALL_STATUS_TIMER), 0u);
}

TEST_F(TimerTest, CallCapabilityChangeRefreshesTheListOnce) {
    // Level and text of each capability change the check logged.
    auto changes = [&] {
        std::vector<std::pair<int, std::string>> out;
        for (const host::LogLine& line : runtime.logLines())
            if (line.textUtf8().find("ID_CHECK_CALL_STATUS_TIMER") != std::string::npos)
                out.emplace_back(line.level, line.textUtf8());
        return out;
    };
    const std::pair<int, std::string> logged{3, "CMeetingTimer::OnTimer  ID_CHECK_CALL_STATUS_TIMER"};

    timer.StartCheckTimer(tab.hwnd());
    advance(seconds(10), milliseconds(500));
    // Ten seconds make two checks. Neither finds a change, so nothing is refreshed or logged.
    EXPECT_EQ(tab.timerCount(ID_CHECK_CALL_STATUS_TIMER), 2u);
    EXPECT_EQ(tab.count(WM_MEETING_REFRESH), 0u);
    EXPECT_TRUE(changes().empty());

    world.telephony().setAvailability(true, true);
    advance(seconds(5), milliseconds(500));
    EXPECT_EQ(tab.count(WM_MEETING_REFRESH), 1u);
    // Four more checks see the same new state. The check compares with the state it saw last, so
    // one change leads to one refresh.
    advance(seconds(20), milliseconds(1000));
    EXPECT_EQ(tab.count(WM_MEETING_REFRESH), 1u);
    EXPECT_EQ(changes(), (std::vector<std::pair<int, std::string>>{logged}));

    // Losing the capability counts as a change just as gaining it does.
    world.telephony().setAvailability(false, false);
    advance(seconds(5), milliseconds(500));
    EXPECT_EQ(tab.count(WM_MEETING_REFRESH), 2u);
    EXPECT_EQ(changes().size(), 2u);
}

TEST_F(TimerTest, UnknownTimerIdIsIgnored) {
    timer.Start(tab.hwnd());
    // The clock does not move after Start(), so the armed timers cannot fire, and a message could
    // come only from this direct call.
    timer.OnTimer(10004);
    pump();
    EXPECT_TRUE(tab.received.empty());
}
