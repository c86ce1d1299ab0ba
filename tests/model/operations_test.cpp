/*
 * Checks the requests CMeetingMgr sends to the session service and the questions it answers from
 * the meetings it holds. Most tests bypass the XML reader and insert records straight into
 * m_MeetingList. They then set the clock, prepared service answers or the calls permission, and
 * compare return values, log lines and recorded calls. The clock starts at 09:00 on 28 December
 * 2026, and the expected next meeting and selected day rest on that.
 */
#include <gtest/gtest.h>

#include "CalendarIntegrationController.h"
#include "MeetingMgr.h"
#include "ModelFixture.h"
#include "fw/StandIns.h"

namespace {

using modeltest::Time;

// The title repeats the id, so meetings with the same start sort by id.
// NextMeetingPrefersTheFirstHostedAmongTheNearest depends on that order.
MeetingInfo At(const char16_t* id, SYSTEMTIME start, SYSTEMTIME end, bool host = false) {
    MeetingInfo m;
    m.EventID = id;
    m.EventTitle = id;
    m.StartTime = start;
    m.EndTime = end;
    m.IsHost = host;
    return m;
}

class OperationsTest : public modeltest::ModelTest {
protected:
    CMeetingMgr& model = *CMeetingMgr::GetInstance();
    fw::CallLog& calls() { return world().calls(); }
};

TEST_F(OperationsTest, ListAnswersAreMapped) {
    // Each answer of the service is mapped to a result of the model: 0 becomes -1, 0x10000 becomes
    // 1, 30 becomes 2, 0x1001F becomes 3 and 32 becomes 4. An answer without a mapping, here 5,
    // becomes 0. The meetings held so far survive only the answer 0.
    const struct {
        long long answer;
        int result;
        bool kept;
    } cases[] = {{0, -1, true}, {0x10000, 1, false}, {30, 2, false}, {0x1001F, 3, false}, {32, 4, false}, {5, 0, false}};
    for (const auto& c : cases) {
        model.ClearMeetingList();
        model.m_MeetingList.insert(At(u"x", Time(2026, 12, 28, 10), Time(2026, 12, 28, 11)));
        world().answers().set("listMeetings", c.answer);
        world().answers().set("refreshMeetings", c.answer);
        EXPECT_EQ(model.ListMeeting(), c.result) << c.answer;
        EXPECT_EQ(model.GetMeetingList().size(), c.kept ? 1u : 0u) << c.answer;
        // Puts the record back for the refresh, since the listing may have emptied the set. After
        // the answer 0 it is still there, and the set drops the second copy.
        model.m_MeetingList.insert(At(u"x", Time(2026, 12, 28, 10), Time(2026, 12, 28, 11)));
        EXPECT_EQ(model.RefreshMeeting(), c.result) << c.answer;
    }
}

TEST_F(OperationsTest, WithoutServiceEachRequestGivesItsOwnAnswer) {
    model.SetMeetingService(nullptr);
    EXPECT_EQ(model.ListMeeting(), -1);
    EXPECT_EQ(model.RefreshMeeting(), -1);
    EXPECT_EQ(model.RequestMeetingInfo(u"m1"), -1);
    // SendEmail reports a missing service as 1, unlike the -1 of the requests above, so callers
    // cannot test for one common value.
    EXPECT_EQ(model.SendEmail(u"s", u"r", u"m", u"k"), 1);
    EXPECT_EQ(model.GetCalendarType(), 0);
    EXPECT_FALSE(model.CanStartInstantMeeting());
    EXPECT_FALSE(model.IsMeetingAccountReady());
    EXPECT_FALSE(model.IsCalendarReady());
    EXPECT_FALSE(model.CanShareScreen(u"bo@corp.example"));
    const std::u16string id = u"m1";
    model.JoinMeeting(&id);
    model.RefreshToday(true);
    EXPECT_EQ(model.m_SelectedDay.wMonth, 0);  // the day stays unset
    // Counts calls of every name, so it also covers JoinMeeting and RefreshToday, which return
    // nothing that could be compared.
    EXPECT_EQ(calls().all().size(), 0u);
}

TEST_F(OperationsTest, RequestsReachTheSessionServiceInUtf8) {
    const std::u16string id = u"m\u00e9-1";
    model.JoinMeeting(&id);
    // U+00E9 takes two bytes in UTF-8, C3 A9, which is what the service has to receive.
    EXPECT_EQ(calls().last("joinMeeting"), "m\xc3\xa9-1");
    model.JoinMeeting(nullptr);
    model.ViewMeetingDetail(nullptr);
    // Still the one call from above: a null id is ignored instead of being sent as an empty one.
    EXPECT_EQ(calls().count("joinMeeting"), 1u);
    EXPECT_EQ(calls().count("viewMeetingDetail"), 0u);
    model.ViewMeetingDetail(&id);
    EXPECT_EQ(calls().count("viewMeetingDetail"), 1u);

    world().answers().set("sendEmail", 7);
    EXPECT_EQ(model.SendEmail(u"subject", u"ann@corp.example", u"message", u"123"), 7);
    // The recipient is recorded before the subject, although SendEmail takes the subject first.
    // The service's answer, 7, is passed back unchanged.
    EXPECT_EQ(calls().last("sendEmail"), "ann@corp.example, subject, message, 123");

    model.StartInstantMeeting({"ann@corp.example", "bo@corp.example"});
    EXPECT_EQ(calls().count("startInstantMeeting"), 1u);

    // The certificate flag wins over the service's answer.
    EXPECT_TRUE(model.CanStartInstantMeeting());
    model.SetSiteCertInvalid(true);
    EXPECT_FALSE(model.CanStartInstantMeeting());
}

TEST_F(OperationsTest, SelectedDayIsFixedOnFirstAskAndListedAsStored) {
    SYSTEMTIME day{};
    // The first question stores the current time as the selected day, hour included, so asking has
    // a lasting effect.
    model.GetSelectedDay(day);
    EXPECT_EQ(day.wDay, 28);
    EXPECT_EQ(day.wHour, 9);
    SetNow(Time(2026, 12, 29, 8));
    model.GetSelectedDay(day);
    EXPECT_EQ(day.wDay, 28);  // kept once set
    model.ListMeeting();
    // The service receives only year, month and day of the stored time, and the day is still the
    // 28th although the clock has moved on.
    EXPECT_EQ(calls().last("listMeetings"), "2026, 12, 28");
    model.RefreshToday(false);
    // RefreshToday moves the selected day to the current one, which GetSelectedDay did not do.
    EXPECT_EQ(model.m_SelectedDay.wDay, 29);
    EXPECT_EQ(calls().last("refreshTodayMeetings"), "false");
}

TEST_F(OperationsTest, NextMeetingPrefersTheFirstHostedAmongTheNearest) {
    // Already begun at 09:00 and therefore passed over. Of the three meetings at 10:00 the hosted
    // one wins, while e-later is hosted too but starts further away.
    model.m_MeetingList.insert(At(u"a-early", Time(2026, 12, 28, 8, 30), Time(2026, 12, 28, 9)));
    model.m_MeetingList.insert(At(u"b", Time(2026, 12, 28, 10), Time(2026, 12, 28, 11)));
    model.m_MeetingList.insert(At(u"c-hosted", Time(2026, 12, 28, 10), Time(2026, 12, 28, 11), true));
    model.m_MeetingList.insert(At(u"d", Time(2026, 12, 28, 10), Time(2026, 12, 28, 11)));
    model.m_MeetingList.insert(At(u"e-later", Time(2026, 12, 28, 12), Time(2026, 12, 28, 13), true));
    ASSERT_NE(model.GetNextMeeting(), nullptr);
    EXPECT_EQ(model.GetNextMeeting()->EventID, u"c-hosted");

    model.ClearMeetingList();
    model.m_MeetingList.insert(At(u"b", Time(2026, 12, 28, 10), Time(2026, 12, 28, 11)));
    model.m_MeetingList.insert(At(u"c", Time(2026, 12, 28, 10), Time(2026, 12, 28, 11)));
    model.m_MeetingList.insert(At(u"d", Time(2026, 12, 28, 10), Time(2026, 12, 28, 11)));
    // With no hosted meeting among those that start together, the last one in the set's order is
    // returned.
    EXPECT_EQ(model.GetNextMeeting()->EventID, u"d");

    // A meeting starting this very second is the next one.
    model.m_MeetingList.insert(At(u"now", Time(2026, 12, 28, 9), Time(2026, 12, 28, 9, 30)));
    EXPECT_EQ(model.GetNextMeeting()->EventID, u"now");

    SetNow(Time(2026, 12, 28, 10, 0, 1));
    // One second past 10:00 the remaining meetings have all begun, so there is no next one.
    EXPECT_EQ(model.GetNextMeeting(), nullptr);
}

TEST_F(OperationsTest, StatusElapseCountsToTheNextStatusChange) {
    // Nothing is left to wait for. The value is 2^32 - 1000, minus one second in milliseconds held
    // in an unsigned 32-bit number, so callers must not take it for an ordinary delay.
    EXPECT_EQ(model.GetStatusElapse(), 4294966296u);
    model.m_MeetingList.insert(At(u"m", Time(2026, 12, 28, 10), Time(2026, 12, 28, 11)));
    // The status changes an hour before the start and a minute after the end. At 08:00 the next
    // change is at 09:00, 3600 seconds away; at 09:30 it is at 11:01, 91 minutes or 5460 seconds
    // away; at 11:02 both have passed.
    const struct {
        int hour, minute;
        uint32_t elapse;
    } cases[] = {{8, 0, 3600000u}, {9, 30, 5460000u}, {11, 2, 4294966296u}};
    for (const auto& c : cases) {
        SetNow(Time(2026, 12, 28, c.hour, c.minute));
        EXPECT_EQ(model.GetStatusElapse(), c.elapse) << c.hour << ":" << c.minute;
    }
}

TEST_F(OperationsTest, AttendeesToRemindByCalendar) {
    // The count that means nobody to remind depends on the calendar type: 1 for type 1, but 0 for
    // types 2 and 3. The default of -1 counts as having attendees, and with type 0 a count of 0
    // does so too.
    const struct {
        int type, count;
        bool exists;
    } cases[] = {{1, 1, false}, {1, 0, true}, {1, -1, true}, {2, 0, false}, {3, 0, false},
                 {2, -1, true}, {3, 2, true},  {0, 0, true},  {0, -1, true}};
    for (const auto& c : cases) {
        CCalendarIntegrationController::GetInstance()->SetIntegrationType(c.type);
        MeetingInfo m;
        m.EventTitle = u"Secret subject";
        m.AttendeeNumber = c.count;
        EXPECT_EQ(model.IsExistMeetingAttendee(m), c.exists) << c.type << " " << c.count;
    }
    // "Secret subject" has 14 characters; the log gets the length and not the text.
    EXPECT_TRUE(runtime.hasLogLine(u"meeting subject length: 14"));
    EXPECT_FALSE(runtime.hasLogLine(u"Secret"));
}

TEST_F(OperationsTest, PersonalRoomStoreFollowsCallsAndKeys) {
    TQRMeetingInfo info;
    info.MeetingKey = "555";
    info.SipUrl = "sip:room@rooms.example";
    info.HostKey = rqf::SecureString(std::string("9999"));

    model.addTQRMeetingInfo(info);  // calls not allowed: nothing
    AllowCalls(true);
    TQRMeetingInfo out;
    // Calls are allowed by now, so the miss shows that the earlier add stored nothing.
    EXPECT_FALSE(model.getTQRMeetingInfo("555", out));
    EXPECT_FALSE(model.getTQRMeetingInfo("", out));

    model.addTQRMeetingInfo(info);  // no meeting with that key and no id: dropped
    EXPECT_TRUE(runtime.hasLogLine(u"fail to push meeting to meeting store due to meeting ID empty"));
    EXPECT_TRUE(model.m_TQRMeetingStore.empty());

    MeetingInfo day = At(u"ev-9", Time(2026, 12, 28, 10), Time(2026, 12, 28, 11));
    day.MeetingKey = u"555";
    day.EventType = 1;
    model.m_MeetingList.insert(day);
    // Finds the day's meeting by its key, 555. The argument is changed as well: it gets the
    // meeting's event id, under which the room is then stored.
    model.addTQRMeetingInfo(info);
    EXPECT_EQ(info.MeetingID, "ev-9");  // filled in from the day's meeting
    const MeetingInfo* marked = model.GetMeetingByEventID(u"ev-9");
    EXPECT_TRUE(marked->HasSipUrl);
    EXPECT_EQ(marked->SipUrl, "sip:room@rooms.example");
    ASSERT_TRUE(model.getTQRMeetingInfo("ev-9", out));
    EXPECT_EQ(out.SipUrl, "sip:room@rooms.example");

    AllowCalls(false);
    // Reading is subject to the same permission as adding: the lookup that succeeded a moment ago
    // now fails.
    EXPECT_FALSE(model.getTQRMeetingInfo("ev-9", out));
}

TEST_F(OperationsTest, LookupsAreExactAndSkipKindTwo) {
    MeetingInfo a = At(u"abc", Time(2026, 12, 28, 10), Time(2026, 12, 28, 11));
    a.MeetingKey = u"K";
    a.EventType = 2;
    MeetingInfo b = At(u"later", Time(2026, 12, 28, 12), Time(2026, 12, 28, 13));
    b.MeetingKey = u"K";
    b.EventType = 1;
    model.m_MeetingList.insert(a);
    model.m_MeetingList.insert(b);
    EXPECT_NE(model.GetMeetingByEventID(u"abc"), nullptr);
    EXPECT_EQ(model.GetMeetingByEventID(u"ABC"), nullptr);
    EXPECT_EQ(model.GetMeetingByEventID(u"abc "), nullptr);
    // Both records carry the key K and the first in order is of kind 2, so a lookup that took the
    // first match would return abc.
    ASSERT_NE(model.GetMeetingByMeetingKey(u"K"), nullptr);
    EXPECT_EQ(model.GetMeetingByMeetingKey(u"K")->EventID, u"later");
    model.m_MeetingList.erase(b);
    // The record of kind 2 is still in the set, yet it is not offered as a fallback.
    EXPECT_EQ(model.GetMeetingByMeetingKey(u"K"), nullptr);
}

TEST_F(OperationsTest, AccountStateAndUserName) {
    EXPECT_EQ(model.GetMeetingAccountState(), 0);
    EXPECT_EQ(model.GetAccountUserName(), u"");
    world().meetingAccounts({{"https://site.example", "ana"}});
    world().meetingAccountUsable(true);
    EXPECT_EQ(model.GetMeetingAccountState(), 1);
    EXPECT_EQ(model.GetAccountUserName(), u"ana");
    // The account is still set up and usable; only the account service is unavailable. The state
    // then becomes -1, distinct from 0 for no account.
    world().answers().set("getMeetingAccountService", 0);
    EXPECT_EQ(model.GetMeetingAccountState(), -1);
}

}  // namespace
