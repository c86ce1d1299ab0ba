// The stand-in framework's meetings: a calendar of meetings by day, answered to the plug-in as the meeting service's
// list and detail documents.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "RQFSolvane/SolvaneService.h"

namespace fw {

// Seconds since 1970-01-01 00:00 of the local wall clock, the way the meeting service counts meeting times.
RQF_API int64_t localSeconds(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// The text as an XML element's content (&, < and > escaped), as the service writes its documents.
RQF_API std::string xmlEscaped(const std::string& text);

struct MeetingAttendee {
    std::string email;
    int response = -1;  // -1: not reported, and not written
};

// What the service knows about a meeting's telephony.
struct MeetingCallIn {
    std::string kind;  // "CALLIN", "CALLBACK", "TELE4", "OTHER"; empty: no audio block
    std::string location;
    std::string tollNumber;
    std::string tollFreeNumber;
    bool tollFree = false;
    std::string tollFreeRestrictionsLink;
    std::string globalCallInLink;
    std::string description;
    bool buildLinks = false;
};

struct Meeting {
    std::string id;  // EventID
    std::u16string title;
    int64_t start = 0;  // localSeconds
    int64_t end = 0;
    std::string host;  // host's e-mail address
    std::vector<MeetingAttendee> attendees;
    int attendeeNumber = -1;  // -1: the size of the attendee list
    bool isHost = false;
    bool isRecurrence = false;
    int type = 0;  // 0 calendar only, 1-3 online meeting kinds
    std::string meetingKey;
    std::string meetingKeyEx;
    std::string password;
    int sessionType = 0;
    std::u16string location;
    int response = -1;
    bool inProgress = false;

    // Personal meeting room.
    bool personalRoom = false;  // IsVDK
    std::string personalRoomJoinUrl;
    std::string sipUrl;
    std::string hostKey;  // for a personal room the service sends it Base64-encoded
    bool hostKeyAsIs = false;  // sent as given, not encoded: a service that sends a malformed key
    // The room's address and host key are not in the list; the service answers them when asked by meeting key.
    bool roomDataOnRequest = false;

    // Details.
    std::string server;  // with site: the site URL is built from both
    std::string site;
    std::string siteUrl;
    std::string meetingId;  // empty: the reader falls back to the meeting key
    std::string joinUrl;
    std::string serviceType;
    std::string windowTitle;
    bool detailWrapped = false;  // "Talvora_Meeting" document rather than "MeravoMeetingInfo"
    MeetingCallIn callIn;
};

class RQF_API MeetingWorld {
public:
    MeetingWorld() = default;
    MeetingWorld(const MeetingWorld&) = delete;
    MeetingWorld& operator=(const MeetingWorld&) = delete;

    void add(Meeting meeting);
    void clear();
    // False when there is no meeting with that id.
    bool update(const std::string& id, const Meeting& meeting);
    bool remove(const std::string& id);
    std::vector<Meeting> all() const;
    bool find(const std::string& id, Meeting& out) const;

    // The meetings that start, end or go on during the local date, ordered by start (then as added).
    std::vector<Meeting> onDay(int year, int month, int day) const;

    // The service's documents. The list of a day names whether it is the day the client asked for; the one-meeting
    // list that goes with a meeting's details leaves that out.
    std::string listDocument(int year, int month, int day, bool selectedDay) const;
    std::string oneMeetingList(const Meeting& meeting) const;
    std::string detailDocument(const Meeting& meeting) const;
    // "<tqr_info>" blocks of the meetings, among the keys joined with ";", whose room data is given on request.
    std::string personalRoomInfo(const std::string& meetingKeys) const;

    // The day the plug-in asked for last (0 0 0 before any request); kept by the session service.
    void setListedDay(int year, int month, int day);
    void listedDay(int& year, int& month, int& day) const;

private:
    mutable std::mutex m_mutex;
    std::vector<Meeting> m_meetings;
    int m_listedYear = 0;
    int m_listedMonth = 0;
    int m_listedDay = 0;
};

}  // namespace fw
