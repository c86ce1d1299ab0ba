// Through the loaded module, as the client drives it: a command another user sends arrives through the framework
// and becomes an alert toast at the host; a meeting near its start brings its reminder, whose Join reaches the
// framework.
#include <gtest/gtest.h>

#include <filesystem>

#include "HostTestSupport.h"
#include "ScratchFolder.h"
#include "fw/Events.h"
#include "fw/MeetingWorld.h"
#include "win32/testing.h"

namespace {

// Runs each test against a freshly loaded client. Tests put input in through the framework world
// or its events, pump until the client is idle, and then read the toasts at the host and the calls
// recorded by the framework. Without the pump in between, a check could run before the work is
// done.
class ModuleToastsTest : public ::testing::Test {
protected:
    // The time zone, folder root and contact are in place before the client initialises. A failed
    // ASSERT here ends SetUp and GoogleTest then skips the test body, so no test runs on a client
    // that is only half started.
    void SetUp() override {
        win32::SetTimeZone("UTC");
        ASSERT_FALSE(m_root.empty());
        win32::SetShellFolderRoot(m_root.string());
        ASSERT_PLUGIN_LOADED(client);
        // The alert test expects this display name in its toast body, while the command it
        // delivers names only the sender's address.
        world().contacts().add({"bo@corp.example", "bo@mail.example", "Bo Host", "", "", true, 2});
        ASSERT_EQ(client.initialise(), S_OK);
        ASSERT_EQ(client.start(), S_OK);
        ASSERT_EQ(client.hubLoaded(1), S_OK);
        ASSERT_EQ(client.signIn(), S_OK);
        client.tabCreated();
        client.pumpUntilIdle();
    }
    fw::World& world() { return client.framework(); }
    // Closed toasts stay in this list with their closed flag set, so tests can still look at one
    // by index after it has gone from the screen.
    const std::vector<host::Toast>& toasts() { return client.notifications().toasts(); }

    // Member order matters. The clock is built first and destroyed last, the folder exists before
    // m_root takes its path, and the client, declared last, is destroyed while both are still
    // there. The clock's 9:26 start is what the reminder tests count from.
    win32::ManualClock clock{2026, 12, 28, 9, 26, 0};
    testsupport::ScratchFolder m_scratch{"kelvo-toasts"};
    const std::filesystem::path m_root = m_scratch.path();
    host::Client client;
};

// Builds a one-hour meeting on the clock's day. Its id "m1" is what the framework must receive
// when the reminder's Join is clicked.
fw::Meeting MeetingAt(int hour, int minute) {
    const int64_t start = fw::localSeconds(2026, 12, 28, hour, minute);
    fw::Meeting m;
    m.id = "m1";
    m.title = u"Planning";
    m.start = start;
    m.end = start + 3600;
    m.host = "bo@corp.example";
    m.type = 1;
    m.meetingKey = "111";
    return m;
}

TEST_F(ModuleToastsTest, AnAttendeeReminderFromAnotherUserBecomesAnAlertToast) {
    world().instantMessages().deliver(
        {.from = "bo@corp.example",
         .to = "ana@corp.example",
         .type = 142,
         .payload = "<remindInfo><MeetingTopic>Budget</MeetingTopic><StartTime>10:00</StartTime>"
                    "<MeetingNum>123 456</MeetingNum><SiteURL>https://corp.example/s</SiteURL>"
                    "<JoinURL>https://corp.example/ulvar/joinmeeting.do?MTID=9</JoinURL></remindInfo>",
         .plainText = "Reminder",
         .htmlBody = "<b>Reminder</b>"});
    client.pumpUntilIdle();
    ASSERT_EQ(toasts().size(), 1u);
    const NotificationInfo& r = *toasts()[0].info;
    EXPECT_EQ(r.caption, u"Meeting reminder");
    EXPECT_EQ(r.primaryText, u"Budget");
    // The payload carries no host, so the name can only have been found through the sender's
    // address.
    EXPECT_EQ(r.body, u"Bo Host (Host)");
    EXPECT_EQ(r.detailsLink, u"Meeting details");

    ASSERT_TRUE(client.notifications().click(toasts()[0].id, 0));
    client.pumpUntilIdle();
    // The address must arrive whole, query included, since MTID is what tells one meeting from
    // another.
    EXPECT_EQ(world().calls().last("joinMeetingByUrl"), "https://corp.example/ulvar/joinmeeting.do?MTID=9");
    EXPECT_TRUE(toasts()[0].closed);
}

// The join address is the sender's: Join hands only a web address to the framework and otherwise keeps the toast
// and logs the refusal.
TEST_F(ModuleToastsTest, JoinOfAnAlertTakesOnlyAWebAddress) {
    struct Case {
        const char* address;  // "": the payload has no join address
        bool joined;
    };
    // The first row spells its scheme in capitals, so a case-sensitive comparison would wrongly
    // refuse it. The rows after it must all leave the toast open, including the one whose payload
    // has no join element.
    const Case cases[] = {
        {"HTTP://corp.example/ulvar/joinmeeting.do?MTID=9", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"\\\\server\\share\\run.exe", false},
        {"", false},
    };
    // Each case gets its own meeting number, 1 to 5. Refused toasts stay open from earlier cases,
    // so a repeated number could be taken for the same meeting, and back() would no longer be sure
    // to give this case's toast.
    int key = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const std::string joinElement = *c.address ? std::string("<JoinURL>") + c.address + "</JoinURL>" : "";
        // Calls are cleared for each case, so the count below is 0 or 1. The log is not cleared;
        // its present length marks where this case's lines begin.
        world().calls().clear();
        const size_t logged = client.logLines().size();
        world().instantMessages().deliver({.from = "bo@corp.example",
                                           .to = "ana@corp.example",
                                           .type = 142,
                                           .payload = "<remindInfo><MeetingNum>" + std::to_string(++key) +
                                                      "</MeetingNum><SiteURL>https://corp.example/s</SiteURL>" +
                                                      joinElement + "</remindInfo>",
                                           .plainText = "Reminder",
                                           .htmlBody = "<b>Reminder</b>"});
        client.pumpUntilIdle();
        ASSERT_FALSE(toasts().empty());
        const host::Toast& toast = toasts().back();
        // The button is offered for every row, even without an address: the refusal comes at the
        // click, not when the toast is built.
        ASSERT_EQ(toast.info->button1Shown, 1);
        ASSERT_TRUE(client.notifications().click(toast.id, 0));
        client.pumpUntilIdle();
        EXPECT_EQ(world().calls().count("joinMeetingByUrl"), c.joined ? 1u : 0u);
        // Fetched again after the pump instead of through the earlier reference, which would
        // dangle if the list had grown meanwhile.
        EXPECT_EQ(toasts().back().closed, c.joined);
        const auto lines = client.logLines();
        bool refusalLogged = false;
        for (size_t i = logged; i < lines.size(); ++i) {
            // The level and the text must match on the same line, and one such line among the new
            // ones is enough.
            refusalLogged |= lines[i].level == 1 && lines[i].textUtf8().find("join address") != std::string::npos;
            // An empty address is left out because searching for an empty string succeeds at
            // position 0 in every line, which would fail the check below.
            if (!c.joined && *c.address) {
                EXPECT_EQ(lines[i].textUtf8().find(c.address), std::string::npos) << "a peer's address is not logged";
            }
        }
        EXPECT_EQ(refusalLogged, !c.joined);
    }
}

// The tab hears that a meeting is no longer in progress and closes the alert toasts keyed by its id, only those.
TEST_F(ModuleToastsTest, AMeetingNoLongerInProgressClosesItsAlertToast) {
    // The number is sent as "123 456" while the events below use "123456", so the toast closes
    // only if the space is ignored when the two are matched.
    world().instantMessages().deliver({.from = "bo@corp.example",
                                       .to = "ana@corp.example",
                                       .type = 142,
                                       .payload = "<remindInfo><MeetingTopic>Budget</MeetingTopic>"
                                                  "<MeetingNum>123 456</MeetingNum></remindInfo>",
                                       .plainText = "Reminder",
                                       .htmlBody = "<b>Reminder</b>"});
    client.pumpUntilIdle();
    ASSERT_EQ(toasts().size(), 1u);
    // Three events narrow down the cause: another meeting's end and this meeting's being in
    // progress must both leave the toast open; only the last, with the right id and the right
    // state, closes it.
    fw::MeetingEvents(world()).meetingNotInProgress("654321");
    client.pumpUntilIdle();
    EXPECT_FALSE(toasts()[0].closed);
    fw::MeetingEvents(world()).meetingInProgress("123456");
    client.pumpUntilIdle();
    EXPECT_FALSE(toasts()[0].closed);
    fw::MeetingEvents(world()).meetingNotInProgress("123456");
    client.pumpUntilIdle();
    EXPECT_TRUE(toasts()[0].closed);
}

TEST_F(ModuleToastsTest, AListNearAMeetingsStartBringsItsReminderAndJoinReachesTheFramework) {
    world().meetings().add(MeetingAt(9, 30));
    fw::MeetingEvents(world()).meetingList({world().meetings().listDocument(2026, 12, 28, true)}, 2026, 12, 28);
    client.pumpUntilIdle();
    ASSERT_EQ(toasts().size(), 1u);
    EXPECT_EQ(toasts()[0].info->caption, u"Meeting reminder");
    // From 9:26 to the 9:30 start is 4 minutes.
    EXPECT_EQ(toasts()[0].info->statusText, u"Starts in 4 minutes");
    ASSERT_TRUE(client.notifications().click(toasts()[0].id, 0));
    client.pumpUntilIdle();
    // A listed meeting is joined by its id, unlike an alert, which is joined by address.
    EXPECT_EQ(world().calls().last("joinMeeting"), "m1");
    EXPECT_TRUE(toasts()[0].closed);
}

// An open reminder refreshes itself on a timer: unloading closes it and ends the timer, whose code goes with the
// module.
TEST_F(ModuleToastsTest, UnloadClosesTheOpenToastsAndEndsTheirTimers) {
    world().meetings().add(MeetingAt(9, 30));
    fw::MeetingEvents(world()).meetingList({world().meetings().listDocument(2026, 12, 28, true)}, 2026, 12, 28);
    client.pumpUntilIdle();
    ASSERT_EQ(toasts().size(), 1u);
    // The toast must already be closed here, while the module's code is still loaded.
    ASSERT_EQ(client.uninitialise(), S_OK);
    EXPECT_TRUE(toasts()[0].closed);
    ASSERT_EQ(client.unload(), S_OK);
    ASSERT_FALSE(client.module().loaded());
    // Time moves on with the module gone. A timer left running and due within these 12 seconds
    // would call code that is no longer there, so getting through the pump is itself the check.
    clock.advance(std::chrono::seconds(12));
    client.pumpUntilIdle();
}

// Stopping empties the reminder list: a meeting the list brought raises no reminder afterwards.
TEST_F(ModuleToastsTest, StopForgetsTheRemindersStillToCome) {
    // At 9:26 the start is 14 minutes off, too early for a toast, so the reminder is still waiting
    // when the client stops.
    world().meetings().add(MeetingAt(9, 40));
    fw::MeetingEvents(world()).meetingList({world().meetings().listDocument(2026, 12, 28, true)}, 2026, 12, 28);
    client.pumpUntilIdle();
    ASSERT_TRUE(toasts().empty());
    ASSERT_EQ(client.stop(), S_OK);
    // Twelve steps of a minute end at 9:38, two minutes before the start. An earlier test shows a
    // reminder at four minutes to go, so one that had survived the stop would have appeared by
    // then.
    for (int i = 0; i < 12; ++i) {
        clock.advance(std::chrono::minutes(1));
        client.pumpUntilIdle();
    }
    EXPECT_TRUE(toasts().empty());
}

}  // namespace
