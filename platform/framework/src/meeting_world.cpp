/*
 * Keeps a list of meetings in memory and renders it as the XML documents that a meeting session
 * hands to its callbacks. Meetings are stored and looked up under one mutex, and readers get
 * copies, so rendering works on data that no longer needs the lock. A day's list goes from the day
 * filter through sorting to one element per meeting, while a detail document is built from a
 * single meeting. Times are plain seconds since 1970 in local clock time, and the day arithmetic
 * here relies on that.
 */
#include "fw/MeetingWorld.h"

#include <algorithm>

#include "win32/utf.h"

namespace fw {

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the previous year and the
    // leap day falls at the end.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted by 399 first to round down to
    // the right 400-year era.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day within the March-based year: March becomes month 0 and February month 11, and (153 *
    // month + 2) / 5 gives the days before that month. For 1 January, month 10 gives 1532 / 5 =
    // 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days, and 719468 moves day zero to 1970-01-01. That date gives era 4 and
    // day 135080 within it: 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Rounds down for times before 1970 too: -1 gives day -1, where plain division would give 0 and
// merge two days.
int64_t DayOf(int64_t seconds) { return seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400; }

// Quotes are left alone, so the result suits element text but not attribute values.
void AppendEscaped(std::string& out, const std::string& text) {
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
}

std::string Base64(const std::string& bytes) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two
    // bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // The uint8_t casts keep bytes above 127 from being sign-extended and spilling over their
        // neighbours' bits.
        uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    // After the loop zero, one or two bytes remain. One byte becomes two characters and "==", two
    // become three and "=": "a" gives "YQ==", "ab" gives "YWI=". With none left, nothing is added.
    if (i + 1 == bytes.size()) {
        uint32_t v = uint8_t(bytes[i]) << 16;
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8);
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

}  // namespace

// A personal room's host key travels Base64-encoded.
std::string RoomHostKey(const Meeting& m) {
    // Ordinary meetings, and rooms flagged hostKeyAsIs, give the key unchanged. The function sits
    // outside the unnamed namespaces because the session source declares and calls it as well.
    return m.personalRoom && !m.hostKeyAsIs ? Base64(m.hostKey) : m.hostKey;
}

namespace {

// Only the text is escaped; the name is written as it is and must already be a valid tag.
void Element(std::string& out, const char* name, const std::string& text) {
    out += '<';
    out += name;
    out += '>';
    AppendEscaped(out, text);
    out += "</";
    out += name;
    out += '>';
}

void Element(std::string& out, const char* name, int64_t value) { Element(out, name, std::to_string(value)); }

void MeetingElement(std::string& out, const Meeting& m) {
    out += "<Meeting>";
    Element(out, "EventID", m.id);
    Element(out, "EventTitle", win32::Utf16ToUtf8(m.title));
    Element(out, "HostEmail", m.host);
    Element(out, "IsHost", m.isHost ? 1 : 0);
    Element(out, "IsRecurrence", m.isRecurrence ? 1 : 0);
    Element(out, "EventType", m.type);
    Element(out, "StartTime", m.start);
    Element(out, "EndTime", m.end);
    // Whole minutes, with the remainder dropped: 5400 seconds gives 90, 5459 also gives 90.
    Element(out, "Duration", (m.end - m.start) / 60);
    out += "<Attendees>";
    for (const MeetingAttendee& a : m.attendees) {
        out += "<Attendee>";
        Element(out, "Email", a.email);
        // A negative response means none is known, and the element is left out rather than written
        // with that value.
        if (a.response >= 0)
            Element(out, "ResponseStatus", a.response);
        out += "</Attendee>";
    }
    out += "</Attendees>";
    // A negative attendeeNumber falls back to the size of the attendee list; zero or more
    // overrides it, even if it disagrees with the list.
    Element(out, "AttendeeNumber", m.attendeeNumber >= 0 ? m.attendeeNumber : static_cast<int>(m.attendees.size()));
    Element(out, "MeetingKey", m.meetingKey);
    Element(out, "MeetingKeyEx", m.meetingKeyEx);
    Element(out, "MeetPwd", m.password);
    Element(out, "SessionType", m.sessionType);
    Element(out, "InProgress", m.inProgress ? 1 : 0);
    Element(out, "Location", win32::Utf16ToUtf8(m.location));
    Element(out, "ResponseStatus", m.response);
    Element(out, "IsVDK", m.personalRoom ? 1 : 0);
    Element(out, "VDKJoinUrl", Base64(m.personalRoomJoinUrl));
    // Rooms flagged roomDataOnRequest omit these two elements here; personalRoomInfo supplies them
    // when asked by meeting key.
    if (!m.roomDataOnRequest) {
        Element(out, "SipUrl", m.sipUrl);
        Element(out, "HostKey", RoomHostKey(m));
    }
    out += "</Meeting>";
}

}  // namespace

std::string xmlEscaped(const std::string& text) {
    std::string out;
    AppendEscaped(out, text);
    return out;
}

// No time zone is applied, so dividing the result by 86400 gives the local calendar day.
// 1970-01-02 01:00:00 becomes 86400 + 3600 = 90000.
int64_t localSeconds(int year, int month, int day, int hour, int minute, int second) {
    return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600 +
           minute * 60 + second;
}

// Ids aren't checked for duplicates; update, remove and find act on the first match in insertion
// order.
void MeetingWorld::add(Meeting meeting) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_meetings.push_back(std::move(meeting));
}

void MeetingWorld::clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_meetings.clear();
}

bool MeetingWorld::update(const std::string& id, const Meeting& meeting) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Meeting& m : m_meetings) {
        if (m.id == id) {
            // Replaces the whole record, id included, so passing a meeting with another id renames
            // the entry. Its position in the list stays.
            m = meeting;
            return true;
        }
    }
    return false;
}

bool MeetingWorld::remove(const std::string& id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = std::find_if(m_meetings.begin(), m_meetings.end(), [&](const Meeting& m) { return m.id == id; });
    if (it == m_meetings.end())
        return false;
    m_meetings.erase(it);
    return true;
}

std::vector<Meeting> MeetingWorld::all() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_meetings;
}

// On a miss, out keeps whatever the caller had in it.
bool MeetingWorld::find(const std::string& id, Meeting& out) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Meeting& m : m_meetings) {
        if (m.id == id) {
            out = m;
            return true;
        }
    }
    return false;
}

std::vector<Meeting> MeetingWorld::onDay(int year, int month, int day) const {
    const int64_t wanted = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    std::vector<Meeting> result;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const Meeting& m : m_meetings) {
            // Both ends count, so a meeting over midnight appears on each day it touches. One from
            // 23:00 to exactly 00:00 is listed on both days.
            if (DayOf(m.start) <= wanted && wanted <= DayOf(m.end))
                result.push_back(m);
        }
    }
    // The copies are sorted after the lock is released. Being stable, the sort keeps insertion
    // order for meetings with equal start times.
    std::stable_sort(result.begin(), result.end(), [](const Meeting& a, const Meeting& b) { return a.start < b.start; });
    return result;
}

std::string MeetingWorld::listDocument(int year, int month, int day, bool selectedDay) const {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MeetingList><Meetings>";
    Element(out, "IsSelectedDay", selectedDay ? 1 : 0);
    // onDay takes the mutex itself, so this method must not hold it. A day without meetings still
    // yields a complete document.
    for (const Meeting& m : onDay(year, month, day))
        MeetingElement(out, m);
    out += "</Meetings></MeetingList>\n";
    return out;
}

std::string MeetingWorld::oneMeetingList(const Meeting& meeting) const {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MeetingList><Meetings>";
    MeetingElement(out, meeting);
    out += "</Meetings></MeetingList>\n";
    return out;
}

std::string MeetingWorld::detailDocument(const Meeting& m) const {
    std::string fields;
    // These four elements are left out when empty, whereas the ones after them are written even
    // without text.
    if (!m.siteUrl.empty())
        Element(fields, "SiteURL", m.siteUrl);
    if (!m.server.empty())
        Element(fields, "ServerName", m.server);
    if (!m.site.empty())
        Element(fields, "Site", m.site);
    if (!m.meetingId.empty())
        Element(fields, "MeetingID", m.meetingId);
    Element(fields, "MeetingKey", m.meetingKey);
    Element(fields, "Topic", win32::Utf16ToUtf8(m.title));
    Element(fields, "JoinURL", m.joinUrl);
    Element(fields, "ServiceType", m.serviceType);
    Element(fields, "WindowTitle", m.windowTitle);
    // An empty kind means no call-in data, and the whole audio block is dropped.
    if (!m.callIn.kind.empty()) {
        const MeetingCallIn& c = m.callIn;
        fields += "<AudioContent>";
        Element(fields, "TeleSupport", c.kind);
        Element(fields, "TollFreeRestrLink", c.tollFreeRestrictionsLink);
        Element(fields, "GlobalCallinLink", c.globalCallInLink);
        Element(fields, "TeleLocation", c.location);
        Element(fields, "TollNum", c.tollNumber);
        Element(fields, "TollFreeNum", c.tollFreeNumber);
        Element(fields, "TollFree", c.tollFree ? 1 : 0);
        Element(fields, "TeleDesc", c.description);
        Element(fields, "NeedBuildNum", c.buildLinks ? 1 : 0);
        fields += "</AudioContent>";
    }
    fields += "<Attendees>";
    for (const MeetingAttendee& a : m.attendees)
        Element(fields, "Attendee", a.email);
    fields += "</Attendees>";

    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The same fields go under one of two root layouts, chosen per meeting.
    if (m.detailWrapped)
        out += "<Talvora_Meeting><MeetingInfo>" + fields + "</MeetingInfo></Talvora_Meeting>\n";
    else
        out += "<MeravoMeetingInfo>" + fields + "</MeravoMeetingInfo>\n";
    return out;
}

}  // namespace fw
