// The readers convert texts that hold meeting passwords: no heap block freed on the way may still hold one. Text in
// other scripts after the password makes a converter that grows its target free a partial copy.
#include "FreedHeapWatch.h"

#include <gtest/gtest.h>

#include "MeetingMgr.h"
#include "ModelFixture.h"

namespace {

constexpr const char* kPassword = "pw-Secret-0123456789";

std::u16string OtherScript() { return std::u16string(400, u'\u4F1A'); }

std::u16string List(int64_t start) {
    const std::u16string s = modeltest::Wide(std::to_string(start));
    const std::u16string e = modeltest::Wide(std::to_string(start + 1800));
    return u"<MeetingList><Meetings><IsSelectedDay>1</IsSelectedDay><Meeting><EventID>m-1</EventID>"
           u"<EventTitle>Planning</EventTitle><MeetPwd>" + modeltest::Wide(kPassword) + u"</MeetPwd><StartTime>" + s +
           u"</StartTime><EndTime>" + e + u"</EndTime></Meeting><Meeting><EventID>m-2</EventID><EventTitle>" +
           OtherScript() + u"</EventTitle><StartTime>" + s + u"</StartTime><EndTime>" + e +
           u"</EndTime></Meeting></Meetings></MeetingList>";
}

class SecretCopiesTest : public modeltest::ModelTest {
protected:
    CMeetingMgr& model = *CMeetingMgr::GetInstance();
};

TEST_F(SecretCopiesTest, ListReaderFreesNoPlainPassword) {
    struct Case {
        const char* name;
        int64_t start;  // 10:00 that day; today's list is also written to the cache
        SYSTEMTIME day;
    } cases[] = {{"today", 1798452000, modeltest::Time(2026, 12, 28)},
                 {"another day", 1798452000 + 7 * 86400, modeltest::Time(2027, 1, 4)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.SetSelectedDay(c.day);
        const std::u16string list = List(c.start);
        freedheap::Watch(kPassword);
        model.SetMeetingList(list);
        freedheap::Watch(nullptr);
        EXPECT_EQ(freedheap::FreedWithSecret(), 0);
        EXPECT_EQ(model.GetMeetingList().size(), 2u);
    }
}

TEST_F(SecretCopiesTest, DetailReaderFreesNoPlainPassword) {
    const std::u16string detail = u"<MeravoMeetingInfo><MeetingKey>1</MeetingKey><MeetPwd>" +
                                  modeltest::Wide(kPassword) + u"</MeetPwd><Title>" + OtherScript() +
                                  u"</Title></MeravoMeetingInfo>";
    freedheap::Watch(kPassword);
    model.ParseMeetingInfo(detail);
    freedheap::Watch(nullptr);
    EXPECT_EQ(freedheap::FreedWithSecret(), 0);

    // The reminder's detail comes with its one-meeting list, which holds the password too.
    const std::u16string list = List(1798452000);
    freedheap::Watch(kPassword);
    model.ParseMeetingInfoEx(list, detail);
    freedheap::Watch(nullptr);
    EXPECT_EQ(freedheap::FreedWithSecret(), 0);
}

}  // namespace
