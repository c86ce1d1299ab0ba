// Reminder toasts as the host receives them: their records for each form, the countdown, each button's framework
// call, and the switch between the service and personal-room forms.
#include "reminders_fixture.h"

#include <array>
#include <ostream>

#include "MeetingObserver.h"
#include "MeetingTelemetryManager.h"

using namespace reminders_test;

namespace {

// What a reminder toast writes into its record.
struct Card {
    // CardOf and the table of expected cards fill this struct by position. Neighbouring members
    // share a type, so swapping two of them would still compile and would compare the wrong
    // values.
    std::u16string caption, primary, secondary, body, status, button1, link;
    int button1Type, button1Shown, button2Shown, button3Shown, value2;
    bool flags;
    std::array<int32_t, 4> linkStyle;
    // The defaulted comparison covers every member, so one added later is compared without further
    // work.
    bool operator==(const Card&) const = default;
};

// Copies the values out, so a card no longer changes when the toast rewrites its live record. The
// three flags are folded into one, which is true only if all of them are set.
Card CardOf(const NotificationInfo& r) {
    return {r.caption,
            r.primaryText,
            r.secondaryText,
            r.body,
            r.statusText,
            r.button1Text,
            r.joinInMeravoLink,
            r.button1Type,
            r.button1Shown,
            r.button2Shown,
            r.button3Shown,
            r.value2,
            r.flag1 && r.flag2 && r.flag3,
            {r.joinLinkStyle[0], r.joinLinkStyle[1], r.joinLinkStyle[2], r.joinLinkStyle[3]}};
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Card's namespace;
// otherwise a mismatch prints as raw bytes. The numbers run together: the attendee card ends in
// "110011 | 0,0,0,0", that is type 1, buttons 1, 0, 0, value2 1 and flags 1.
void PrintTo(const Card& c, std::ostream* os) {
    *os << WStringToString(c.caption) << " | " << WStringToString(c.primary) << " | " << WStringToString(c.secondary)
        << " | " << WStringToString(c.body) << " | " << WStringToString(c.status) << " | "
        << WStringToString(c.button1) << " | link " << WStringToString(c.link) << " | " << c.button1Type
        << c.button1Shown << c.button2Shown << c.button3Shown << c.value2 << c.flags << " | " << c.linkStyle[0] << ","
        << c.linkStyle[1] << "," << c.linkStyle[2] << "," << c.linkStyle[3];
}

// Expected with an empty link text; kLinkStyle goes with "Join in Meravo".
const std::array<int32_t, 4> kNoStyle{0, 0, 0, 0};
const std::array<int32_t, 4> kLinkStyle{10, 146, 158, 165};

// Adds to the shared fixture a way to show one reminder, to read what the host holds for it, to
// supply personal-room data and to read the numbers dialled.
class ReminderToastTest : public RemindersTest {
public:
    // A meeting of 10:00 to 11:00 whose reminder is shown at 09:55.
    void ShowAt0955(const MeetingInfo& meeting) {
        List({meeting});
        TickUntil(9, 55);
        // An ASSERT in a helper leaves only the helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_EQ(Open().size(), 1u);
    }
    // Reads the toast raised last. At least one must have been raised, because back() on an empty
    // list is undefined.
    const NotificationInfo& Record() { return *host.toasts().back().info; }
    LONG Shown() { return host.toasts().back().id; }
    // Files room data under the meeting's event id. Tests call it before the reminder is shown, so
    // that the toast starts in its room form. An empty pin is allowed and leaves nothing between
    // the commas and the "#" when dialled.
    void Room(const std::string& eventId, const std::string& pin) {
        world.telephony().setAvailability(true, true);
        TQRMeetingInfo room;
        room.MeetingID = eventId;
        room.MeetingKey = "room-key";
        room.SipUrl = "sip:room@video.example";
        room.HostKey = rqf::SecureString(pin);
        CMeetingMgr::GetInstance()->addTQRMeetingInfo(room);
    }
    // The telephony record keeps growing through a test, so callers compare its size before and
    // after a click.
    std::vector<std::string> Dialled() {
        std::vector<std::string> out;
        for (const fw::DialedCall& call : world.telephony().dialed())
            out.push_back(Plain(*call.number));
        return out;
    }
};

}  // namespace

TEST_F(ReminderToastTest, RecordOfEachForm) {
    struct Variant {
        const char* name;
        bool host;
        int type;
        bool room;
        Card card;
    };
    const std::u16string range = u"10:00 AM - 11:00 AM";
    // Two rules show in the rows. The button reads "Open" for type 0, and otherwise "Start" for
    // the host and "Join" for an attendee. Room data changes only the link and its style, so a
    // calendar entry with a room still says "Open".
    const Variant variants[] = {
        {"attendee of a meeting-service meeting", false, 1, false,
         {u"Meeting reminder", u"Title of m1", range, u"bo@corp.example (Host)\r\nRoom 1", u"Starts in 5 minutes",
          u"Join", u"", 1, 1, 0, 0, 1, true, kNoStyle}},
        {"host of a meeting-service meeting", true, 1, false,
         {u"Meeting reminder", u"Title of m1", range, u"me (Host)\r\nRoom 1", u"Starts in 5 minutes", u"Start", u"",
          1, 1, 0, 0, 1, true, kNoStyle}},
        {"calendar entry", false, 0, false,
         {u"Meeting reminder", u"Title of m1", range, u"bo@corp.example (Host)\r\nRoom 1", u"Starts in 5 minutes",
          u"Open", u"", 1, 1, 0, 0, 1, true, kNoStyle}},
        {"personal room", false, 1, true,
         {u"Meeting reminder", u"Title of m1", range, u"bo@corp.example (Host)\r\nRoom 1", u"Starts in 5 minutes",
          u"Join", u"Join in Meravo", 1, 1, 0, 0, 1, true, kLinkStyle}},
        {"calendar entry with room data", false, 0, true,
         {u"Meeting reminder", u"Title of m1", range, u"bo@corp.example (Host)\r\nRoom 1", u"Starts in 5 minutes",
          u"Open", u"Join in Meravo", 1, 1, 0, 0, 1, true, kLinkStyle}},
    };
    world.config().set(u"EnableReminderForNoneMeravoMeeting", u"TRUE");
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        // Every row uses the id "m1", so the toast, the reminder and the room data of the row
        // before must go, and the clock must return to 9:00. A leftover room would give the next
        // plain meeting the room form.
        toasts.CloseAllNotifications();
        scheduler.m_ReminderList.clear();
        CMeetingMgr::GetInstance()->m_TQRMeetingStore.clear();
        clock.set(2026, 12, 28, 9, 0, 0);
        Tick();
        MeetingInfo m = Meeting(u"m1", 10, 0, 11, 0, v.type);
        m.IsHost = v.host;
        if (v.room)
            Room("m1", "");
        ASSERT_NO_FATAL_FAILURE(ShowAt0955(m));
        EXPECT_EQ(CardOf(Record()), v.card);
        // Checks the toast's class apart from its texts: it must be the room class exactly when
        // room data was filed.
        EXPECT_EQ(static_cast<bool>(std::dynamic_pointer_cast<CTQRMeetingReminderNotification>(Toast("m1"))), v.room);
    }
}

// Follows one toast for each role through its life. Both roles read the same before the start and
// differ from it onwards. Zero minutes has wording of its own, in place of "0 minutes".
TEST_F(ReminderToastTest, CountdownFromFiveMinutesBeforeToTenAfter) {
    struct Line {
        int h, m, s;
        const char16_t* attendee;
        const char16_t* host;
    };
    const Line lines[] = {
        {9, 55, 0, u"Starts in 5 minutes", u"Starts in 5 minutes"},
        {9, 59, 0, u"Starts in 1 minutes", u"Starts in 1 minutes"},
        {10, 0, 0, u"Time to join", u"Time to start"},
        {10, 1, 0, u"Started 1 minutes ago", u"Start time 1 minutes ago"},
        {10, 10, 0, u"Started 10 minutes ago", u"Start time 10 minutes ago"},
    };
    for (bool isHost : {false, true}) {
        SCOPED_TRACE(isHost ? "host" : "attendee");
        toasts.CloseAllNotifications();
        scheduler.m_ReminderList.clear();
        clock.set(2026, 12, 28, 9, 0, 0);
        Tick();
        MeetingInfo m = Meeting(u"m1", 10, 0, 11, 0);
        m.IsHost = isHost;
        List({m});
        for (const Line& line : lines) {
            TickUntil(line.h, line.m, line.s);
            // The toast has to stay open at each of these times, including 10:10, the last minute
            // at which it is shown.
            ASSERT_EQ(Open().size(), 1u) << line.h << ":" << line.m;
            EXPECT_EQ(Record().statusText, isHost ? line.host : line.attendee) << line.h << ":" << line.m;
        }
        // At 10:11 the toast is gone although the meeting runs until 11:00, so it is the limit of
        // ten minutes that closes it, not the end.
        TickUntil(10, 11);
        EXPECT_TRUE(Open().empty());
    }
}

// A start between whole minutes: the minutes still to wait are rounded up, the minutes since the start down.
TEST_F(ReminderToastTest, ACountdownBetweenWholeMinutesCountsTheMinuteBegun) {
    const struct {
        int h, m;
        const char16_t* status;
    } lines[] = {
        {9, 56, u"Starts in 5 minutes"},   // 4 minutes 30 seconds to go
        {9, 59, u"Starts in 2 minutes"},   // 1 minute 30 seconds
        {10, 0, u"Starts in 1 minutes"},   // 30 seconds
        {10, 1, u"Time to join"},          // started 30 seconds ago
        {10, 2, u"Started 1 minutes ago"}, // 1 minute 30 seconds ago
    };
    MeetingInfo m = Meeting(u"m1", 10, 0, 11, 0);
    // Moves the start to 10:00:30, so that ticks on the whole minute fall half a minute to either
    // side of it. At 10:00 the 30 seconds left round up to 1; at 10:01 the 30 seconds gone round
    // down to 0, which reads "Time to join".
    m.StartTime.wSecond = 30;
    List({m});
    for (const auto& line : lines) {
        TickUntil(line.h, line.m);
        ASSERT_EQ(Open().size(), 1u) << line.h << ":" << line.m;
        EXPECT_EQ(Record().statusText, line.status) << line.h << ":" << line.m;
    }
}

TEST_F(ReminderToastTest, AMeetingThatEndsEarlyClosesAtTheFirstTestAfterItsEnd) {
    // Ends after five minutes, well inside the ten for which a toast may stay, so only the end can
    // close it. The end itself still counts as running: open at 10:05:00, closed at 10:06:00.
    List({Meeting(u"m1", 10, 0, 10, 5)});
    TickUntil(10, 5, 0);
    EXPECT_EQ(Open().size(), 1u);
    TickUntil(10, 6, 0);
    EXPECT_TRUE(Open().empty());
}

TEST_F(ReminderToastTest, ADayCrossingMeetingShowsTheDateWithoutYear) {
    clock.set(2026, 12, 28, 22, 50, 0);
    Tick();
    MeetingInfo late = Meeting(u"late", 23, 0, 23, 0);
    // The end is set separately, to 1:00 on the following day; with both times on one day the date
    // form would not appear.
    late.EndTime = Time(2026, 12, 29, 1, 0);
    List({late});
    TickUntil(22, 55);
    ASSERT_EQ(Open().size(), 1u);
    // The time that falls on another day than today is shown as a date alone, without its hour.
    EXPECT_EQ(Record().secondaryText, u"11:00 PM - 12/29");
    // The same meeting seen on the next day.
    auto toast = Toast("late");
    ASSERT_TRUE(toast);
    clock.set(2026, 12, 29, 0, 30, 0);
    // The result depends on the current day as well as on the arguments. With the clock past
    // midnight the start has become the other day and gives "12/28", while the end now shows its
    // hour.
    EXPECT_EQ(toast->FormatTimeRange(late.StartTime, late.EndTime), u"12/28 - 1:00 AM");
}

TEST_F(ReminderToastTest, ServiceJoinAndItsFailure) {
    // The framework's answer decides what happens to the toast: 1 stands for a refusal here, and 0
    // further down for success.
    world.answers().set("joinMeeting", 1);
    ASSERT_NO_FATAL_FAILURE(ShowAt0955(Meeting(u"m1", 10, 0, 11, 0)));
    host.click(Shown(), 0);
    EXPECT_EQ(world.calls().last("joinMeeting"), "m1");
    EXPECT_EQ(Open().size(), 1u);  // refused: the user may try again
    // The meeting type is recorded for telemetry even though this join was refused.
    EXPECT_EQ(CMeetingTelemetryManager::GetInstance()->GetMeetingType(), "scheduled");

    world.answers().set("joinMeeting", 0);
    // Clicks the same toast again, which shows that a refusal leaves its button working. Calls add
    // up over the test, hence 2.
    host.click(Shown(), 0);
    EXPECT_EQ(world.calls().count("joinMeeting"), 2u);
    EXPECT_TRUE(Open().empty());
}

TEST_F(ReminderToastTest, CloseControlOnlyCloses) {
    ASSERT_NO_FATAL_FAILURE(ShowAt0955(Meeting(u"m1", 10, 0, 11, 0)));
    // Code 5 is the close control, while 0 is the main button; it must close the toast without any
    // call to join.
    host.click(Shown(), 5);
    EXPECT_TRUE(Open().empty());
    EXPECT_EQ(world.calls().count("joinMeeting"), 0u);
}

TEST_F(ReminderToastTest, PersonalRoomButtonsFollowTheMediaSetting) {
    struct Case {
        const char16_t* media;
        int code;
        bool dials;
        bool link;
    };
    // Code 0 is the main button and 6 the link. With no setting the button dials the room and the
    // link joins through the service. "MeravoOnly" drops the link and makes the main button join;
    // "BridgeOnly" drops the link and keeps the dialling.
    const Case cases[] = {
        {u"", 0, true, true},          {u"", 6, false, true},   {u"MeravoOnly", 0, false, false},
        {u"BridgeOnly", 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WStringToString(c.media) + " code " + std::to_string(c.code));
        // The fixture is taken down and set up again around the change of setting, and the service
        // provider is reset between the two, so that each row starts from its own media value and
        // not from the one before.
        RemindersTest::TearDown();
        world.calls().clear();
        world.config().set(u"ConfMediaType", c.media);
        CKelvoServiceProvider::getInstance()->ResetToDefaults();
        RemindersTest::SetUp();
        toasts.CloseAllNotifications();
        scheduler.m_ReminderList.clear();
        clock.set(2026, 12, 28, 9, 0, 0);
        Tick();
        Room("m1", "");
        // The dialled numbers are not cleared with the calls above, so the check after the click
        // uses the difference.
        const size_t dialled = Dialled().size();
        ASSERT_NO_FATAL_FAILURE(ShowAt0955(Meeting(u"m1", 10, 0, 11, 0)));
        EXPECT_EQ(!Record().joinInMeravoLink.empty(), c.link);
        host.click(Shown(), c.code);
        ASSERT_EQ(Dialled().size() - dialled, c.dials ? 1u : 0u);
        // A click takes one route only: either a number is dialled or the service is asked to
        // join.
        EXPECT_EQ(world.calls().count("joinMeeting"), c.dials ? 0u : 1u);
        if (c.dials) {
            // With an empty pin the "#" follows the commas directly.
            EXPECT_EQ(Dialled().back(), "sip:room@video.example,,,,,#");
        }
    }
}

TEST_F(ReminderToastTest, HostDialsThePinAndAPinThatDoesNotDecodeIsNotDialled) {
    struct Case {
        bool vdk;
        std::string pin;
        const char* dialled;  // null: nothing dialled, the toast stays
    };
    // With vdk false the pin is dialled as it stands; with vdk true it is base64, so "NDI0Mg=="
    // gives the same 4242. The last row cannot be decoded, and dialling must then not go ahead
    // with the raw text or with an empty pin.
    const Case cases[] = {
        {false, "4242", "sip:room@video.example,,,,,4242#"},
        {true, "NDI0Mg==", "sip:room@video.example,,,,,4242#"},
        {true, "not base64!", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pin);
        toasts.CloseAllNotifications();
        scheduler.m_ReminderList.clear();
        clock.set(2026, 12, 28, 9, 0, 0);
        Tick();
        Room("m1", c.pin);
        MeetingInfo m = Meeting(u"m1", 10, 0, 11, 0);
        // The pin belongs to the host's dialling, so every row opens the meeting as host.
        m.IsHost = true;
        m.IsVDK = c.vdk;
        const size_t before = Dialled().size();
        ASSERT_NO_FATAL_FAILURE(ShowAt0955(m));
        host.click(Shown(), 0);
        if (c.dialled) {
            ASSERT_EQ(Dialled().size(), before + 1);
            EXPECT_EQ(Dialled().back(), c.dialled);
            EXPECT_TRUE(Open().empty());
        } else {
            EXPECT_EQ(Dialled().size(), before);
            // The toast stays open when nothing was dialled, as it does after a refused service
            // join.
            EXPECT_EQ(Open().size(), 1u);
        }
    }
}

TEST_F(ReminderToastTest, JoiningOneOccurrenceOfARoomClosesTheOthersOfThatRoomOnly) {
    auto room = [](const std::u16string& id, const std::u16string& key) {
        MeetingInfo m = Meeting(id, 10, 0, 11, 0);
        m.IsVDK = true;
        m.MeetingKey = key;
        return m;
    };
    // A meeting that is not a personal room is no occurrence of one, whatever its key.
    MeetingInfo notARoom = Meeting(u"e", 10, 0, 11, 0);
    notARoom.MeetingKey = u"room-1";
    // Rooms a and b share a key, c has another, d has none, and e carries the key of a and b
    // without being a room. Joining a may therefore close only a and b.
    List({room(u"a", u"room-1"), room(u"b", u"room-1"), room(u"c", u"room-2"), room(u"d", u""), notARoom});
    TickUntil(9, 55);
    ASSERT_EQ(Open().size(), 5u);
    host.click(IdOf("a"), 0);
    // IdOf gives -1 once a meeting has no open toast.
    EXPECT_EQ(IdOf("a"), -1);
    EXPECT_EQ(IdOf("b"), -1);
    EXPECT_NE(IdOf("c"), -1);
    EXPECT_NE(IdOf("d"), -1);
    EXPECT_NE(IdOf("e"), -1);

    // A room without a key closes no other toast.
    host.click(IdOf("d"), 0);
    // Joining the room with the empty key must leave the other room's toast alone.
    EXPECT_NE(IdOf("c"), -1);
}

TEST_F(ReminderToastTest, OpenShowsTheDetailsOfAListedMeetingAndLogsNoSubject) {
    world.config().set(u"EnableReminderForNoneMeravoMeeting", u"TRUE");
    MeetingInfo entry = Meeting(u"cal", 10, 0, 11, 0, 0);
    entry.EventTitle = u"Secret subject";
    // Put straight into the day's list, because Open shows details only for a meeting it finds
    // there.
    CMeetingMgr::GetInstance()->m_MeetingList.insert(entry);
    ASSERT_NO_FATAL_FAILURE(ShowAt0955(entry));
    host.click(Shown(), 0);
    EXPECT_EQ(world.calls().last("viewMeetingDetail"), "cal");
    EXPECT_TRUE(Open().empty());

    // Gone from the day list: the list goes to the log, without subjects, and the toast closes.
    toasts.CloseAllNotifications();
    scheduler.m_ReminderList.clear();
    MeetingInfo other = Meeting(u"gone", 10, 0, 11, 0, 0);
    // The clock already stands at 9:55, so the reminder appears without another tick. This meeting
    // is not added to the day's list, which makes the lookup fail.
    List({other});
    ASSERT_EQ(Open().size(), 1u);
    host.click(Shown(), 0);
    // Still the one call from the first half: the second click asked for no details.
    EXPECT_EQ(world.calls().count("viewMeetingDetail"), 1u);
    EXPECT_TRUE(Open().empty());
    // The log names "cal", the entry still in the day's list, and not "gone", the meeting that was
    // clicked.
    EXPECT_TRUE(runtime.hasLogLine(u"CMeetingReminderNotification::PrintMeetingStore, meetingID = cal"));
    for (const host::LogLine& line : runtime.logLines())
        if (line.textUtf8().find("PrintMeetingStore") != std::string::npos) {
            EXPECT_EQ(line.textUtf8().find("Secret subject"), std::string::npos);
        }
}

TEST_F(ReminderToastTest, RoomDataSwitchesTheOpenToastOnTheSameHostToast) {
    ASSERT_NO_FATAL_FAILURE(ShowAt0955(Meeting(u"m1", 10, 0, 11, 0)));
    const LONG id = Shown();
    // Holds on to the old toast object, so that its record, timer and key can still be compared
    // once another object has taken its place.
    auto before = Toast("m1");
    const int timer = before->GetTimerId();
    const int updates = host.toasts().back().updates;

    world.telephony().setAvailability(true, true);
    toasts.UpdateMeetingReminderNotification("m1", true, "sip:room@video.example",
                                             std::make_shared<rqf::SecureString>(std::string("")));
    auto now = Toast("m1");
    ASSERT_TRUE(std::dynamic_pointer_cast<CTQRMeetingReminderNotification>(now));
    EXPECT_EQ(IdOf("m1"), id);
    // Both objects share one record, not a copy. Together with the unchanged host id, timer and
    // key, this makes the switch happen in place: the user sees the same toast change, not one
    // close and another open.
    EXPECT_EQ(now->GetNotificationInfo(), before->GetNotificationInfo());
    EXPECT_EQ(now->GetTimerId(), timer);
    EXPECT_EQ(now->GetKey(), before->GetKey());
    // The host must also have been told of the change, or it would go on showing the old form.
    EXPECT_GT(host.toasts().back().updates, updates);
    EXPECT_EQ(Record().joinInMeravoLink, u"Join in Meravo");

    // Without room data the toast returns to the service form. The click below, on the id noted at
    // the start, must then join through the service and dial nothing.
    toasts.UpdateMeetingReminderNotification("m1", false, "", nullptr);
    EXPECT_TRUE(std::dynamic_pointer_cast<CQWVMeetingReminderNotification>(Toast("m1")));
    EXPECT_TRUE(Record().joinInMeravoLink.empty());
    host.click(id, 0);
    EXPECT_EQ(world.calls().last("joinMeeting"), "m1");
    EXPECT_TRUE(world.telephony().dialed().empty());
}

namespace {

// Global because a window procedure is a plain function and cannot capture a test's locals.
std::vector<std::u16string> g_selected;

LRESULT CALLBACK TabProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_MEETING_SELECT_NEXT) {
        // The id is copied into the vector before the holder that was returned is destroyed at the
        // end of the statement.
        g_selected.push_back(TakeSelectNextEventId(wParam).get());
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

TEST_F(ReminderToastTest, BodyClickAsksTheTabToSelectTheMeetingOncePerClick) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &TabProc;
    wc.lpszClassName = u"ReminderTestTab";
    RegisterClassExW(&wc);
    HWND tab = CreateWindowExW(0, u"ReminderTestTab", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // Stands in for the tab as owner window, and is set before the reminder is shown.
    toasts.m_hOwnerWnd = tab;
    ASSERT_NO_FATAL_FAILURE(ShowAt0955(Meeting(u"m1", 10, 0, 11, 0)));
    // The record holds its callback weakly, so lock() gives null once the callback object is gone.
    std::shared_ptr<OnNotificationCallback> callback = Record().callback.lock();
    ASSERT_TRUE(callback);
    callback->OnClicked(Shown());
    callback->OnClicked(Shown());
    // The requests reach the tab's window procedure as messages, so g_selected is read only after
    // the queue has been pumped.
    win32::PumpUntilIdle();
    // Two clicks give two entries: repeated requests for one meeting are not merged.
    EXPECT_EQ(g_selected, (std::vector<std::u16string>{u"m1", u"m1"}));
    // A click on the body selects the meeting but leaves the toast open, unlike a successful
    // button click.
    EXPECT_EQ(Open().size(), 1u);
    DestroyWindow(tab);
}
