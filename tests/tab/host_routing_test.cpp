// The host's events as the plug-in object hands them to the Meetings tab: selection of the tab (by its id),
// sign-out and sign-in.
#include "MeetingTimer.h"
#include "tab_fixture.h"

namespace tabtest {
namespace {

size_t Count(const std::vector<win32::LoggedMessage>& log, UINT msg, WPARAM wParam = 0, bool anyParam = true) {
    size_t n = 0;
    for (const auto& m : log)
        n += m.msg == msg && (anyParam || m.wParam == wParam);
    return n;
}

class HostRoutingTest : public TabTest {
protected:
    // What the tab's window received while the clock moved on by two seconds.
    std::vector<win32::LoggedMessage> afterTwoSeconds() {
        win32::ClearMessageLog();
        for (int i = 0; i < 4; ++i) {
            clock.advance(std::chrono::milliseconds(500));
            client.pumpUntilIdle();
        }
        return win32::MessageLog(tab());
    }
    std::vector<win32::LoggedMessage> after(const std::function<void()>& action) {
        win32::ClearMessageLog();
        action();
        client.pumpUntilIdle();
        return win32::MessageLog(tab());
    }
};

TEST_F(HostRoutingTest, OnlyTheMeetingsTabsSelectionReshowsTheDay) {
    open();
    win32::StartMessageLog(tab());
    const LONG other = client.runtime().pluginIds().front() + 100;
    EXPECT_EQ(Count(after([&] { client.tabSelected(other); }), WM_MEETING_DAY_CHANGED), 0u);
    EXPECT_EQ(Count(after([&] { client.tabSelected(); }), WM_MEETING_DAY_CHANGED), 1u);
    win32::StopMessageLog(tab());
}

// The next-meeting timer would tick a minute past the 9:30 start; while the tab is away it does not.
TEST_F(HostRoutingTest, LeavingTheMeetingsTabPausesItsTimersAndComingBackResumesThem) {
    world().meetings().add(MakeMeeting("m1", kDay, 9, 30, 30));
    open();
    win32::StartMessageLog(tab());
    afterTwoSeconds();
    const LONG other = client.runtime().pluginIds().front() + 100;
    client.tabDeselected(other);
    client.tabDeselected();
    win32::ClearMessageLog();
    for (int i = 0; i < 70; ++i) {
        clock.advance(std::chrono::seconds(30));
        client.pumpUntilIdle();
    }
    const auto away = win32::MessageLog(tab());
    EXPECT_EQ(Count(away, WM_TIMER, ID_NEXT_MEETING_TIMER, false), 0u);
    EXPECT_EQ(Count(away, WM_TIMER, ID_MEETING_STATUS_TIMER, false), 0u);

    // The day shown again is not answered, so only the resumed timers tick.
    world().answers().set("listMeetings", -1);
    client.tabSelected();
    auto resumed = afterTwoSeconds();
    EXPECT_GT(Count(resumed, WM_TIMER, ID_NEXT_MEETING_TIMER, false), 0u);
    EXPECT_GT(Count(resumed, WM_TIMER, ID_MEETING_STATUS_TIMER, false), 0u);
    win32::StopMessageLog(tab());
}

TEST_F(HostRoutingTest, SignOutTellsTheTabAndSignInShowsTodayAgain) {
    open();
    const std::u16string today = read().date;
    pressHeader(20025);  // the next day
    ASSERT_NE(read().date, today);
    win32::StartMessageLog(tab());
    EXPECT_EQ(Count(after([&] { client.signOut(); }), WM_MEETING_LOGOUT), 1u);
    win32::StopMessageLog(tab());

    ASSERT_EQ(client.signIn(), S_OK);
    client.pumpUntilIdle();
    world().featureSets().reportStarted();
    client.pumpUntilIdle();
    // The hub shows the tab again, as at the first sign-in.
    ASSERT_EQ(client.tabCreated(), 1);
    ASSERT_EQ(client.tabSelected(), S_OK);
    client.pumpUntilIdle();
    EXPECT_EQ(read().date, today);
}

}  // namespace
}  // namespace tabtest
