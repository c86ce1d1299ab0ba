/*
 * Checks how CMeetingMgr reads a meeting list document and passes it on to the day's set, the
 * reminder scheduler and open reminder toasts. The tests work on shared instances and look at the
 * outcome from several sides: the model's set, the scheduler's list and log lines, the toasts, and
 * the calls recorded by the test world. The selected day is set before a list is delivered,
 * because it decides the day relations and whether the list also goes to the scheduler. Whether
 * calls are allowed decides what happens to personal room data, so that is set first as well.
 */
#include <gtest/gtest.h>

#include "MINotificationManager.h"
#include "MIReminderNotification.h"
#include "host/HostObjects.h"
#include "MeetingMgr.h"
#include "ModelFixture.h"
#include "ReminderMgr.h"

namespace {

using modeltest::Time;
using modeltest::WideFixture;

// Walks the set in its own order, so the expected strings check sorting as well as content. A
// meeting without an id prints as "-", and each entry ends with a space, the last included.
std::u16string Ids(const CMeetingMgr& model) {
    std::u16string ids;
    for (const MeetingInfo& m : model.GetMeetingList())
        ids += (m.EventID.empty() ? u"-" : m.EventID) + u" ";
    return ids;
}

// The result is built as a std::string before buffer goes out of scope, so the caller never holds
// a pointer into it.
std::string Plain(const rqf::SecureString& s) {
    rqf::PlainTextBuffer buffer;
    s.GetPlainText(buffer);
    return buffer.CStr();
}

class ListReaderTest : public modeltest::ModelTest {
protected:
    CMeetingMgr& model = *CMeetingMgr::GetInstance();
    CReminderMgr& reminders = *CReminderMgr::GetInstance();
    CMINotificationManager& toasts = *CMINotificationManager::GetInstance();
    // Belongs to the fixture while the toast manager is a shared instance that outlives it, hence
    // the detaching in TearDown.
    host::NotificationHost host;

    void TearDown() override {
        // The order matters: toasts are closed while the host is still attached, then the host
        // pointer is cleared before the fixture that owns the host is destroyed.
        toasts.CloseAllNotifications();
        toasts.SetNotificationHost(nullptr);
        modeltest::ModelTest::TearDown();
    }

    // The sizes of the lists that reached the scheduler, as it logs them.
    std::vector<std::string> ListsScheduled() {
        std::vector<std::string> sizes;
        // Searching backwards from position 0 can match only at the start of a line. What follows
        // the prefix is the size, so {"5", "1"} means two deliveries, the first with five
        // meetings.
        const std::string prefix = "CReminderMgr::UpdateReminderList size: ";
        for (const host::LogLine& line : runtime.logLines())
            if (line.textUtf8().rfind(prefix, 0) == 0)
                sizes.push_back(line.textUtf8().substr(prefix.size()));
        return sizes;
    }
    // An open reminder toast of the meeting, in the given form, as the scheduler would have shown it.
    std::shared_ptr<CMeetingReminderNotification> ShowReminder(const std::u16string& eventId, bool personalRoom) {
        toasts.SetNotificationHost(&host);
        ReminderInfo reminder;
        reminder.m_strEventID = eventId;
        reminder.m_stStartTime = Time(2026, 12, 28, 14);
        reminder.m_stEndTime = Time(2026, 12, 28, 15);
        reminder.isTQRMeeting = personalRoom;
        toasts.ShowMeetingReminderNotification(&reminder);
        // The toast is looked up afterwards, so a null result tells the caller that none was
        // opened; the callers assert on it.
        return ReminderToast(eventId);
    }
    // Delivering a list can replace the toast object of a meeting, so tests call this again after
    // SetMeetingList instead of relying on the pointer they had. Both the type and the event id
    // must match, and the result is null if no toast does.
    std::shared_ptr<CMeetingReminderNotification> ReminderToast(const std::u16string& eventId) {
        for (const auto& [id, toast] : toasts.GetNotifications())
            if (toast->GetType() == 5 && toast->GetKey2() == WStringToString(eventId))
                return std::dynamic_pointer_cast<CMeetingReminderNotification>(toast);
        return nullptr;
    }

    // Follows the scheduler's list from front to back, so the expected strings also check the
    // order of the reminders.
    std::u16string ReminderIds() {
        std::u16string ids;
        for (const ReminderInfo& r : reminders.m_ReminderList)
            ids += (r.m_strEventID.empty() ? u"-" : r.m_strEventID) + u" ";
        return ids;
    }
};

TEST_F(ListReaderTest, SelectedDayListReplacesTheDaysSet) {
    model.SetSelectedDay(Time(2026, 12, 28));
    model.SetMeetingList(WideFixture("list_day.xml"));

    // The duplicate of m-plan and the meeting without id and title are gone; a title alone is a meeting.
    EXPECT_EQ(Ids(model), u"- m-offsite m-late m-plan ");
    const MeetingInfo* plan = model.GetMeetingByEventID(u"m-plan");
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->HostEmail, u"bo@corp.example");  // the first of the two is kept
    EXPECT_EQ(plan->Location, u"Room 1");

    // Statuses at 09:00, an hour before Planning.
    EXPECT_EQ(plan->Status, 1);
    EXPECT_EQ(model.GetMeetingByEventID(u"m-late")->Status, 2);
    EXPECT_EQ(model.GetMeetingByEventID(u"m-offsite")->Status, 1);
    // Day relations to the 28th.
    EXPECT_EQ(plan->DayRelation, 0);
    // 3 stands for a meeting that began on an earlier day and ends on the selected one, 2 for one
    // that began before it and ends after it. DayRelationAroundMidnight shows both with dates.
    EXPECT_EQ(model.GetMeetingByEventID(u"m-late")->DayRelation, 3);
    EXPECT_EQ(model.GetMeetingByEventID(u"m-offsite")->DayRelation, 2);

    // The scheduler gets every meeting of the document, duplicates included, in document order; the copy of
    // m-plan is a calendar entry, so it is a reminder of its own.
    EXPECT_EQ(ListsScheduled(), std::vector<std::string>{"5"});
    EXPECT_EQ(ReminderIds(), u"m-plan m-late m-offsite m-plan - ");
    EXPECT_EQ(std::next(reminders.m_ReminderList.begin(), 3)->m_strHostEmail, u"copy@corp.example");
    EXPECT_EQ(reminders.m_ReminderList.back().m_strMeetingTitle, u"Title only");
}

TEST_F(ListReaderTest, OtherDaysListOnlyReachesTheScheduler) {
    model.SetSelectedDay(Time(2026, 12, 28));
    model.SetMeetingList(WideFixture("list_day.xml"));
    model.SetMeetingList(WideFixture("list_other_day.xml"));
    EXPECT_EQ(Ids(model), u"- m-offsite m-late m-plan ");
    EXPECT_EQ(ListsScheduled(), (std::vector<std::string>{"5", "1"}));
    // The scheduler's list is replaced, not extended: none of the first five reminders is left.
    EXPECT_EQ(ReminderIds(), u"m-tomorrow ");
}

TEST_F(ListReaderTest, SelectedDayThatIsNotTodayDoesNotReachTheScheduler) {
    model.SetSelectedDay(Time(2026, 12, 29));
    model.SetMeetingList(WideFixture("list_other_day.xml"));  // IsSelectedDay 0: to the scheduler
    EXPECT_EQ(ListsScheduled().size(), 1u);
    model.SetMeetingList(WideFixture("list_day.xml"));  // no IsSelectedDay: the 29th's list
    // The day's set is filled even though the scheduler gets nothing: the two destinations are
    // decided separately.
    EXPECT_EQ(Ids(model), u"- m-offsite m-late m-plan ");
    EXPECT_EQ(ListsScheduled().size(), 1u);
    // The relation depends on the selected day: in the first test, with the 28th selected, the
    // same meeting has 2.
    EXPECT_EQ(model.GetMeetingByEventID(u"m-offsite")->DayRelation, 3);  // ends on the 29th
}

TEST_F(ListReaderTest, StatusIsCurrentFromAnHourBeforeUntilAMinuteAfter) {
    model.SetSelectedDay(Time(2026, 12, 28));
    model.SetMeetingList(WideFixture("list_day.xml"));
    // m-plan counts as current from 09:00:00 up to, but not including, 11:01:00. The four rows sit
    // on either side of those two limits, one second apart.
    const struct {
        int hour, minute, second, status;
    } cases[] = {{8, 59, 59, 2}, {9, 0, 0, 1}, {11, 0, 59, 1}, {11, 1, 0, 2}};
    for (const auto& c : cases) {
        SetNow(Time(2026, 12, 28, c.hour, c.minute, c.second));
        // Recomputes the stored statuses from the clock just set, without a new list being
        // delivered.
        model.UpdateMeetingStatus();
        EXPECT_EQ(model.GetMeetingByEventID(u"m-plan")->Status, c.status) << c.hour << ":" << c.minute << ":" << c.second;
    }
}

TEST_F(ListReaderTest, DayRelationAroundMidnight) {
    // For a meeting from the 5th at 23:00 to the 6th at 01:00, the 6th gives 3 and the 5th gives
    // 1. One from the 4th to the 7th gives 2 on the 5th. A meeting within a single day gives 0,
    // even when the selected day is another one.
    const struct {
        SYSTEMTIME start, end, day;
        int relation;
    } cases[] = {
        {Time(2026, 1, 5, 23), Time(2026, 1, 6, 1), Time(2026, 1, 6), 3},
        {Time(2026, 1, 5, 23), Time(2026, 1, 6, 1), Time(2026, 1, 5), 1},
        {Time(2026, 1, 4, 9), Time(2026, 1, 7, 17), Time(2026, 1, 5), 2},
        {Time(2026, 1, 5, 9), Time(2026, 1, 5, 10), Time(2026, 1, 9), 0},
    };
    for (const auto& c : cases) {
        // Leaves exactly one record per round, so begin() below is the one just inserted.
        model.ClearMeetingList();
        MeetingInfo m;
        m.EventID = u"x";
        m.StartTime = c.start;
        m.EndTime = c.end;
        model.m_MeetingList.insert(m);
        // The day has to be set before UpdateDayRelation, which measures the stored meetings
        // against it.
        model.SetSelectedDay(c.day);
        model.UpdateDayRelation();
        EXPECT_EQ(model.GetMeetingList().begin()->DayRelation, c.relation) << c.day.wDay;
    }
}

TEST_F(ListReaderTest, FieldsFollowTheNumberAndTextRules) {
    model.SetSelectedDay(Time(2026, 12, 28));
    model.SetMeetingList(WideFixture("list_fields.xml"));
    const MeetingInfo* f1 = model.GetMeetingByEventID(u"f1");
    const MeetingInfo* f2 = model.GetMeetingByEventID(u"f2");
    ASSERT_NE(f1, nullptr);
    ASSERT_NE(f2, nullptr);
    EXPECT_EQ(f1->EventTitle, u"Fields & numbers");
    // Flags are read as numbers and hold when the number is not 0. "2" therefore counts, a leading
    // blank does not matter, and "yes" has no digits and reads as 0.
    EXPECT_TRUE(f1->IsHost);        // "2"
    EXPECT_TRUE(f1->IsRecurrence);  // " 1"
    EXPECT_FALSE(f1->InProgress);   // "yes"
    EXPECT_FALSE(f2->IsHost);
    EXPECT_EQ(f1->SessionType, 16);  // "016" is decimal here
    EXPECT_TRUE(f1->IsSessionType16);
    EXPECT_TRUE(f2->IsSessionType16);  // "16.0": reading stops at the point
    EXPECT_EQ(f1->EventType, 3);
    EXPECT_EQ(f1->Duration, 45);
    EXPECT_EQ(f1->AttendeeNumber, 3);
    EXPECT_EQ(f1->ResponseStatus, -7);
    EXPECT_EQ(f2->AttendeeNumber, -1);
    EXPECT_TRUE(f1->IsVDK);
    EXPECT_EQ(f1->VDKJoinUrl, u"https://room.example/ana");
    EXPECT_EQ(Plain(f1->MeetPwd), "s3cret");
    EXPECT_EQ(f1->MeetingKeyEx, u"ex-1");
    EXPECT_TRUE(f1->HostEmail.empty());
    EXPECT_EQ(f1->StartTime.wHour, 10);
    ASSERT_EQ(f1->Attendees.size(), 2u);  // the attendee without an address is dropped
    EXPECT_EQ(f1->Attendees[0].Email, u"ann@corp.example");
    EXPECT_EQ(f1->Attendees[0].ResponseStatus, 1);
    EXPECT_EQ(f1->Attendees[1].ResponseStatus, -1);
    EXPECT_EQ(f2->EndTime.wYear, 0);  // no end time: the record keeps an unset time
}

TEST_F(ListReaderTest, DocumentsThatAreNotMeetingListsChangeNothing) {
    model.SetSelectedDay(Time(2026, 12, 28));
    model.SetMeetingList(WideFixture("list_day.xml"));
    // The first has Meetings as its root instead of below one, the second breaks off. Neither may
    // touch the day's set or reach the scheduler.
    for (const char* name : {"list_root_is_meetings.xml", "list_truncated.xml"}) {
        model.SetMeetingList(WideFixture(name));
        EXPECT_EQ(Ids(model), u"- m-offsite m-late m-plan ") << name;
        EXPECT_EQ(ListsScheduled().size(), 1u) << name;
    }
    model.SetMeetingList(u"");
    model.SetMeetingList(u"<L><!-- first --><Meetings/></L>");  // the first child must be the list
    // The one delivery is the valid list at the top; a further one from the documents since then
    // would raise the count.
    EXPECT_EQ(ListsScheduled().size(), 1u);
    EXPECT_TRUE(runtime.hasLogLine(u"CMeetingMgr::ParseMeetingList"));
}

TEST_F(ListReaderTest, CallsNotAllowedLeavePersonalRoomDataOut) {
    AllowCalls(false);
    // The toast has to be open before the list arrives, since the test is about the list changing
    // an existing toast.
    std::shared_ptr<CMeetingReminderNotification> shown = ShowReminder(u"p3", true);
    ASSERT_TRUE(shown);
    // The link must be filled at the start, or finding it empty at the end would prove nothing.
    ASSERT_FALSE(shown->GetNotificationInfo()->joinInMeravoLink.empty());
    model.SetSelectedDay(Time(2026, 12, 28));
    model.SetMeetingList(WideFixture("list_personal_room.xml"));
    const MeetingInfo* own = model.GetMeetingByEventID(u"p3");
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(own->HasSipUrl);
    EXPECT_TRUE(own->SipUrl.empty());
    EXPECT_TRUE(own->HostKey.IsEmpty());
    EXPECT_EQ(world().calls().count("requestTQRMeetingInfo"), 0u);
    // The meeting's reminder toast is switched to its plain form, on the same record.
    std::shared_ptr<CMeetingReminderNotification> now = ReminderToast(u"p3");
    ASSERT_TRUE(now);
    // The toast is a new object on the old record. Holding shown keeps the old toast alive, so its
    // address cannot be reused and the comparison means what it says.
    EXPECT_NE(now, shown);
    EXPECT_EQ(now->isTQRMeeting, 0);
    // The pin object still exists and is merely empty, so both parts are checked.
    EXPECT_TRUE(now->m_hostPin && now->m_hostPin->IsEmpty());
    EXPECT_EQ(now->GetNotificationInfo(), shown->GetNotificationInfo());
    EXPECT_TRUE(now->GetNotificationInfo()->joinInMeravoLink.empty());
}

TEST_F(ListReaderTest, CallsAllowedRequestUnknownRoomsAndKeepKnownOnes) {
    AllowCalls(true);
    // Starts from the plain form, the reverse of the test above, so that the list has to turn it
    // into a room toast.
    std::shared_ptr<CMeetingReminderNotification> shown = ShowReminder(u"p3", false);
    ASSERT_TRUE(shown);
    model.SetSelectedDay(Time(2026, 12, 28));
    model.SetMeetingList(WideFixture("list_personal_room.xml"));

    // Kinds 1 and 2 without an address are asked for; the calendar-only meeting is not.
    EXPECT_EQ(world().calls().last("requestTQRMeetingInfo"), "k1;k2;");
    EXPECT_FALSE(model.GetMeetingByEventID(u"p1")->HasSipUrl);  // an empty SipUrl element is skipped

    const MeetingInfo* own = model.GetMeetingByEventID(u"p3");
    EXPECT_TRUE(own->HasSipUrl);
    EXPECT_EQ(own->SipUrl, "sip:ana@rooms.example");
    EXPECT_EQ(Plain(own->HostKey), "424242");
    TQRMeetingInfo stored;
    // The room data that came with the list is also put into the store, where it is found under
    // the event id.
    ASSERT_TRUE(model.getTQRMeetingInfo("p3", stored));
    EXPECT_TRUE(stored.isHost);
    EXPECT_EQ(stored.MeetingKey, "k3");
    EXPECT_EQ(Plain(stored.HostKey), "424242");
    // The open reminder toast now dials the room.
    std::shared_ptr<CMeetingReminderNotification> now = ReminderToast(u"p3");
    ASSERT_TRUE(now);
    // The cast succeeds only for the room class, which shows that the toast changed its type and
    // not just its fields.
    EXPECT_TRUE(std::dynamic_pointer_cast<CTQRMeetingReminderNotification>(now));
    EXPECT_EQ(now->m_strVideoAddress, "sip:ana@rooms.example");
    EXPECT_EQ(Plain(*now->m_hostPin), "424242");
    EXPECT_EQ(now->GetNotificationInfo(), shown->GetNotificationInfo());

    // Room data stored under an id equal to a meeting's key is taken on the next list.
    TQRMeetingInfo room;
    room.MeetingKey = "k1-room";
    room.MeetingID = "k1";
    room.SipUrl = "sip:k1@rooms.example";
    room.HostKey = rqf::SecureString(std::string("11"));
    model.addTQRMeetingInfo(room);
    model.SetMeetingList(WideFixture("list_personal_room.xml"));
    // k1 is no longer asked for, because its address now comes from the store; k2 is still
    // unknown.
    EXPECT_EQ(world().calls().last("requestTQRMeetingInfo"), "k2;");
    const MeetingInfo* p1 = model.GetMeetingByEventID(u"p1");
    EXPECT_TRUE(p1->HasSipUrl);
    EXPECT_EQ(p1->SipUrl, "sip:k1@rooms.example");
    // Besides the address, the meeting takes over the room's own key, so k1 becomes k1-room.
    EXPECT_EQ(p1->MeetingKey, u"k1-room");
}

TEST_F(ListReaderTest, SubjectNeverReachesTheLog) {
    AllowCalls(true);
    model.SetSelectedDay(Time(2026, 12, 28));
    model.SetMeetingList(WideFixture("list_fields.xml"));
    // This call writes a log line about the subject, so it has to run before the log is searched.
    model.IsExistMeetingAttendee(*model.GetMeetingByEventID(u"f1"));
    for (const auto& line : runtime.logLines()) {
        EXPECT_EQ(line.text.find(u"Fields"), std::u16string::npos);
        // "Fields" is six bytes, two whole Base64 groups, and stands at the start of the title. An
        // encoded title would therefore begin with exactly these eight characters.
        EXPECT_EQ(line.textUtf8().find("RmllbGRz"), std::string::npos);  // nor its Base64 form
        EXPECT_EQ(line.textUtf8().find("s3cret"), std::string::npos);
    }
}

}  // namespace

namespace {

// libxml2 would print the broken line, password and all, to standard error.
TEST_F(ListReaderTest, ABrokenListLogsOnlyItsLineAndErrorCode) {
    // Title is never closed, so the parser fails at the Meeting end tag. That tag is on the third
    // line, the same one as the password.
    const std::u16string broken =
        u"<Root><Meetings>\n<Meeting><EventID>e1</EventID>\n<MeetPwd>Pw-7f3kq9</MeetPwd><Title>Plan</Meeting>\n"
        u"</Meetings></Root>";
    ::testing::internal::CaptureStderr();
    model.SetMeetingList(broken);
    // Ends the capture straight after the call, so that only what was printed while reading the
    // list is examined.
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "");

    // Collected over the whole loop and checked after it: one matching line is enough, while the
    // password must be absent from each line.
    bool lineAndCode = false;
    for (const host::LogLine& line : runtime.logLines()) {
        EXPECT_EQ(line.textUtf8().find("Pw-7f3kq9"), std::string::npos) << line.textUtf8();
        // Opening and ending tag mismatch, where the Meeting element ends.
        lineAndCode |= line.textUtf8() == "XML error in meeting list at line 3, code 76";
        if (line.textUtf8().rfind("XML error", 0) == 0) {
            EXPECT_EQ(line.level, 1);
        }
    }
    EXPECT_TRUE(lineAndCode);
}

}  // namespace
