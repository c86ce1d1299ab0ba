// Reading the personal-room "<tqr_info>" blocks the meeting service sends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MeetingInfo.h"
#include "MeetingServiceCallback.h"

namespace {

// Plain copy of one TQRMeetingInfo, so that a whole result can be compared as one vector.
struct Room {
    bool isHost;
    std::string key;
    std::string sip;
    std::string hostKey;
};

// The text is copied into the returned string while the buffer is still alive, so the result does
// not depend on it.
std::string Plain(const rqf::SecureString& secure) {
    rqf::PlainTextBuffer buffer;
    secure.GetPlainText(buffer);
    return buffer.CStr();
}

// Room has no place for MeetingID, so its emptiness is checked here for each block, in whichever
// test does the reading.
std::vector<Room> Read(const std::string& text) {
    std::vector<Room> rooms;
    for (const TQRMeetingInfo& info : CMeetingServiceCallback::ReadTQRMeetingInfo(text)) {
        EXPECT_TRUE(info.MeetingID.empty());
        rooms.push_back({info.isHost, info.MeetingKey, info.SipUrl, Plain(info.HostKey)});
    }
    return rooms;
}

std::string Block(const std::string& fields) { return "<tqr_info>" + fields + "</tqr_info>"; }

// EXPECT_EQ on vectors of Room needs this. It has to stay in Room's namespace to be found by
// argument-dependent lookup.
bool operator==(const Room& a, const Room& b) {
    return a.isHost == b.isHost && a.key == b.key && a.sip == b.sip && a.hostKey == b.hostKey;
}

void PrintTo(const Room& r, std::ostream* os) {
    *os << "{" << r.isHost << ", " << r.key << ", " << r.sip << ", " << r.hostKey << "}";
}

}  // namespace

TEST(TqrInfo, WellFormedBlockFillsEveryField) {
    EXPECT_EQ(Read(Block("<HostKey>4411</HostKey><SipUrl>sip:room@corp.example</SipUrl>"
                         "<MeetingKey>123</MeetingKey><isHost>true</isHost><Other>x</Other>")),
              (std::vector<Room>{{true, "123", "sip:room@corp.example", "4411"}}));
}

// Text around the blocks is passed over. The third block lacks its closing tag, so it yields no
// room at all rather than one with key 3.
TEST(TqrInfo, SeveralBlocksInTextOrderAndAnUnterminatedOneIsDropped) {
    std::string text = "lead-in" + Block("<MeetingKey>1</MeetingKey>") + " between " +
                       Block("<MeetingKey>2</MeetingKey><isHost>true</isHost>") + "<tqr_info><MeetingKey>3</MeetingKey>";
    EXPECT_EQ(Read(text), (std::vector<Room>{{false, "1", "", ""}, {true, "2", "", ""}}));
}

TEST(TqrInfo, FieldValuesAreTakenAsTheyStand) {
    struct Case {
        const char* name;
        std::string fields;
        Room expected;
    };
    // Only the exact text "true" sets isHost. Values are neither trimmed nor decoded, and a
    // missing field reads the same as an empty one.
    const std::vector<Case> cases = {
        {"isHost in capitals", "<isHost>TRUE</isHost>", {false, "", "", ""}},
        {"isHost with blanks", "<isHost> true </isHost>", {false, "", "", ""}},
        {"no SipUrl", "<MeetingKey>7</MeetingKey>", {false, "7", "", ""}},
        {"empty HostKey", "<MeetingKey>7</MeetingKey><HostKey></HostKey>", {false, "7", "", ""}},
        {"entity left alone", "<SipUrl>sip:a&amp;b</SipUrl>", {false, "", "sip:a&amp;b", ""}},
        {"blanks kept", "<MeetingKey> 7 </MeetingKey>", {false, " 7 ", "", ""}},
        {"closing tag before opening", "</MeetingKey>x<MeetingKey>7", {false, "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(Block(c.fields)), std::vector<Room>{c.expected});
    }
}

// The last text holds both tags, but in the wrong order, which counts as no block.
TEST(TqrInfo, TextWithoutACompleteBlockHandsNothingOver) {
    for (const std::string& text : {std::string(), std::string("no blocks"), std::string("<tqr_info>open only"),
                                   std::string("</tqr_info><tqr_info>")}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(Read(text).empty());
    }
}

TEST(TqrInfo, TagValueNeedsBothTagsInOrder) {
    EXPECT_EQ(CMeetingServiceCallback::GetTagValue("<a>1</a><a>2</a>", "a"), "1");
    EXPECT_EQ(CMeetingServiceCallback::GetTagValue("<a>1", "a"), "");
    // The first closing tag stands before the opening one, so the result is empty although a
    // complete pair follows.
    EXPECT_EQ(CMeetingServiceCallback::GetTagValue("</a><a>1</a>", "a"), "");
    EXPECT_EQ(CMeetingServiceCallback::GetTagValue("<a></a>", "a"), "");
    // The name is matched with its brackets: "<ab>" is not an opening tag for "a".
    EXPECT_EQ(CMeetingServiceCallback::GetTagValue("<ab>1</ab>", "a"), "");
}
