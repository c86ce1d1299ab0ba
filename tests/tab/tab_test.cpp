// The Meetings tab driven through the host: the day it asks for, the rows it shows, the messages it chooses.
#include "tab_fixture.h"

namespace {

using tabtest::MakeMeeting;
using tabtest::TabTest;
using tabtest::u8;

// Seeds the fixture's world with two meetings before open() runs, then checks the day passed to
// listMeetings and the date, rows, buttons and messages that read() takes from the host.
TEST_F(TabTest, AfterSignInTheTabAsksForItsDayAndShowsTheRows) {
    world().meetings().add(MakeMeeting("m1", tabtest::kDay, 9, 30, 30));
    world().meetings().add(MakeMeeting("m2", tabtest::kDay, 11, 0, 60, true));
    open();
    EXPECT_EQ(world().calls().last("listMeetings"), "2026, 12, 28");
    const host::MeetingsTab shown = read();
    EXPECT_EQ(u8(shown.date), "Monday, December 28, 2026");
    ASSERT_TRUE(shown.listShown) << describe();
    EXPECT_FALSE(shown.messageShown);
    // Fatal, because the checks below index rows[0] and rows[1].
    ASSERT_EQ(shown.rows.size(), 2u) << describe();
    EXPECT_EQ(u8(shown.rows[0].title), "Meeting m1");
    EXPECT_EQ(u8(shown.rows[0].time), "9:30AM - 10:00AM");
    EXPECT_EQ(u8(shown.rows[0].host), "bo@corp.example (Host)");
    EXPECT_EQ(u8(shown.rows[1].host), "ana@corp.example (Host)");
    EXPECT_EQ(u8(shown.rows[1].time), "11:00AM - 12:00PM");
    ASSERT_EQ(shown.rows[0].buttons.size(), 1u);
    EXPECT_EQ(u8(shown.rows[0].buttons[0].text), "Join");
    EXPECT_EQ(u8(shown.rows[1].title), "Meeting m2");
    ASSERT_EQ(shown.rows[1].buttons.size(), 1u);
    EXPECT_EQ(u8(shown.rows[1].buttons[0].text), "Start");
    EXPECT_TRUE(shown.meetNowShown);
    EXPECT_TRUE(shown.meetNowEnabled);
}

}  // namespace
