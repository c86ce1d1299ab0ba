/*
 * Checks how CMeetingMgr turns a detail document into the record behind GetMeetingInfo, and how
 * BuildTeleDesc composes the phone text. Each test starts with a model of its own, feeds it XML
 * from a fixture or written inline, and reads the outcome through info, which refers to the record
 * inside that model. Expected phone texts are put together from string table entries through S and
 * Fill, so the table has to be registered before the first comparison.
 */
#include <gtest/gtest.h>

#include "I18NHelper.h"
#include "MeetingMgr.h"
#include "ModelFixture.h"

namespace {

using modeltest::WideFixture;

std::u16string S(UINT id) { return CI18NHelper::GetInstance()->GetString(g_hInstance, id); }

// The second value defaults to an empty string, so callers with one value to insert, as in
// Fill(182, F), can share the helper.
std::u16string Fill(UINT id, const std::u16string& a, const std::u16string& b = std::u16string()) {
    std::u16string out;
    FormatString(out, S(id).c_str(), a.c_str(), b.c_str());
    return out;
}

class DetailReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Start times are compared as local text: 1798452000 reads as 2026/12/28 10:00 in UTC and
        // differently elsewhere.
        modeltest::PinTimeZone("UTC");
        modeltest::RegisterStringTable();
        // Pins the wording of one entry. If the table were not loaded, this stops the test before
        // its body runs, instead of letting expected and actual texts be wrong in the same way.
        ASSERT_EQ(S(179), u"Call in phone number (%s): %s");
    }
    CMeetingMgr model;
    // Must stay declared after model: members are initialised in declaration order, and this
    // reference is obtained from model.
    MeravoMeetingInfo& info = model.GetMeetingInfo();
};

TEST_F(DetailReaderTest, ReadsTheDocumentUpToItsClosingTag) {
    model.ParseMeetingInfo(WideFixture("detail_callin.xml"));
    EXPECT_EQ(info.MeetingKey, u"555 123");
    EXPECT_EQ(info.MeetingID, u"555 123");  // no MeetingID: the key stands in
    EXPECT_EQ(info.Topic, u"Quarterly review");
    EXPECT_EQ(info.StartTime, u"2026/12/28 10:00");
    EXPECT_EQ(info.ServiceType, u"MC");
    // ServerName alone keeps the SiteURL element, escaped; "&" is escaped and ">" kept.
    EXPECT_EQ(info.SiteURL, u"https://sites.example/a&amp;b");
    EXPECT_EQ(info.JoinURL, u"https://srv.example/j?a=1&amp;b=2>");
    ASSERT_EQ(info.Attendees.size(), 2u);
    EXPECT_EQ(info.Attendees[0].Email, u"ann@corp.example");
    EXPECT_EQ(info.Attendees[1].Email, u"cy@corp.example");
    EXPECT_EQ(info.Attendees[1].ResponseStatus, -1);
    // The audio block replaces the description given before it; the toll-free line comes first.
    EXPECT_EQ(info.TeleSupport, u"callin");
    EXPECT_TRUE(info.IsTollFree);
    EXPECT_EQ(info.TeleDesc, u"\r\n" + Fill(181, u"US", u"+1 800 0100") + Fill(179, u"US", u"+1 555 0100"));
    // Entry 181 ends with its own line break, which is what puts the toll line of the text above
    // on a new line.
    EXPECT_EQ(S(181).substr(S(181).size() - 2), u"\r\n");
}

TEST_F(DetailReaderTest, WrappedDocumentBuildsTheSiteAndTheLinkParagraphs) {
    model.ParseMeetingInfo(WideFixture("detail_wrapped.xml"));
    EXPECT_EQ(info.SiteURL, u"https://srv.example/team/");
    EXPECT_EQ(info.MeetingID, u"id-77");
    EXPECT_EQ(info.MeetingKey, u"777");
    // The "&" in the href stays raw here, while SiteURL and JoinURL in the test above keep it
    // escaped.
    EXPECT_EQ(info.TeleDesc, u"<p><a class=\"link\" href=\"https://srv.example/numbers?x=1&y=2\" target=\"_blank\">" +
                                 S(158) + u"</a></p>");
}

TEST_F(DetailReaderTest, TextWithoutClosingTagOrThatDoesNotParseChangesNothing) {
    info.Topic = u"kept";
    // In turn: the closing tag is absent, the root is another element, a field's tags do not
    // match, and the text is empty.
    for (const char16_t* text : {u"<MeravoMeetingInfo><Topic>x</Topic>", u"<a><MeetingKey>1</MeetingKey></a>",
                                 u"<MeravoMeetingInfo><Topic>x</Tpic></MeravoMeetingInfo>", u""}) {
        model.ParseMeetingInfo(text);
        EXPECT_EQ(info.Topic, u"kept");
        // No key is remembered at this point, and a readable document without a key would answer
        // false. Text that cannot be read answers true instead of matching the empty key.
        EXPECT_TRUE(model.CheckMeetingInfoKey(text, false));
    }
    model.ParseMeetingInfo(u"<Talvora_Meeting></Talvora_Meeting>");  // no field level
    EXPECT_EQ(info.Topic, u"kept");
}

TEST_F(DetailReaderTest, UnknownKindEmptiesAnEarlierDescription) {
    // TeleDesc precedes AudioContent, so the empty result shows the audio block overwriting it,
    // even though its kind yields no text and its toll number goes unused.
    model.ParseMeetingInfo(
        u"<MeravoMeetingInfo><TeleDesc>old</TeleDesc><AudioContent><TeleSupport>PSTN</TeleSupport>"
        u"<TollNum>1</TollNum></AudioContent></MeravoMeetingInfo>");
    EXPECT_TRUE(info.TeleDesc.empty());
}

struct TeleCase {
    const char* name;
    const char16_t* kind;
    const char16_t* location;
    const char16_t* toll;
    const char16_t* tollFree;
    bool tollFreeFlag;
    bool buildLinks;
};

TEST_F(DetailReaderTest, BuildTeleDescByKind) {
    const std::u16string L = u"DE", T = u"+49 30 1", F = u"+49 800 1";
    // Fixes both link addresses and the prepared text, so that the cases below vary only in kind,
    // location, numbers and the two flags.
    auto build = [&](const char16_t* kind, const std::u16string& location, const std::u16string& toll,
                     const std::u16string& tollFree, bool flag, bool links) {
        return CMeetingMgr::BuildTeleDesc(kind, u"https://r.example/?a&b", u"https://g.example/", u"prepared", location,
                                          toll, tollFree, flag, links);
    };
    // With the flag false the toll-free number is left out, although one is passed.
    EXPECT_EQ(build(u"CALLIN", L, T, F, false, false), u"\r\n" + Fill(179, L, T));
    // An empty location selects entries 182 and 180 in place of 181 and 179.
    EXPECT_EQ(build(u"Tele4", u"", T, F, true, false), u"\r\n" + Fill(182, F) + Fill(180, T));
    // Without numbers not even the leading line break is produced.
    EXPECT_EQ(build(u"CALLIN", L, u"", u"", true, false), u"");
    // Entry 183 first joins the toll-free number and the location, the toll number gets its
    // location in brackets, and 184 combines the two.
    EXPECT_EQ(build(u"callback", L, T, F, true, false), Fill(184, Fill(183, F, L), T + u"(" + L + u")"));
    // Entry 185 takes the toll-free number first and the toll number second; whichever is not
    // available is passed as an empty string.
    EXPECT_EQ(build(u"CALLBACK", u"", T, F, false, false), Fill(185, u"", T));
    EXPECT_EQ(build(u"CALLBACK", u"", u"", F, true, false), Fill(185, F, u""));
    EXPECT_EQ(build(u"CALLBACK", L, u"", u"", true, false), u"");
    EXPECT_EQ(build(u"OTHER", L, T, F, true, false), u"prepared");
    EXPECT_EQ(build(u"OTHER", L, T, F, true, true),
              u"<p><a class=\"link\" href=\"https://r.example/?a&b\" target=\"_blank\">" + S(157) +
                  u"</a></p><p><a class=\"link\" href=\"https://g.example/\" target=\"_blank\">" + S(158) + u"</a></p>");
    // Other kinds give nothing, whatever numbers, links or prepared text come with them.
    EXPECT_EQ(build(u"VOIP", L, T, F, true, true), u"");
    EXPECT_EQ(build(u"", L, T, F, true, true), u"");
}

TEST_F(DetailReaderTest, CheckMeetingInfoKeyRemembersAndForgets) {
    const std::u16string k = u"<MeravoMeetingInfo><MeetingKey>K</MeetingKey></MeravoMeetingInfo>";
    const std::u16string other = u"<MeravoMeetingInfo><MeetingKey>J</MeetingKey></MeravoMeetingInfo>";
    EXPECT_TRUE(model.CheckMeetingInfoKey(k, true));
    EXPECT_TRUE(model.CheckMeetingInfoKey(other, false));  // a different key: read it, keep K
    EXPECT_FALSE(model.CheckMeetingInfoKey(k, false));     // the same key: forget it
    // True shows that the previous call forgot K; had it been kept, this would be false again.
    EXPECT_TRUE(model.CheckMeetingInfoKey(k, false));
    // Two documents without a key count as the same.
    const std::u16string none = u"<MeravoMeetingInfo><Topic>t</Topic></MeravoMeetingInfo>";
    EXPECT_FALSE(model.CheckMeetingInfoKey(none, false));
}

TEST_F(DetailReaderTest, ListValuesOverrideTheDetailDocument) {
    const std::u16string list =
        u"<L><Meetings><Meeting><EventID>ev-1</EventID><EventTitle>From the list</EventTitle>"
        u"<HostEmail>bo@corp.example</HostEmail><MeetingKey>888</MeetingKey><StartTime>1798452000</StartTime>"
        u"<Attendees><Attendee><Email>ann@corp.example</Email><ResponseStatus>3</ResponseStatus></Attendee>"
        u"</Attendees></Meeting></Meetings></L>";
    // The detail document supplies JoinURL, which the list lacks. Where both have a value the list
    // wins: "detail" gives way to "From the list" and key 1 to 888.
    model.ParseMeetingInfoEx(list, u"<MeravoMeetingInfo><Topic>detail</Topic><MeetingKey>1</MeetingKey>"
                                   u"<JoinURL>j</JoinURL></MeravoMeetingInfo>");
    EXPECT_EQ(info.Topic, u"From the list");
    EXPECT_EQ(info.MeetingID, u"ev-1");
    EXPECT_EQ(info.MeetingKey, u"888");
    EXPECT_EQ(info.HostEmail, u"bo@corp.example");
    EXPECT_EQ(info.JoinURL, u"j");
    EXPECT_EQ(info.StartTime, u"2026/12/28 10:00");
    ASSERT_EQ(info.Attendees.size(), 1u);
    EXPECT_EQ(info.Attendees[0].ResponseStatus, 3);

    // A list that cannot be read leaves the record as it was: neither emptied nor read.
    for (const char16_t* unreadable : {u"<L><Meetings><Meeting><MeetingKey>9</MeetingKey></Meeting></Meetings></L>",
                                       u"<L><Meetings><Meeting><EventID>x</EventID></Meeting></Meetings>",
                                       u"<Meetings><Meeting><EventID>x</EventID></Meeting></Meetings>",
                                       u"<L><Meetings><IsSelectedDay>1</IsSelectedDay></Meetings></L>", u"<L/>"}) {
        SCOPED_TRACE(WStringToString(unreadable));
        // The detail document is valid, yet its Topic is not taken: a list that is present but
        // unreadable stops the whole update.
        model.ParseMeetingInfoEx(unreadable, u"<MeravoMeetingInfo><Topic>other</Topic></MeravoMeetingInfo>");
        EXPECT_EQ(info.Topic, u"From the list");
        EXPECT_EQ(info.JoinURL, u"j");
    }
    // No list: the detail document alone.
    model.ParseMeetingInfoEx(u"", u"<MeravoMeetingInfo><Topic>alone</Topic></MeravoMeetingInfo>");
    EXPECT_EQ(info.Topic, u"alone");
    // HostEmail came from the earlier list, so its absence shows that the record is emptied before
    // a new detail document is read.
    EXPECT_TRUE(info.HostEmail.empty());
}

}  // namespace
