// Telemetry records, compared whole, on the manual clock.
#include "BindingFixture.h"
#include "win32/clock.h"
#include "win32/testing.h"

using std::chrono::milliseconds;
using Fields = std::vector<fw::TelemetryField>;

namespace {

// These three build the expected fields as type, key and value text, so Num("duration", 61)
// becomes "number", "duration", "61".
fw::TelemetryField Str(const char* key, const char* value) { return {"string", key, value}; }
fw::TelemetryField Num(const char* key, int value) { return {"number", key, std::to_string(value)}; }
fw::TelemetryField Bool(const char* key, bool value) { return {"boolean", key, value ? "true" : "false"}; }

// Field lists are compared as whole vectors, so the order here is part of the check, and so is the
// absence of extra fields.
Fields MeetingRecord(const char* server, int duration, bool initiated, const char* type) {
    return {Str("server_type", server), Num("duration", duration), Bool("initiated", initiated),
            Str("meeting_type", type)};
}

// Only the parameters vary between share records; the other fields are always expected with these
// fixed values. One viewer count fills both invited_viewers and max_viewers.
Fields ShareRecord(bool failed, int viewers, const char* role, int duration, const char* point) {
    return {Str("context_shared", "screen"), Bool("edge", false), Num("max_height", 0), Num("max_width", 0),
            Str("remote_control", ""), Str("reverse_connection", ""), Str("signalling", "MeetMeNow"),
            Bool("connection_failed", failed), Num("invited_viewers", viewers), Num("max_viewers", viewers),
            Str("role", role), Num("duration", duration), Str("initiation_point", point)};
}

// Connects before each test, so the manager finds the telemetry service unless the test withdraws
// it.
class TelemetryTest : public BindingTest {
protected:
    void SetUp() override {
        BindingTest::SetUp();
        connect();
    }
    CMeetingTelemetryManager& tm() { return *CMeetingTelemetryManager::GetInstance(); }
    std::vector<fw::SentTelemetryRecord> sent() { return world.telemetry().sent(); }
    // Sets the one account that decides the server type of a meeting record. Its site and user
    // name do not appear in the expected record.
    void usableAccount(int serverType) {
        world.meetingAccounts({{.siteUrl = "https://site.example", .userName = "ana", .serverType = serverType}});
        world.meetingAccountUsable(true);
    }

    // Time moves only when a test calls advance, so durations come out exact. As a member it
    // exists before SetUp runs.
    win32::ManualClock clock{2026, 12, 28, 9, 0};
};

}  // namespace

TEST_F(TelemetryTest, ScheduledMeetingRecordWithServerTypeFromTheDefaultAccount) {
    struct Case {
        int serverType;
        bool usable;
        const char* expected;
    };
    // Server types 0 and 1 have names and 5 has none. The last case repeats type 0 with an
    // unusable account, which must give unknown as well.
    for (const Case& c : {Case{0, true, "Meravo"}, Case{1, true, "ZPHX"}, Case{5, true, "unknown"},
                          Case{0, false, "unknown"}}) {
        usableAccount(c.serverType);
        // Has to follow usableAccount, which sets the account to usable.
        world.meetingAccountUsable(c.usable);
        world.telemetry().clear();
        // Works again in each round only because writing the record clears the earlier facts;
        // otherwise the first type would stick.
        tm().SetMeetingTypeScheduled();
        tm().StartMeeting(true);
        // Whole seconds are cut off, not rounded: 61999 ms gives 61.
        clock.advance(milliseconds(61999));  // just under 62 seconds
        // The test sets the end time itself, after moving the clock and before the record is built
        // from it.
        tm().m_dwMeetingEndTick = GetTickCount();
        tm().GenerateMeetingRecord();
        auto records = sent();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].eventName, "meeting");
        EXPECT_EQ(records[0].fields, MeetingRecord(c.expected, 61, true, "scheduled"));
    }
    EXPECT_TRUE(logged(u"Meeting plugin GenerateMeetingRecord server_type = ZPHX duration = 61 initiated = 1 "
                       u"meeting_type = scheduled"));
}

TEST_F(TelemetryTest, FirstMeetingTypeWinsUntilReset) {
    tm().SetMeetingTypeInstant();
    tm().SetMeetingTypeScheduled();
    tm().SetMeetingTypeTQR();
    // Instant was set first, so the two later calls are ignored. After Reset the next type set is
    // taken again.
    EXPECT_EQ(tm().GetMeetingType(), "instant");
    tm().Reset();
    tm().SetMeetingTypeStartOnline();
    EXPECT_EQ(tm().GetMeetingType(), "Start-Online");
}

TEST_F(TelemetryTest, JoinedInstantMeetingIsUnknownServerWhateverTheAccount) {
    usableAccount(0);
    tm().SetMeetingTypeInstant();
    // Server type 0 would give a known name for a started meeting; joining an instant one must
    // report unknown instead.
    tm().StartMeeting(false);
    clock.advance(milliseconds(5000));
    tm().m_dwMeetingEndTick = GetTickCount();
    tm().GenerateMeetingRecord();
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].fields, MeetingRecord("unknown", 5, false, "instant"));
}

TEST_F(TelemetryTest, NoRecordWithoutMeetingOrServerTypeAndFactsAreClearedAllTheSame) {
    // Two ways to have nothing to report: no meeting type at all, and a type without a server type
    // because StartMeeting was never called. The second must still clear the type, or it would
    // leak into the next meeting.
    tm().GenerateMeetingRecord();  // straight after a reset
    tm().SetMeetingTypeScheduled();
    tm().GenerateMeetingRecord();  // no server type: never started
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(tm().GetMeetingType(), "");
    EXPECT_EQ(world.calls().count("createRecord"), 0u);
}

TEST_F(TelemetryTest, DurationIsZeroWithoutStartOrWhenTheCounterWentBackwards) {
    usableAccount(0);
    tm().SetMeetingTypeScheduled();
    tm().StartMeeting(true);
    // One tick before the start. A plain unsigned 32-bit subtraction would give 4294967295 ms,
    // about 4294967 seconds, instead of 0.
    tm().m_dwMeetingEndTick = tm().m_dwMeetingStartTick - 1;
    tm().GenerateMeetingRecord();
    tm().SetMeetingTypeScheduled();
    tm().StartMeeting(true);
    // A start of 0 means no start was recorded. Taken as a real time, it would give 90 seconds.
    tm().m_dwMeetingStartTick = 0;
    tm().m_dwMeetingEndTick = 90000;
    tm().GenerateMeetingRecord();
    auto records = sent();
    ASSERT_EQ(records.size(), 2u);
    // Index 1 is the duration, by the field order in MeetingRecord.
    EXPECT_EQ(records[0].fields[1], Num("duration", 0));
    EXPECT_EQ(records[1].fields[1], Num("duration", 0));
}

TEST_F(TelemetryTest, PersonalRoomStartedByTheFrameworkTimesTheMeetingAsJoinedTqr) {
    usableAccount(1);
    holder()->SetServiceFactory(&world.serviceFactory());
    holder()->Start();
    auto& callbacks = world.meetingService().tqrCallbacks();
    // Delivers the start callback and pumps at once, because callbacks wait for the loop and the
    // checks read the manager right after.
    auto started = [&](int result) {
        callbacks.deliver([result](RQFSolvane::TQRMeetingCallback& cb) { cb.onTQRMeetingStarted(result, nullptr); });
        client.pumpUntilIdle();
    };

    // The host started the room from a group chat: the toolbar wrote initiated 1 and "tqr".
    tm().StartMeeting(true);
    tm().SetMeetingTypeTQR();
    // A nonzero result leaves the initiated flag at 1; only 0 counts as a start and turns it to 0.
    started(5);  // not a start: nothing changes
    EXPECT_EQ(tm().m_nInitiated, 1);
    started(0);
    EXPECT_EQ(tm().m_nInitiated, 0);
    // The 120 seconds run from the successful start, and the ended callback writes the record
    // itself, with no direct call from the test.
    clock.advance(milliseconds(120000));
    callbacks.deliver([](RQFSolvane::TQRMeetingCallback& cb) { cb.onTQRMeetingEnded(nullptr); });
    client.pumpUntilIdle();
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].fields, MeetingRecord("ZPHX", 120, false, "tqr"));
}

TEST_F(TelemetryTest, ShareRecords) {
    struct Case {
        const char* name;
        // The last field is 1 when the user shares and 0 when the user views.
        int shared, peerJoined, error, sharer;
        const char* point;
        Fields expected;
    };
    // A sharer counts one viewer if the peer joined and none otherwise. An error after the start
    // resets the count to 0 although the peer had joined. A viewer counts as 1 even with no peer
    // recorded.
    const Case cases[] = {
        {"sharer with viewer", 1, 1, 0, 1, "chat_window", ShareRecord(false, 1, "sharer", 30, "chat_window")},
        {"sharer alone", 1, 0, 0, 1, "menu_bar", ShareRecord(false, 0, "sharer", 30, "menu_bar")},
        {"failed after start", 1, 1, 1, 1, "chat_window", ShareRecord(true, 0, "sharer", 30, "chat_window")},
        {"accepted invitation", 1, 0, 0, 0, "", ShareRecord(false, 1, "viewer", 30, "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.telemetry().clear();
        // The facts are written straight into the manager, and all of them per row, because
        // producing a record clears them.
        tm().m_nSharer = c.sharer;
        tm().m_strInitiationPoint = c.point;
        tm().m_nShared = c.shared;
        tm().m_dwShareStartTick = GetTickCount();
        tm().m_nPeerJoined = c.peerJoined;
        tm().m_nError = c.error;
        // 30500 ms is cut to 30 seconds, as for meetings.
        clock.advance(milliseconds(30500));
        tm().m_dwShareStopTick = GetTickCount();
        tm().GenerateDesktopShareRecord();
        auto records = sent();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].eventName, "im_only_desktop_share");
        EXPECT_EQ(records[0].fields, c.expected);
    }
    EXPECT_TRUE(logged(u"Meeting plugin GenerateDesktopShareRecord bFail = 1 bHost = 1 duration = 30 viewer = 0 "
                       u"initiation_point = chat_window"));
}

TEST_F(TelemetryTest, ShareRecordWithoutFactsReportsAFailedViewerAndClearsAPendingMeeting) {
    tm().SetMeetingTypeScheduled();
    // With nothing recorded the share counts as failed, with role viewer, no viewers and duration
    // 0. Unlike a meeting record, it is sent all the same. It also clears the meeting type set
    // above.
    tm().GenerateDesktopShareRecord();
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].fields, ShareRecord(true, 0, "viewer", 0, ""));
    EXPECT_EQ(tm().GetMeetingType(), "");
}

TEST_F(TelemetryTest, WithoutTelemetryServiceNothingIsSentTheLineIsLoggedAndFactsCleared) {
    // Only this service is gone; account and meeting are complete, so nothing else can hold the
    // record back.
    world.withdrawService(RQFSolvane::TelemetryService::typeName());
    usableAccount(0);
    tm().SetMeetingTypeScheduled();
    tm().StartMeeting(true);
    tm().GenerateMeetingRecord();
    EXPECT_TRUE(logged(u"GenerateMeetingRecord has no intance of TelemetryService"));
    EXPECT_EQ(tm().GetMeetingType(), "");
    // Set so that the check below can show the facts are cleared even when no record can be sent.
    tm().m_nShared = 1;
    tm().GenerateDesktopShareRecord();
    EXPECT_TRUE(logged(u"GenerateDesktopShareRecord has no intance of TelemetryService"));
    EXPECT_EQ(tm().m_nShared, 0);
    EXPECT_TRUE(sent().empty());

    // The manager logs through its own runtime only.
    tm().SetRuntime(nullptr);
    // The same failure as above but without a runtime. The count stays at 1, so this second
    // attempt logged nothing and still returned normally.
    tm().GenerateDesktopShareRecord();
    EXPECT_EQ(loggedCount(u"GenerateDesktopShareRecord has no intance of TelemetryService"), 1u);
}
