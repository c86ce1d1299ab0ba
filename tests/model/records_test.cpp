/*
 * Checks the meeting records as plain values: their defaults, their order in a std::set, copying,
 * moving and resetting. The order decides what counts as a duplicate, since a set drops a record
 * that is equivalent to one it holds. Start times are compared as seconds computed from the local
 * clock, so the time zone is part of each test's setup.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <set>

#include "MeetingInfo.h"
#include "ModelFixture.h"

namespace {

// Takes exactly the fields that decide the order of records, so that a test can vary one and keep
// the others equal.
MeetingInfo Record(const char16_t* id, const char16_t* title, const char16_t* location, SYSTEMTIME start) {
    MeetingInfo m;
    m.EventID = id;
    m.EventTitle = title;
    m.Location = location;
    m.StartTime = start;
    return m;
}

std::u16string Ids(const std::set<MeetingInfo>& set) {
    std::u16string ids;
    for (const MeetingInfo& m : set)
        ids += m.EventID + u" ";
    return ids;
}

std::string Plain(const rqf::SecureString& s) {
    rqf::PlainTextBuffer buffer;
    s.GetPlainText(buffer);
    return buffer.CStr();
}

class RecordsTest : public ::testing::Test {
protected:
    // Runs before each test, so the zone that one test switches to New York does not carry over to
    // the next.
    void SetUp() override { modeltest::PinTimeZone("UTC"); }
};

TEST_F(RecordsTest, DefaultsAreThoseOfAnUnreadMeeting) {
    MeetingInfo m;
    EXPECT_EQ(m.AttendeeNumber, -1);
    EXPECT_EQ(m.Status, 2);
    EXPECT_EQ(m.ResponseStatus, -1);
    EXPECT_EQ(m.DayRelation, 0);
    EXPECT_TRUE(m.MeetPwd.IsEmpty());
    EXPECT_TRUE(m.HostKey.IsEmpty());
    EXPECT_EQ(m.StartTime.wYear, 0);
    MeetingAttendee a;
    EXPECT_EQ(a.ResponseStatus, -1);
}

TEST_F(RecordsTest, SetOrdersByStartThenTitleLocationAndEventId) {
    const SYSTEMTIME nine = modeltest::Time(2026, 12, 28, 9, 0);
    const SYSTEMTIME ten = modeltest::Time(2026, 12, 28, 10, 0);
    SYSTEMTIME tenWithMillis = ten;
    tenWithMillis.wMilliseconds = 999;
    std::set<MeetingInfo> set;
    set.insert(Record(u"late", u"A", u"", ten));
    set.insert(Record(u"b-title", u"B", u"", tenWithMillis));  // milliseconds do not count
    set.insert(Record(u"empty-title", u"", u"", ten));         // empty sorts first
    set.insert(Record(u"z-id", u"A", u"Room", ten));
    set.insert(Record(u"a-id", u"A", u"Room", ten));
    set.insert(Record(u"lower", u"a", u"", ten));  // ordinal: "a" after "B"
    set.insert(Record(u"early", u"Z", u"", nine));
    // The nine o'clock record leads, whatever its title. The rest go by title, "" before "A"
    // before "B" before "a". Within "A" the empty location comes before "Room", and there a-id
    // comes before z-id. If milliseconds counted, b-title would be last.
    EXPECT_EQ(Ids(set), u"early empty-title late a-id z-id b-title lower ");
}

TEST_F(RecordsTest, EquivalentRecordIsDroppedAndTheFirstKept) {
    const SYSTEMTIME ten = modeltest::Time(2026, 12, 28, 10, 0);
    std::set<MeetingInfo> set;
    MeetingInfo first = Record(u"m1", u"Planning", u"Room", ten);
    first.HostEmail = u"first@corp.example";
    MeetingInfo second = first;
    // HostEmail takes no part in the comparison, so the two records stay equivalent although they
    // differ.
    second.HostEmail = u"second@corp.example";
    EXPECT_TRUE(set.insert(first).second);
    EXPECT_FALSE(set.insert(second).second);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set.begin()->HostEmail, u"first@corp.example");
}

TEST_F(RecordsTest, StartOrderFollowsTheStartWhenTheRecordIsChangedAfterComparing) {
    MeetingInfo a = Record(u"a", u"A", u"", modeltest::Time(2026, 12, 28, 9, 0));
    MeetingInfo b = Record(u"b", u"B", u"", modeltest::Time(2026, 12, 28, 10, 0));
    EXPECT_TRUE(a < b);
    // The order has to come from the current StartTime; a start remembered from the first
    // comparison would still put a before b. A record already in a set must not be changed like
    // this, because the set would not sort it again.
    a.StartTime = modeltest::Time(2026, 12, 28, 11, 0);
    EXPECT_TRUE(b < a);
}

TEST_F(RecordsTest, StartOrderUsesTheLocalClockOfTheCLibrary) {
    // 02:30 does not exist on the morning clocks go forward; the library moves it to 03:30.
    modeltest::PinTimeZone("America/New_York");
    MeetingInfo gap = Record(u"gap", u"B", u"", modeltest::Time(2026, 3, 8, 2, 30));
    MeetingInfo after = Record(u"after", u"A", u"", modeltest::Time(2026, 3, 8, 3, 30));
    // The stored hours differ, 2 and 3, but both give the same second, so the start alone cannot
    // separate the records.
    EXPECT_EQ(SystemTimeToUnixTime(gap.StartTime), SystemTimeToUnixTime(after.StartTime));
    EXPECT_TRUE(after < gap);  // same second: the title decides
}

TEST_F(RecordsTest, CopySharesSecretsAndMoveLeavesAValidRecord) {
    // Created on the heap so that it can be destroyed before the copy is read: the copy's secrets
    // must not depend on the source being alive.
    MeetingInfo* source = new MeetingInfo();
    source->MeetPwd = rqf::SecureString(std::string("pw-1"));
    source->HostKey = rqf::SecureString(std::string("key-1"));
    source->Attendees.push_back({u"ann@corp.example", 1});
    MeetingInfo copy(*source);
    delete source;
    EXPECT_EQ(Plain(copy.MeetPwd), "pw-1");
    EXPECT_EQ(Plain(copy.HostKey), "key-1");
    ASSERT_EQ(copy.Attendees.size(), 1u);

    MeetingInfo moved(std::move(copy));
    EXPECT_EQ(Plain(moved.MeetPwd), "pw-1");
    EXPECT_EQ(moved.Attendees.size(), 1u);
    // Reads the moved-from record on purpose: a move has to take the secrets out of the source,
    // not leave them in both records.
    EXPECT_TRUE(copy.MeetPwd.IsEmpty());
    EXPECT_TRUE(copy.HostKey.IsEmpty());
    EXPECT_TRUE(copy.Attendees.empty());
    MeetingInfo again(copy);  // the moved-from record is still usable
    EXPECT_TRUE(again.MeetPwd.IsEmpty());
}

TEST_F(RecordsTest, ResetEmptiesTheDetails) {
    MeravoMeetingInfo info;
    info.Topic = u"Review";
    info.IsTollFree = true;
    info.Attendees.push_back({u"ann@corp.example", -1});
    info.TeleDesc = u"desc";
    info.Reset();
    EXPECT_TRUE(info.Topic.empty());
    EXPECT_FALSE(info.IsTollFree);
    EXPECT_TRUE(info.Attendees.empty());
    EXPECT_TRUE(info.TeleDesc.empty());
}

TEST_F(RecordsTest, SystemTimeToUnixTimeCountsLocalSeconds) {
    // In UTC, midnight on 2 January 1970 is exactly one day after the epoch, 86400 seconds. In a
    // zone east or west of it the result would be shifted by the offset.
    EXPECT_EQ(SystemTimeToUnixTime(modeltest::Time(1970, 1, 2, 0, 0)), 86400);
    EXPECT_EQ(SystemTimeToUnixTime(modeltest::Time(2026, 12, 28, 10, 0)), 1798452000);
}

}  // namespace
