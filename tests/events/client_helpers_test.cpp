// The client library helpers the events rely on: the host's hidden meeting-observer window and function timers.
#include "events_fixture.h"

#include "TimerUtils.h"
#include "kelvoutils/HideWnd.h"

using namespace events_test;
using std::chrono::milliseconds;
using std::chrono::seconds;

TEST_F(EventsTest, HiddenWindowDeliversObserverCallsOnItsThreadWhileRegistered) {
    TabWindow tab(&sink);
    signIn();
    // Sign-in sends tab messages of its own; clearing them leaves only what the observer call
    // causes.
    tab.received.clear();
    CHideWnd* hidden = CHideWnd::GetInstance();
    hidden->Initialize();
    hidden->RegisterObserver(&sink);

    std::thread host([&] {
        EXPECT_TRUE(hidden->PostObserverCall([](IMeetingObserver& o) { o.OnInviteAttendees(u"", false); }));
    });
    // Joining first guarantees that the call is queued; it is then delivered by the pump on the
    // test's thread.
    host.join();
    pump();
    EXPECT_EQ(tab.messages(), std::vector<UINT>{WM_MEETING_SHOW_INVITE});

    // A call already queued when the observer goes away is dropped.
    hidden->PostObserverCall([](IMeetingObserver& o) { o.OnInitOutlookFailed(); });
    hidden->UnregisterObserver();
    pump();
    EXPECT_EQ(tab.count(WM_MEETING_INIT_OUTLOOK_FAILED), 0u);

    hidden->DestroyWindow();
    // With the window destroyed there is nothing to post to, and the caller learns it from the
    // false result.
    EXPECT_FALSE(hidden->PostObserverCall([](IMeetingObserver& o) { o.OnInitOutlookFailed(); }));
}

TEST_F(EventsTest, FunctionTimerTicksUntilEnded) {
    int ticks = 0;
    UINT_PTR id = pluginutils::TimerUtils::SetTimer([&] { ++ticks; }, 5000, 100, true);
    ASSERT_NE(id, 0u);
    // The period is 5000 ms, so 16 seconds of the manual clock bring ticks at 5, 10 and 15.
    advance(seconds(16), milliseconds(500));
    EXPECT_EQ(ticks, 3);

    pluginutils::TimerUtils::EndTimer(id);
    advance(seconds(10), milliseconds(500));
    EXPECT_EQ(ticks, 3);
}

TEST_F(EventsTest, FunctionTimerMayEndItselfAndOthersRunOn) {
    int self = 0;
    int other = 0;
    UINT_PTR selfId = 0;
    // The id is captured by reference because the lambda exists before SetTimer returns it. The
    // first tick only comes once the clock advances, when selfId is already set.
    selfId = pluginutils::TimerUtils::SetTimer(
        [&] {
            ++self;
            pluginutils::TimerUtils::EndTimer(selfId);
        },
        5000, 100, true);
    UINT_PTR otherId = pluginutils::TimerUtils::SetTimer([&] { ++other; }, 5000, 100, true);
    EXPECT_NE(selfId, otherId);
    advance(seconds(11), milliseconds(500));

    EXPECT_EQ(self, 1);
    // In 11 seconds this timer is due at 5 and 10, although the first one ended itself at 5.
    EXPECT_EQ(other, 2);
    // The callback refers to a local variable, so the timer must end before the test returns.
    pluginutils::TimerUtils::EndTimer(otherId);
}
