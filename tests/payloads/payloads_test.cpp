// Reminder and invitation commands: their XML payloads, the HTML body, the GMT start and the send.
#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <memory>
#include <string>
#include <vector>

#include "GmtTime.h"
#include "InstantMessageMgr.h"
#include "MeetingInviteReminder.h"
#include "MeetingMgr.h"
#include "PluginLog.h"
#include "StringHelper.h"
#include "SystemTime.h"
#include "XmlWriter.h"
#include "fw/World.h"
#include "host/Runtime.h"
#include "win32/testing.h"

namespace {

using testsupport::Time;

// Expected values are written as narrow literals, so results are compared in UTF-8.
std::string Utf8(const std::u16string& text) { return WStringToString(text); }

// The text of the first element named name in the document; "<none>" when there is no such element.
std::string ElementText(const std::u16string& document, const char* name) {
    const std::string utf8 = Utf8(document);
    xmlDocPtr doc = xmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr, 0);
    std::string text = "<none>";
    // Walks the direct children of the root only, which is enough for the flat payloads; a nested
    // element would not be found.
    for (xmlNode* node = doc ? xmlDocGetRootElement(doc)->children : nullptr; node; node = node->next) {
        if (node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, BAD_CAST name)) {
            xmlChar* content = xmlNodeGetContent(node);
            // An element that is present but empty gives "", which keeps it apart from a missing
            // one. Entities are resolved here, so callers see the text as a receiver would.
            text = content ? reinterpret_cast<const char*>(content) : "";
            xmlFree(content);
            break;
        }
    }
    if (doc)
        xmlFreeDoc(doc);
    return text;
}

// Gives each test a known zone, clock and runtime and an emptied model. The manager is a
// singleton, so without the clearing a meeting or detail from one test would show up in the
// payloads of the next. With the zone at UTC, local start times equal their GMT values unless a
// test changes the zone.
class PayloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        win32::SetTimeZone("UTC");
        SetPluginRuntime(&runtime);
        CMeetingMgr* mgr = CMeetingMgr::GetInstance();
        mgr->m_MeetingList.clear();
        mgr->m_MeetingInfo.Reset();
    }
    // Detaches the runtime while the fixture still owns it; the member is destroyed only after
    // TearDown, so no pointer to a dead object stays behind.
    void TearDown() override { SetPluginRuntime(nullptr); }

    // The details the dialog was opened for, in the form the detail reader leaves them.
    static MeravoMeetingInfo& Details() {
        MeravoMeetingInfo& mi = CMeetingMgr::GetInstance()->m_MeetingInfo;
        mi.SiteURL = u"https://site.example/s";
        mi.MeetingID = u"ev-1";
        mi.MeetingKey = u"555123";
        mi.StartTime = u"2026/12/28 10:00";
        mi.Topic = u"Review";
        mi.TeleDesc = u"Call 1";
        // Held with its ampersand already escaped, unlike the other texts here. The payload must
        // show the same single &amp;, not &amp;amp;.
        mi.JoinURL = u"https://site.example/j?a=1&amp;b=2";
        mi.ServiceType = u"MC";
        mi.TeleSupport = u"CALLIN";
        mi.TeleLocation = u"US";
        mi.TollNum = u"+1 555";
        mi.TollFreeNum = u"+1 800";
        mi.IsTollFree = true;
        return mi;
    }

    // The same meeting in the selected day's list.
    static void ListMeeting(int eventType, bool vdk = false, const std::u16string& location = u"Room 1") {
        MeetingInfo m;
        // Equal to the MeetingID set by Details; this match is what lets the builders find the
        // day's entry for the meeting.
        m.EventID = u"ev-1";
        m.EventTitle = u"Review";
        m.EventType = eventType;
        m.StartTime = Time(2026, 12, 28, 10, 0);
        m.EndTime = Time(2026, 12, 28, 10, 45);
        m.Duration = 45;
        m.Location = location;
        m.IsVDK = vdk;
        // Held with a plain ampersand, in contrast to JoinURL, so the builder has to escape this
        // one: y=2 is preceded by &amp; in the payload.
        m.VDKJoinUrl = u"https://vdk.example/j?x=1&y=2";
        CMeetingMgr::GetInstance()->m_MeetingList.insert(m);
    }

    win32::ManualClock clock{2026, 12, 28, 9, 0};
    host::Runtime runtime;
};

// 2026-12-28 10:00 as an OLE date.
const char kStart[] = "46384.416667";

// Compares the whole text, so a changed order, a missing element or a different number format
// fails. The Location tag stays empty although the listed meeting has Room 1. GMTStart counts days
// with six decimals: 10:00 is 10/24 of a day, hence .416667.
TEST_F(PayloadTest, ReminderForAListedMeetingCarriesEveryElementInOrder) {
    Details();
    ListMeeting(1, true);
    // Starts filled to show that the builder replaces the text instead of appending to it.
    std::u16string payload = u"previous content";
    CMeetingInviteReminder::BuildRemindInfo(payload);
    EXPECT_EQ(Utf8(payload),
              std::string("<?xml version=\"1.0\"?>\n<remindInfo><Location/><Duration>45</Duration><GMTStart>") +
                  kStart +
                  "</GMTStart><ServiceType>MC</ServiceType><MeetingTopic>Review</MeetingTopic>"
                  "<StartTime>2026/12/28 10:00</StartTime><MeetingID>ev-1</MeetingID><MeetingNum>555123</MeetingNum>"
                  "<FTC>Call 1</FTC><TeleSupport>CALLIN</TeleSupport><TeleLocation>US</TeleLocation>"
                  "<TeleNum>+1 555</TeleNum><TeleNFreeum>+1 800</TeleNFreeum><IsTollFree>1</IsTollFree>"
                  "<JoinURL>https://site.example/j?a=1&amp;b=2</JoinURL>"
                  "<VDKJoinURL>https://vdk.example/j?x=1&amp;y=2</VDKJoinURL>"
                  "<SiteURL>https://site.example/s</SiteURL></remindInfo>\n");
}

// Unlike the reminder, the invitation fills in Location, names the key MeetingKey, and has no
// meeting id, telephone elements or VDKJoinURL, even though the listed meeting has the flag for
// the latter set.
TEST_F(PayloadTest, InvitationForAListedMeetingCarriesItsLocation) {
    Details();
    ListMeeting(1, true);
    std::u16string payload;
    CMeetingInviteReminder::BuildInviteInfo(payload);
    EXPECT_EQ(Utf8(payload),
              std::string("<?xml version=\"1.0\"?>\n<inviteInfo><Location>Room 1</Location><Duration>45</Duration>"
                          "<GMTStart>") +
                  kStart +
                  "</GMTStart><ServiceType>MC</ServiceType><MeetingTopic>Review</MeetingTopic>"
                  "<StartTime>2026/12/28 10:00</StartTime><MeetingKey>555123</MeetingKey>"
                  "<JoinURL>https://site.example/j?a=1&amp;b=2</JoinURL>"
                  "<SiteURL>https://site.example/s</SiteURL></inviteInfo>\n");
}

// Location, Duration and GMTStart come from the day's entry and vanish without one, while elements
// taken from the details stay as empty tags. IsTollFree is a flag and reads 0 instead of being
// empty.
TEST_F(PayloadTest, MeetingOutsideTheDayListLeavesOutItsDayElementsAndEmptyFieldsStayAsEmptyTags) {
    MeravoMeetingInfo& mi = CMeetingMgr::GetInstance()->m_MeetingInfo;
    mi.MeetingID = u"ev-9";
    mi.MeetingKey = u"777";
    // Type 0 and the vdk flag make a wrong match visible: if the builder took this entry for ev-9,
    // MeetingNum would be ev-9 instead of 777 and a VDKJoinURL would appear.
    ListMeeting(0, true);  // another meeting: ev-1
    std::u16string invite;
    CMeetingInviteReminder::BuildInviteInfo(invite);
    EXPECT_EQ(Utf8(invite),
              "<?xml version=\"1.0\"?>\n<inviteInfo><ServiceType/><MeetingTopic/><StartTime/>"
              "<MeetingKey>777</MeetingKey><JoinURL/><SiteURL/></inviteInfo>\n");
    std::u16string remind;
    CMeetingInviteReminder::BuildRemindInfo(remind);
    EXPECT_EQ(Utf8(remind),
              "<?xml version=\"1.0\"?>\n<remindInfo><ServiceType/><MeetingTopic/><StartTime/>"
              "<MeetingID>ev-9</MeetingID><MeetingNum>777</MeetingNum><FTC/><TeleSupport/><TeleLocation/>"
              "<TeleNum/><TeleNFreeum/><IsTollFree>0</IsTollFree><JoinURL/><SiteURL/></remindInfo>\n");
}

// Type 0 gives the meeting id, the other types the meeting key. In the last case nothing is
// listed, so there is no type to go by and the key is used.
TEST_F(PayloadTest, MeetingNumIsTheMeetingIdOnlyForACalendarOnlyMeeting) {
    struct Case {
        bool listed;
        int eventType;
        const char* meetingNum;
    } cases[] = {{true, 0, "ev-1"}, {true, 1, "555123"}, {true, 2, "555123"}, {true, 3, "555123"},
                 {false, 0, "555123"}};
    for (const Case& c : cases) {
        // Emptied for each case so that an entry with the type of the case before cannot be found.
        CMeetingMgr::GetInstance()->m_MeetingList.clear();
        Details();
        if (c.listed)
            ListMeeting(c.eventType);
        std::u16string payload;
        CMeetingInviteReminder::BuildRemindInfo(payload);
        EXPECT_EQ(ElementText(payload, "MeetingNum"), c.meetingNum) << c.listed << " " << c.eventType;
        // ListMeeting leaves the vdk flag off here, and then the element is left out altogether,
        // not written empty.
        EXPECT_EQ(ElementText(payload, "VDKJoinURL"), "<none>");
    }
}

TEST_F(PayloadTest, TextsReachTheReceiverAsTheyWereEscapedOnce) {
    MeravoMeetingInfo& mi = Details();
    mi.Topic = u"R&D <plan> \"q\" 'a' & more \u00e9";
    // Markup with a bare ampersand inside an attribute. It has to travel as the text of FTC;
    // written unescaped it would become child elements or make the payload unparsable.
    mi.TeleDesc = u"<p><a href=\"https://c.example/?a=1&b=2\">Call</a></p>";
    ListMeeting(1, false, u"Lab & Co");
    std::u16string invite;
    CMeetingInviteReminder::BuildInviteInfo(invite);
    // Without an encoding declaration libxml2 writes characters outside ASCII as references.
    EXPECT_NE(Utf8(invite).find("<MeetingTopic>R&amp;D &lt;plan&gt; \"q\" 'a' &amp; more &#xE9;</MeetingTopic>"),
              std::string::npos);
    // The reference &#xE9; is parsed back to the two UTF-8 bytes C3 A9, so the numeric form in the
    // payload loses nothing.
    EXPECT_EQ(ElementText(invite, "MeetingTopic"), "R&D <plan> \"q\" 'a' & more \xC3\xA9");
    EXPECT_EQ(ElementText(invite, "Location"), "Lab & Co");
    EXPECT_EQ(ElementText(invite, "JoinURL"), "https://site.example/j?a=1&b=2");

    std::u16string remind;
    CMeetingInviteReminder::BuildRemindInfo(remind);
    EXPECT_EQ(ElementText(remind, "FTC"), "<p><a href=\"https://c.example/?a=1&b=2\">Call</a></p>");
}

// Runs the real detail reader instead of setting fields by hand, so reader and builder are checked
// as a pair: however the reader stores a field, one &amp; in the service's answer must be one &
// for the receiver.
TEST_F(PayloadTest, DetailsReadFromTheMeetingServiceKeepTheirAmpersandsSingle) {
    CMeetingMgr* mgr = CMeetingMgr::GetInstance();
    mgr->ParseMeetingInfo(
        u"<MeravoMeetingInfo><SiteURL>https://sites.example/a&amp;b</SiteURL><MeetingKey>555</MeetingKey>"
        u"<Topic>Q&amp;A</Topic><JoinURL>https://srv.example/j?a=1&amp;b=2</JoinURL>"
        u"<ServiceType>MC</ServiceType></MeravoMeetingInfo>");
    std::u16string payload;
    CMeetingInviteReminder::BuildInviteInfo(payload);
    EXPECT_EQ(ElementText(payload, "MeetingTopic"), "Q&A");
    EXPECT_EQ(ElementText(payload, "JoinURL"), "https://srv.example/j?a=1&b=2");
    EXPECT_EQ(ElementText(payload, "SiteURL"), "https://sites.example/a&b");
}

TEST_F(PayloadTest, ASiteUrlBuiltFromServerAndSiteNamesIsEscapedOnce) {
    CMeetingMgr* mgr = CMeetingMgr::GetInstance();
    mgr->ParseMeetingInfo(
        u"<MeravoMeetingInfo><ServerName>srv.example</ServerName><Site>R&amp;D</Site><MeetingKey>555</MeetingKey>"
        u"</MeravoMeetingInfo>");
    // The address is put together from the two names and holds a plain ampersand at this point, so
    // the builders still have to escape it once.
    ASSERT_EQ(Utf8(mgr->GetMeetingInfo().SiteURL), "https://srv.example/R&D/");
    std::u16string payload;
    CMeetingInviteReminder::BuildRemindInfo(payload);
    EXPECT_EQ(ElementText(payload, "SiteURL"), "https://srv.example/R&D/");
    CMeetingInviteReminder::BuildInviteInfo(payload);
    EXPECT_EQ(ElementText(payload, "SiteURL"), "https://srv.example/R&D/");
}

TEST_F(PayloadTest, GmtStartFollowsTheZoneAndItsDaylightTime) {
    win32::SetTimeZone("Europe/Berlin");
    double summer = 0.0, winter = 0.0, expectSummer = 0.0, expectWinter = 0.0;
    // The GMT equivalents of 09:00 in Berlin: two hours earlier in July with daylight time, one
    // hour earlier in January.
    SYSTEMTIME s = Time(2026, 7, 15, 7, 0), w = Time(2026, 1, 15, 8, 0);
    SystemTimeToVariantTime(&s, &expectSummer);
    SystemTimeToVariantTime(&w, &expectWinter);
    summer = SystemTimeToGmtVariantTime(Time(2026, 7, 15, 9, 0));
    winter = SystemTimeToGmtVariantTime(Time(2026, 1, 15, 9, 0));
    // Dates are doubles counting days, so the tolerance of 1e-9 is below a tenth of a millisecond.
    EXPECT_NEAR(summer, expectSummer, 1e-9);
    EXPECT_NEAR(winter, expectWinter, 1e-9);

    // The zone changes while the plug-in runs: the next payload uses the new one.
    Details();
    ListMeeting(1);  // 2026-12-28 10:00 local
    std::u16string payload;
    CMeetingInviteReminder::BuildRemindInfo(payload);
    EXPECT_EQ(ElementText(payload, "GMTStart"), "46384.375000");  // 09:00 GMT
    // The list entry is untouched and still says 10:00 local. Five hours behind GMT that is 15:00,
    // or 15/24 = .625, so the zone must be read for each payload and not kept from the first.
    win32::SetTimeZone("America/New_York");
    CMeetingInviteReminder::BuildRemindInfo(payload);
    EXPECT_EQ(ElementText(payload, "GMTStart"), "46384.625000");  // 15:00 GMT
}

// Builds a recurring transition rule. The year stays 0, which marks the date as a rule and not a
// fixed day; day is then the occurrence of the weekday in the month, with 5 for the last one, and
// weekday 0 is Sunday.
SYSTEMTIME Rule(int month, int weekday, int day, int hour) {
    SYSTEMTIME r{};
    r.wMonth = static_cast<WORD>(month);
    r.wDayOfWeek = static_cast<WORD>(weekday);
    r.wDay = static_cast<WORD>(day);
    r.wHour = static_cast<WORD>(hour);
    return r;
}

// Plain conversion with no zone applied, so the value stays in the local time the daylight test
// works on.
double Ole(const SYSTEMTIME& t) {
    double d = 0.0;
    SystemTimeToVariantTime(&t, &d);
    return d;
}

// Neither transition instant counts as daylight time. For the northern zone 02:00:00 on 29 March
// is still standard and 02:00:01 is daylight; in October 02:59:59 is daylight and 03:00:00 is not.
TEST(GmtTime, DaylightTestFollowsTheZoneRulesWithStrictTransitions) {
    TIME_ZONE_INFORMATION north{};  // last Sunday of March 02:00 to last Sunday of October 03:00
    // Bias is the number of minutes to add to local time to get UTC, so -60 is one hour ahead, and
    // with the daylight bias added it is two.
    north.Bias = -60;
    north.DaylightBias = -60;
    north.DaylightDate = Rule(3, 0, 5, 2);
    // The 5 must be read as the last Sunday, not the fifth: October 2026 has only four Sundays and
    // the change falls on the 25th. The same holds for March 2027 and its 28th.
    north.StandardDate = Rule(10, 0, 5, 3);
    TIME_ZONE_INFORMATION south{};  // first Sunday of April 03:00 to first Sunday of October 02:00
    south.Bias = -600;
    south.DaylightBias = -60;
    // Standard time starts before daylight time within the year, so the daylight period runs
    // across New Year: December is inside it and June is not.
    south.StandardDate = Rule(4, 0, 1, 3);
    south.DaylightDate = Rule(10, 0, 1, 2);
    TIME_ZONE_INFORMATION absolute = north;
    // A date with a year is a single day and not a yearly rule, so 15 May counts in 2026 but not
    // in 2027.
    absolute.DaylightDate = Time(2026, 5, 1, 0, 0);
    absolute.StandardDate = Time(2026, 6, 1, 0, 0);
    // Without transition dates there is no daylight time at any date; a null zone gives the same
    // answer.
    TIME_ZONE_INFORMATION none{};
    none.Bias = 300;

    struct Case {
        const TIME_ZONE_INFORMATION* zone;
        SYSTEMTIME at;
        bool daylight;
    } cases[] = {
        {&north, Time(2026, 7, 15, 9, 0), true},
        {&north, Time(2026, 1, 15, 9, 0), false},
        {&north, Time(2026, 3, 29, 2, 0), false},  // 2026-03-29 is the last Sunday of March
        {&north, Time(2026, 3, 29, 2, 0, 1), true},
        {&north, Time(2026, 3, 22, 12, 0), false},
        {&north, Time(2026, 10, 25, 3, 0), false},  // 2026-10-25 is the last Sunday of October
        {&north, Time(2026, 10, 25, 2, 59, 59), true},
        {&north, Time(2027, 3, 28, 12, 0), true},  // the rules apply to the date's own year
        {&south, Time(2026, 12, 15, 9, 0), true},
        {&south, Time(2026, 6, 15, 9, 0), false},
        {&south, Time(2026, 4, 5, 3, 0), false},  // 2026-04-05 is the first Sunday of April
        {&south, Time(2026, 4, 5, 2, 0), true},
        {&south, Time(2026, 10, 4, 2, 0), false},
        {&absolute, Time(2026, 5, 15, 0, 0), true},
        {&absolute, Time(2026, 7, 15, 0, 0), false},
        {&absolute, Time(2027, 5, 15, 0, 0), false},
        {&none, Time(2026, 7, 15, 9, 0), false},
        {nullptr, Time(2026, 7, 15, 9, 0), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsDaylightTimeAt(Ole(c.at), c.zone), c.daylight)
            << c.at.wYear << "-" << c.at.wMonth << "-" << c.at.wDay << " " << c.at.wHour << ":" << c.at.wMinute
            << ":" << c.at.wSecond;
    }
}

// Break characters are taken in pairs where possible: \r\n gives one <br/>, and so does \n\n, a
// lone \n also gives one, and \r\n\r\n gives two. The > sign stays as it is, while & and < are
// escaped, so the only tags in the result are the inserted breaks.
TEST(MessageText, LineBreaksAndEntitiesAreEscapedForTheHtmlBody) {
    struct Case {
        std::u16string text;
        std::u16string escaped;
    } cases[] = {
        {u"a & b <c> \"d\" 'e'", u"a &amp; b &lt;c> &quot;d&quot; &apos;e&apos;"},
        {u"one\r\ntwo", u"one<br/>two"},
        {u"one\n\ntwo", u"one<br/>two"},
        {u"one\ntwo\r\n\r\nthree", u"one<br/>two<br/><br/>three"},
        {u"", u""},
    };
    for (Case& c : cases) {
        // The function edits its argument in place, so it works on a copy and the table keeps its
        // input.
        std::u16string text = c.text;
        CMeetingInviteReminder::EscapeMessageText(text);
        EXPECT_EQ(Utf8(text), Utf8(c.escaped));
    }
}

TEST(MessageText, LinksBecomeAnchorsUpToTheLineBreak) {
    struct Case {
        std::u16string escaped;
        std::u16string html;
    } cases[] = {
        {u"no link here<br/>at all", u"no link here<br/>at all"},
        {u"Join http://a.example/x<br/>Thanks",
         u"<html><body>Join <a href=\"http://a.example/x\">http://a.example/x</a><br/>Thanks</body></html>"},
        {u"https://a.example/x<br/>", u"<html><body><a href=\"https://a.example/x\">https://a.example/x</a></body></html>"},
        {u"see https://a.example/x now please",
         u"<html><body>see <a href=\"https://a.example/x now please\">https://a.example/x now please</a></body></html>"},
        {u"https://b.example then http://a.example",
         u"<html><body><a href=\"https://b.example then http://a.example\">https://b.example then http://a.example</a>"
         u"</body></html>"},
        {u"A http://a.example<br/>B https://b.example<br/><br/>C",
         u"<html><body>A <a href=\"http://a.example\">http://a.example</a><br/>B "
         u"<a href=\"https://b.example\">https://b.example</a><br/><br/>C</body></html>"},
    };
    for (Case& c : cases) {
        std::u16string text = c.escaped;
        CMeetingInviteReminder::TextToHtml(text);
        EXPECT_EQ(Utf8(text), Utf8(c.html));
    }
}

TEST(XmlWriter, DumpsDeclarationAndRootWithTheReportedSize) {
    CXmlWriter writer("inviteInfo");
    // AddXmlChild expects text that is already escaped: the &amp; comes out unchanged. Callers
    // with raw text have to escape it first.
    AddXmlChild("A", "x &amp; y", writer.GetRoot());
    std::string out = "keep";
    // The old content "keep" is replaced, and the returned size counts the bytes of the whole text
    // including its final line break.
    const int size = writer.DumpToString(out);
    EXPECT_EQ(out, "<?xml version=\"1.0\"?>\n<inviteInfo><A>x &amp; y</A></inviteInfo>\n");
    EXPECT_EQ(size, static_cast<int>(out.size()));
}

TEST_F(PayloadTest, SendCarriesRecipientTypePayloadHtmlAndPlainTextInOrder) {
    fw::World world;
    // The singleton is given the factory of a world that lives only in this test, which is why the
    // test unregisters at its end, before that world is destroyed.
    CInstantMessageMgr::GetInstance()->SetServiceFactory(&world.serviceFactory());
    Details();
    ListMeeting(1);

    const std::u16string plain = u"Hi Ann\r\nJoin https://site.example/j";
    std::u16string html = plain;
    // Escaping has to come first. TextToHtml looks for the <br/> made here to end a link, and in
    // the reverse order the anchor tags themselves would be escaped.
    CMeetingInviteReminder::EscapeMessageText(html);
    CMeetingInviteReminder::TextToHtml(html);
    std::u16string payload;
    CMeetingInviteReminder::BuildRemindInfo(payload);
    ASSERT_TRUE(CInstantMessageMgr::GetInstance()->SendImCmd(u"ann@corp", IM_CMD_ATTENDEE_REMINDER, payload, html,
                                                             plain));

    auto sent = world.instantMessages().sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].address, "ann@corp");
    // Pins the number that goes out for IM_CMD_ATTENDEE_REMINDER, since the receiver sees only the
    // number.
    EXPECT_EQ(sent[0].type, 142);
    EXPECT_EQ(sent[0].payload, Utf8(payload));
    // A search backwards from position 0 can match only at the start, so this checks the prefix: 0
    // if the payload begins with it, npos otherwise.
    EXPECT_EQ(sent[0].payload.rfind("<?xml version=\"1.0\"?>\n<remindInfo>", 0), 0u);
    EXPECT_EQ(sent[0].htmlBody,
              "<html><body>Hi Ann<br/>Join <a href=\"https://site.example/j\">https://site.example/j</a>"
              "</body></html>");
    // The plain text keeps its \r\n and bare link; only the HTML copy was converted.
    EXPECT_EQ(sent[0].plainText, "Hi Ann\r\nJoin https://site.example/j");
    CInstantMessageMgr::GetInstance()->UnregisterImCmdCallback();
}

}  // namespace
