// The meeting session service over the meeting world: requests are answered at once, and lists, details and
// personal-room data follow later through the meeting callbacks, as the real service does.
#include <algorithm>
#include <sstream>

#include "fw/Events.h"
#include "fw/MeetingWorldSession.h"
#include "win32/clock.h"

namespace fw {

// Repeats the declaration of the function defined in the meeting world source; both signatures
// have to stay the same or linking fails.
std::string RoomHostKey(const Meeting& m);

namespace {

// Uses the local clock, in line with the local-time seconds that meetings are stored in.
void Today(int& year, int& month, int& day) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    year = now.wYear;
    month = now.wMonth;
    day = now.wDay;
}

}  // namespace

void MeetingWorld::setListedDay(int year, int month, int day) {
    // The three parts change under one lock, so a reader never gets a date mixed from two calls.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_listedYear = year;
    m_listedMonth = month;
    m_listedDay = day;
}

void MeetingWorld::listedDay(int& year, int& month, int& day) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    year = m_listedYear;
    month = m_listedMonth;
    day = m_listedDay;
}

std::string MeetingWorld::personalRoomInfo(const std::string& meetingKeys) const {
    std::vector<std::string> keys;
    std::stringstream in(meetingKeys);
    // Splits at semicolons and skips blank parts, so "a;;b" gives the keys a and b. This needs no
    // lock, as it touches only the argument.
    for (std::string key; std::getline(in, key, ';');) {
        if (!key.empty())
            keys.push_back(key);
    }
    std::string out;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const std::string& key : keys) {
        for (const Meeting& m : m_meetings) {
            // Only meetings whose list entry leaves out the room data are answered here, and only
            // if they have a SIP address. Others are passed over, and the search goes on for the
            // same key.
            if (!m.roomDataOnRequest || m.meetingKey != key || m.sipUrl.empty())
                continue;
            // Entries follow the order of the requested keys, at most one per key, since the
            // search stops at the first match. A key named twice gives two entries, and no match
            // at all gives an empty string.
            out += "<tqr_info><isHost>";
            out += m.isHost ? "true" : "false";
            out += "</isHost><MeetingKey>" + m.meetingKey + "</MeetingKey><SipUrl>" + m.sipUrl +
                   "</SipUrl><HostKey>" + RoomHostKey(m) + "</HostKey></tqr_info>";
            break;
        }
    }
    return out;
}

// ---- the session service -----------------------------------------------------------------------------------------

std::shared_ptr<MeetingSessionStandIn> makeMeetingSession(World& world) {
    return std::make_shared<MeetingWorldSession>(world);
}

// Builds the document now, so callbacks get the list as it was at request time even if meetings
// change before delivery. The lambda holds shared pointers by value, which keeps request and list
// alive after this method returns.
void MeetingWorldSession::deliverList(int year, int month, int day, bool selectedDay) {
    auto request = std::make_shared<MeetingDayRequest>(year, month, day);
    auto list = std::make_shared<RQFSolvane::MeetingList>();
    list->push_back(std::make_shared<MeetingObject>(std::string(),
                                                     world().meetings().listDocument(year, month, day, selectedDay),
                                                     std::string()));
    meetingCallbacks().deliver(
        [request, list](RQFSolvane::MeetingCallback& callback) { callback.onMeetingList(request, list, 0); });
}

int MeetingWorldSession::listMeetings(int year, int month, int day) {
    record("listMeetings", {std::to_string(year), std::to_string(month), std::to_string(day)});
    const int answer = static_cast<int>(answerInt("listMeetings", 0));
    // A nonzero answer set by a test acts as a refusal: the listed day stays as it was and no
    // callback follows.
    if (answer != 0)
        return answer;
    // Remembered so that refreshMeetings can repeat this day and refreshTodayMeetings can tell
    // whether today is the one on display.
    world().meetings().setListedDay(year, month, day);
    deliverList(year, month, day, true);
    return 0;
}

int MeetingWorldSession::refreshMeetings() {
    record("refreshMeetings");
    const int answer = static_cast<int>(answerInt("refreshMeetings", 0));
    if (answer != 0)
        return answer;
    int year, month, day;
    world().meetings().listedDay(year, month, day);
    // Month 0 can't be a real month and stands for no day listed yet. Today is used then, but not
    // stored as the listed day.
    if (month == 0)
        Today(year, month, day);
    deliverList(year, month, day, true);
    return 0;
}

// The force flag is only logged and doesn't alter the delivery.
void MeetingWorldSession::refreshTodayMeetings(bool force) {
    record("refreshTodayMeetings", {force ? "true" : "false"});
    int year, month, day;
    Today(year, month, day);
    int listedYear, listedMonth, listedDay;
    world().meetings().listedDay(listedYear, listedMonth, listedDay);
    // Today's list goes out whatever day is listed, but is marked as selected only if the two
    // dates are equal. With 5 May listed and today 6 May, the flag is false.
    deliverList(year, month, day, year == listedYear && month == listedMonth && day == listedDay);
}

int MeetingWorldSession::requestMeetingInfo(std::string eventId) {
    record("requestMeetingInfo", {eventId});
    Meeting meeting;
    // An unknown id fails with the standard E_FAIL code, negative as an int, before any answer set
    // by a test is consulted.
    if (!world().meetings().find(eventId, meeting))
        return static_cast<int>(0x80004005);
    const int answer = static_cast<int>(answerInt("requestMeetingInfo", 0));
    if (answer != 0)
        return answer;
    // Both documents come from the one copy taken by find, so they agree with each other even if
    // the world changes meanwhile.
    auto object = std::make_shared<MeetingObject>(meeting.id, world().meetings().oneMeetingList(meeting),
                                                   world().meetings().detailDocument(meeting));
    meetingCallbacks().deliver(
        [object](RQFSolvane::MeetingCallback& callback) { callback.onMeetingDetailForRemind(object); });
    return 0;
}

void MeetingWorldSession::requestTQRMeetingInfo(std::string meetingKeys) {
    record("requestTQRMeetingInfo", {meetingKeys});
    std::string info = world().meetings().personalRoomInfo(meetingKeys);
    // If no key matched, no callback is sent, so a caller can't count on a reply to each request.
    if (info.empty())
        return;
    meetingCallbacks().deliver([info](RQFSolvane::MeetingCallback& callback) { callback.onTQRMeetingInfo(info); });
}

}  // namespace fw
